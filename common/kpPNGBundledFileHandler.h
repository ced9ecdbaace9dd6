#pragma once

#include <wx/bitmap.h>

// Loads a PNG image from the application package's resources by its bare
// name, for the user's first preferred localization: the bitmap type 66
// selects it. Registered at start-up; user-interface thread only.
class kpPNGBundledFileHandler : public wxBitmapHandler
{
public:
    static const int BitmapType = 66;

    kpPNGBundledFileHandler();
    ~kpPNGBundledFileHandler() override;

    // Loads the resource name (any directory part is ignored) into *bitmap;
    // false, with *bitmap unchanged, when there is none or it is not a valid
    // PNG. The type and desired size are not used.
    bool LoadFile(wxBitmap* bitmap, const wxString& name, wxBitmapType flags, int desiredWidth,
                  int desiredHeight) override;
    // Package resources are never written: always false.
    bool SaveFile(const wxBitmap* bitmap, const wxString& name, wxBitmapType type,
                  const wxPalette* palette = nullptr) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(kpPNGBundledFileHandler);
};

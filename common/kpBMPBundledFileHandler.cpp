/*
 * Adds a BMP image handler under its own BitmapType. It loads through LoadPackageBitmap as BMP and
 * ignores the requested type and size; saving always fails.
 */
#include "common/kpBMPBundledFileHandler.h"

#include "common/linux/PackageResources.h"

// Registers the class with wxWidgets' runtime type information as a wxBitmapHandler.
wxIMPLEMENT_DYNAMIC_CLASS(kpBMPBundledFileHandler, wxBitmapHandler);

kpBMPBundledFileHandler::kpBMPBundledFileHandler()
{
    SetName("Quenlor Bundled BMP resource");
    SetExtension("bmp");
    SetType(static_cast<wxBitmapType>(BitmapType));
}

kpBMPBundledFileHandler::~kpBMPBundledFileHandler() = default;

bool kpBMPBundledFileHandler::LoadFile(wxBitmap* bitmap, const wxString& name, wxBitmapType, int, int)
{
    return LoadPackageBitmap(bitmap, name, wxBITMAP_TYPE_BMP);
}

bool kpBMPBundledFileHandler::SaveFile(const wxBitmap*, const wxString&, wxBitmapType, const wxPalette*) const
{
    return false;
}

/*
 * Fills in the PNG handler declared in the header: the constructor gives it its name, extension
 * and BitmapType, and loading goes through LoadPackageBitmap as PNG.
 */
#include "common/kpPNGBundledFileHandler.h"

#include "common/linux/PackageResources.h"

// Registers the class with wxWidgets' runtime type information as a wxBitmapHandler.
wxIMPLEMENT_DYNAMIC_CLASS(kpPNGBundledFileHandler, wxBitmapHandler);

kpPNGBundledFileHandler::kpPNGBundledFileHandler()
{
    SetName("Quenlor Bundled PNG resource");
    SetExtension("png");
    SetType(static_cast<wxBitmapType>(BitmapType));
}

kpPNGBundledFileHandler::~kpPNGBundledFileHandler() = default;

bool kpPNGBundledFileHandler::LoadFile(wxBitmap* bitmap, const wxString& name, wxBitmapType, int, int)
{
    return LoadPackageBitmap(bitmap, name, wxBITMAP_TYPE_PNG);
}

bool kpPNGBundledFileHandler::SaveFile(const wxBitmap*, const wxString&, wxBitmapType, const wxPalette*) const
{
    return false;
}

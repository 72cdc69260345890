// The native build's plug-in, linked in: the transcript drives it together
// with the stand-in's fault injection, which must be the same copy.
#include "plugin_api.h"

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  if (!path.empty()) {
    problem = "this build drives the linked native library and loads no module";
    return false;
  }
  api = {&GetPluginInfo, &IsSupported,    &GetPictureInfo, &GetPicture,
         &GetPreview,    &GetArchiveInfo, &GetFileInfo,    &GetFile,
         &Spi_main_C4_4, &Spi_main_C4_5,  &GlobalLock,     &GlobalUnlock,
         &GlobalFree,    &GlobalSize,     &CreateFileA,    &CloseHandle};
  return true;
}

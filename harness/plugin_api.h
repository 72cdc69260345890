// The plug-in as a host sees it: its ten exports and the platform functions
// a host needs to pass a file handle and to take over the bitmap's blocks.
// Every way of loading the plug-in fills this one table, so the programs
// that drive it never learn which loader did.
#pragma once

#include <string>

#include "brindle.h"

struct PluginApi {
  decltype(&::GetPluginInfo) GetPluginInfo;
  decltype(&::IsSupported) IsSupported;
  decltype(&::GetPictureInfo) GetPictureInfo;
  decltype(&::GetPicture) GetPicture;
  decltype(&::GetPreview) GetPreview;
  decltype(&::GetArchiveInfo) GetArchiveInfo;
  decltype(&::GetFileInfo) GetFileInfo;
  decltype(&::GetFile) GetFile;
  decltype(&::Spi_main_C4_4) CounterDown;  // "@Spi_main@C4_4"
  decltype(&::Spi_main_C4_5) CounterUp;    // "@Spi_main@C4_5"

  decltype(&::GlobalLock) GlobalLock;
  decltype(&::GlobalUnlock) GlobalUnlock;
  decltype(&::GlobalFree) GlobalFree;
  decltype(&::GlobalSize) GlobalSize;
  decltype(&::CreateFileA) CreateFileA;
  decltype(&::CloseHandle) CloseHandle;
};

// The module file the loaders of modules take: libbrindle.so for the native
// library, brindle.spi for the real module.
extern const char kPluginFile[];

// Fills api from the plug-in module at path; the module stays loaded for the
// program's life. False, with a one-line reason in problem, when it cannot
// be loaded or lacks an entry. Each loader is one implementation:
// linked_plugin.cpp, library_plugin.cpp, pe_plugin.cpp, win32_plugin.cpp.
bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem);

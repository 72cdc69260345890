#include "pe_plugin.h"

#include "checked_exports.h"
#include "version.h"

const char kPluginFile[] = BRINDLE_MODULE_FILE;

namespace {

// The module stays loaded while the table may be used.
std::unique_ptr<PeModule> loadedModule;

}  // namespace

// ImportNamed matches these names exactly, so a module importing any other KERNEL32 function fails
// to load.
std::vector<PeImport> StandInKernel() {
  return {
      {"CloseHandle", reinterpret_cast<const void*>(&CloseHandle)},
      {"CreateFileA", reinterpret_cast<const void*>(&CreateFileA)},
      {"GetFileSize", reinterpret_cast<const void*>(&GetFileSize)},
      {"GlobalAlloc", reinterpret_cast<const void*>(&GlobalAlloc)},
      {"GlobalFree", reinterpret_cast<const void*>(&GlobalFree)},
      {"GlobalLock", reinterpret_cast<const void*>(&GlobalLock)},
      {"GlobalSize", reinterpret_cast<const void*>(&GlobalSize)},
      {"GlobalUnlock", reinterpret_cast<const void*>(&GlobalUnlock)},
      {"ReadFile", reinterpret_cast<const void*>(&ReadFile)},
      {"SetFilePointer", reinterpret_cast<const void*>(&SetFilePointer)},
      {"lstrcpyA", reinterpret_cast<const void*>(&lstrcpyA)},
      {"lstrlenA", reinterpret_cast<const void*>(&lstrlenA)},
  };
}

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  loadedModule = PeModule::Load(path, StandInKernel(), problem);
  if (loadedModule == nullptr || !loadedModule->Attach(problem)) return false;
  BindHostPlatform(api);
  const PeModule& module = *loadedModule;
  // Export returns null for a missing or forwarded name, which BindCheckedExports reports as a
  // missing export.
  return BindCheckedExports([&](const char* name) { return module.Export(name).Address; }, api,
                            problem);
}

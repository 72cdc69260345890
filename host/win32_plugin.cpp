// LoadPlugin of the Win32 host: the real module loaded by the Windows loader
// (LoadLibraryA) and its exports found by name (GetProcAddress), as an image
// viewer finds them; KERNEL32 is the system's own. The module stays loaded
// for the program's life, and every call checks the stack and registers.
#include "checked_exports.h"
#include "version.h"

const char kPluginFile[] = BRINDLE_MODULE_FILE;

namespace {

std::string LastErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  const HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    problem = LastErrorText(("LoadLibraryA cannot load " + path).c_str());
    return false;
  }
  BindHostPlatform(api);
  const auto lookup = [module](const char* name) {
    return reinterpret_cast<const void*>(GetProcAddress(module, name));
  };
  return BindCheckedExports(lookup, api, problem);
}

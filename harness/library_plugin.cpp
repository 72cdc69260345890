// Fills the PluginApi from the native library, libbrindle.so, which exports
// the plug-in's functions and the stand-in platform under their plain names.
#include <dlfcn.h>

#include "plugin_api.h"

const char kPluginFile[] = "libbrindle.so";

namespace {

template <typename Function>
bool Bind(void* module, const char* name, Function& entry, std::string& problem) {
  entry = reinterpret_cast<Function>(dlsym(module, name));
  if (entry == nullptr) problem = "the plug-in has no entry " + std::string(name);
  return entry != nullptr;
}

// The native library exports each function under its symbol: ELF reads the
// "@" of the counter entries' names as a version mark.
bool BindAll(void* module, PluginApi& api, std::string& problem) {
#define BRINDLE_BIND_SYMBOL(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  Bind(module, #Symbol, api.Field, problem)&&
  return BRINDLE_EXPORTS(BRINDLE_BIND_SYMBOL) Bind(module, "GlobalLock", api.GlobalLock, problem) &&
         Bind(module, "GlobalUnlock", api.GlobalUnlock, problem) &&
         Bind(module, "GlobalFree", api.GlobalFree, problem) &&
         Bind(module, "GlobalSize", api.GlobalSize, problem) &&
         Bind(module, "CreateFileA", api.CreateFileA, problem) &&
         Bind(module, "CloseHandle", api.CloseHandle, problem);
#undef BRINDLE_BIND_SYMBOL
}

}  // namespace

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    problem = dlerror();
    return false;
  }
  return BindAll(module, api, problem);
}

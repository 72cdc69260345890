// LoadPlugin of brindle in the native builds: fills the PluginApi from the
// native library, libbrindle.so, opened at run time as a user's program
// would; it exports the plug-in's functions and the stand-in platform under
// their plain names.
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
// "@" of the counter entries' names as a version mark. The KERNEL32
// functions a host calls are the stand-in's in the library, which made the
// blocks and files that the host hands back to them.
bool BindAll(void* module, PluginApi& api, std::string& problem) {
#define BRINDLE_BIND_SYMBOL(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  Bind(module, #Symbol, api.Field, problem)&&
#define BRINDLE_BIND_HOST(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Host(Bind(module, #Function, api.Function, problem) &&)
  return BRINDLE_EXPORTS(BRINDLE_BIND_SYMBOL) BRINDLE_KERNEL32(BRINDLE_BIND_HOST) true;
#undef BRINDLE_BIND_HOST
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

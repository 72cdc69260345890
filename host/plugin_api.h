// The plug-in as a host sees it: its exports and the platform functions
// a host needs to pass a file handle and to take over the bitmap's blocks.
// Every way of loading the plug-in fills this one table, so the programs
// that drive it never learn which loader did.
#pragma once

#include <string>

#include "brindle.h"
#include "export_list.h"

struct PluginApi {
  // One field per export, named as export_list.h says: GetPluginInfo and the
  // other functions of the interface by their names, CounterDown for
  // "@Spi_main@C4_4" and CounterUp for "@Spi_main@C4_5". A 32-bit host's
  // wide-name fields stay null: the 32-bit module has no such exports.
#define BRINDLE_EXPORT_FIELD(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  decltype(&::Symbol) Field;
  BRINDLE_EXPORTS(BRINDLE_EXPORT_FIELD)
#undef BRINDLE_EXPORT_FIELD

  // One field per KERNEL32 function a host calls (platform.h's list), named
  // as the function.
#define BRINDLE_HOST_FIELD(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Host(decltype(&::Function) Function;)
  BRINDLE_KERNEL32(BRINDLE_HOST_FIELD)
#undef BRINDLE_HOST_FIELD
};

// The module file the loaders of modules take: libbrindle.so for the native
// library, brindle.spi or brindle.sph for the real module of the host's width.
extern const char kPluginFile[];

// Fills api from the plug-in module at path; the module stays loaded for the
// program's life. False, with a one-line reason in problem, when it cannot
// be loaded or lacks an entry. Each loader is one implementation beside
// this file: library_plugin.cpp, brindle's in the native build, and
// linked_plugin.cpp, pe_plugin.cpp and win32_plugin.cpp, each build's
// brindle_host, which the programs that check the plug-in link. The native
// build's brindle_host (linked_plugin.cpp) loads no module: it binds the
// library linked into the program, takes only an empty path and has no
// kPluginFile.
bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem);

// Fills the platform functions of api with this program's own: the
// stand-in's natively and in the 32-bit Linux host, KERNEL32's under Windows.
inline void BindHostPlatform(PluginApi& api) {
#define BRINDLE_BIND_HOST(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Host(api.Function = &::Function;)
  BRINDLE_KERNEL32(BRINDLE_BIND_HOST)
#undef BRINDLE_BIND_HOST
}

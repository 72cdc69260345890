// LoadPlugin of the native build: no module to load, the native plug-in
// linked in and bound as a host binds a real module's exports, so that the
// native programs print the answers the real modules' must equal. The
// transcript drives it together with the fault injection of the tests'
// stand-in, linked in with it.
#include "plugin_api.h"

bool LoadPlugin(const std::string& path, PluginApi& api, std::string& problem) {
  if (!path.empty()) {
    problem = "this build drives the linked native library and loads no module";
    return false;
  }
#define BRINDLE_LINK_EXPORT(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  api.Field = &::Symbol;
  BRINDLE_EXPORTS(BRINDLE_LINK_EXPORT)
#undef BRINDLE_LINK_EXPORT
  BindHostPlatform(api);
  return true;
}

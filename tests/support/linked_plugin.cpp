// The native build's plug-in, linked in: the transcript drives it together
// with the stand-in's fault injection, which must be the same copy.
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

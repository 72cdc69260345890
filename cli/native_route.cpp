// brindle of a native build on its own, such as the package: it drives
// libbrindle.so alone. It takes no --module, so no module is named here.
#include "plugin_route.h"

bool OpenPlugin(const Invocation&, const std::vector<std::string>&, PluginApi& api,
                std::string& problem) {
  return LoadPlugin(NativeLibraryPath(), api, problem);
}

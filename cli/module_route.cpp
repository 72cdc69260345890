// The 32-bit build of brindle: the real Windows module, the one given or
// else the one beside the program, loaded by our own PE loader.
#include "plugin_route.h"

bool OpenPlugin(const std::string& module, const std::vector<std::string>&, PluginApi& api,
                std::string& problem) {
  return LoadPlugin(module.empty() ? FileBesideProgram(kPluginFile) : module, api, problem);
}

// The builds of brindle that load the real Windows module themselves, the
// one given or else the one beside the program: the 32-bit Linux build with
// our own PE loader, the Win32 and Win64 builds with Windows' loader.
#include "plugin_route.h"

bool OpenPlugin(const Invocation& invocation, const std::vector<std::string>&, PluginApi& api,
                std::string& problem) {
  const std::string& module = invocation.Module;
  return LoadPlugin(module.empty() ? FileBesideProgram(kPluginFile) : module, api, problem);
}

// The native build of brindle: libbrindle.so beside the program. The real
// module is 32-bit Windows code, which this program cannot load: a command
// that asks for it is handed to the 32-bit build under the emulator.
#include <unistd.h>

#include "plugin_route.h"

namespace {

constexpr char kEmulator[] = "qemu-i386-static";
constexpr char kModuleHost[] = "../build-host32/brindle";

// Returns only when the 32-bit build cannot be started.
void RunInModuleHost(const std::vector<std::string>& arguments, std::string& problem) {
  const std::string host = FileBesideProgram(kModuleHost);
  std::vector<char*> command = {const_cast<char*>(kEmulator), const_cast<char*>(host.c_str())};
  for (const std::string& argument : arguments)
    command.push_back(const_cast<char*>(argument.c_str()));
  command.push_back(nullptr);
  execvp(kEmulator, command.data());
  problem = "cannot run " + host + " under " + kEmulator + " (build it with scripts/test.sh)";
}

}  // namespace

bool OpenPlugin(const std::string& module, const std::vector<std::string>& arguments,
                PluginApi& api, std::string& problem) {
  if (!module.empty()) {
    RunInModuleHost(arguments, problem);
    return false;
  }
  return LoadPlugin(FileBesideProgram(kPluginFile), api, problem);
}

// The developer's native brindle: libbrindle.so, as the packaged one loads
// it (native_route.cpp), and the real modules. Those are Windows code, which
// this program cannot load: a command that asks for one is handed to a
// build that can. The 64-bit module goes to the Win64 build, which loads it
// with Windows' own loader and KERNEL32 under 64-bit Wine (scripts/wine.sh).
// The 32-bit module goes to the Win32 build under Wine where the Wine
// environment is ready; otherwise to the 32-bit Linux build under the
// emulator, with our PE loader and the stand-in.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "pe_image.h"
#include "plugin_route.h"

extern char** environ;

namespace {

constexpr char kShell[] = "bash";
// Where the module's trees are, inside this build (cli/CMakeLists.txt).
constexpr char kWineScript[] = BRINDLE_WINE_SCRIPT;
constexpr char kWin32Host[] = BRINDLE_WIN32_HOST;
constexpr char kWin64Host[] = BRINDLE_WIN64_HOST;
constexpr char kEmulator[] = "qemu-i386-static";
constexpr char kModuleHost[] = BRINDLE_MODULE_HOST;
constexpr char kQuiet[] = "/dev/null";
// scripts/wine.sh shows Wine these folders, beside the working folder, /tmp
// and the repository.
constexpr char kWineFolders[] = "BRINDLE_WINE_BIND";
constexpr char kFolderSeparator = ':';

std::vector<char*> Argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Whether the command runs and exits with 0; its output goes nowhere.
bool Succeeds(const std::vector<std::string>& command) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, kQuiet, O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, kQuiet, O_WRONLY, 0);
  pid_t child = 0;
  const std::vector<char*> argv = Argv(command);
  const bool started = posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  return started && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool WineReady(const char* host) {
  return access(host, R_OK) == 0 && Succeeds({kShell, kWineScript, "check"});
}

// Whether the module is made for 64-bit x86. Anything else, a file that is
// no module at all included, goes to the 32-bit module's builds, whose
// loaders say what is wrong with it.
bool Is64BitModule(const std::string& path) {
  try {
    return PeImage(path).Headers().Machine == kPeMachineAmd64;
  } catch (const PeError&) {
    return false;
  }
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Adds the folders that hold the command's files and the module to those
// Wine is shown; scripts/wine.sh leaves out system folders, which Wine's
// tree has of its own.
void ShowFoldersToWine(const Invocation& invocation) {
  const char* earlier = std::getenv(kWineFolders);
  std::string folders = earlier ? earlier : "";
  std::vector<std::string> paths = invocation.Files;
  paths.push_back(invocation.Module);
  for (const std::string& path : paths) {
    const std::string folder = DirectoryOf(path);
    if (IsFolder(folder)) folders += kFolderSeparator + folder;
  }
  setenv(kWineFolders, folders.c_str(), 1);
}

// Returns only when the other build cannot be started.
void RunInModuleHost(const Invocation& invocation, const std::vector<std::string>& arguments,
                     std::string& problem) {
  const bool wide = Is64BitModule(invocation.Module);
  const char* const windowsHost = wide ? kWin64Host : kWin32Host;
  const bool underWine = WineReady(windowsHost);
  if (wide && !underWine) {
    problem = std::string("the 64-bit module runs only under Wine, in ") + kWin64Host +
              " (scripts/wine_setup.sh sets Wine up; cmake --build --preset native builds it)";
    return;
  }
  if (underWine) ShowFoldersToWine(invocation);
  std::vector<std::string> command = {kShell, kWineScript, "run", windowsHost};
  if (!underWine) command = {kEmulator, kModuleHost};
  command.insert(command.end(), arguments.begin(), arguments.end());
  execvp(command[0].c_str(), Argv(command).data());
  problem = std::string("cannot run ") + (underWine ? windowsHost : kModuleHost) +
            " (build it with cmake --build --preset native)";
}

}  // namespace

bool OpenPlugin(const Invocation& invocation, const std::vector<std::string>& arguments,
                PluginApi& api, std::string& problem) {
  if (!invocation.Module.empty()) {
    RunInModuleHost(invocation, arguments, problem);
    return false;
  }
  return LoadPlugin(NativeLibraryPath(), api, problem);
}

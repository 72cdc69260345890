// Where the native brindle finds libbrindle.so. A path relative to the
// program, not one the build was made in, so an installed prefix may move.
#include <unistd.h>

#include "plugin_route.h"

namespace {

// The prefix's library folder seen from its program folder, e.g. "../lib".
constexpr char kInstalledLibraryFolder[] = BRINDLE_LIBRARY_FROM_PROGRAM;

}  // namespace

std::string NativeLibraryPath() {
  const std::string beside = FileBesideProgram(kPluginFile);
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return FileBesideProgram(std::string(kInstalledLibraryFolder) + "/" + kPluginFile);
}

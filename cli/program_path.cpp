// Where this program lies, so that the plug-in module is found beside it
// whatever the working directory.
#include <string>

#include "plugin_route.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr size_t kLongestPath = 4096;

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";

std::string OwnPath() {
  char path[kLongestPath];
  // The length equals the buffer size when the path was cut, and such a path gives "".
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : "";
}
#else
constexpr char kSeparators[] = "/";
constexpr char kOwnImage[] = "/proc/self/exe";

std::string OwnPath() {
  char path[kLongestPath];
  const ssize_t length = readlink(kOwnImage, path, sizeof path - 1);
  // readlink writes no terminating zero, so the string takes the returned length; a failure (-1)
  // gives "".
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}
#endif

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  // A path in the root gives "", so FileBesideProgram yields "/name".
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string FileBesideProgram(const std::string& fileName) {
  // When OwnPath fails, the file is sought as "./name", relative to the working directory.
  return DirectoryOf(OwnPath()) + "/" + fileName;
}

// brindle: a command-line host for the plug-in.
#include <iostream>
#include <new>

#include "binary_output.h"
#include "commands.h"
#include "plugin_route.h"

namespace {

constexpr char kTryHelp[] = "Try 'brindle --help' for more information.";

// Help and version are answered before the plug-in is loaded, so they work even without it.
int Run(const std::vector<std::string>& arguments) {
  Invocation invocation;
  std::string problem;
  if (!ParseArguments(arguments, invocation, problem)) {
    std::cerr << kProgramName << ": " << problem << '\n' << kTryHelp << '\n';
    return kExitUsage;
  }
  // When both are given, help wins.
  if (invocation.Help || invocation.Version) {
    std::cout << (invocation.Help ? kUsage : kVersion);
    return kExitSuccess;
  }
  PluginApi api = {};
  if (!OpenPlugin(invocation, arguments, api, problem)) {
    std::cerr << kProgramName << ": cannot load the plug-in: " << problem << '\n';
    return kExitFailure;
  }
  return RunCommand(api, invocation, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  // The Win32 build answers for the developer's native one
  // (development_route.cpp), byte for byte.
  BinaryStandardOutput();
  // If Run throws bad_alloc, the status stays a failure.
  int status = kExitFailure;
  try {
    status = Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::cerr << kProgramName << ": out of memory\n";
  }
  // Output is buffered, so a write error may only show at this flush. It then turns even a
  // successful command into a failure.
  if (!std::cout.flush()) {
    std::cerr << kProgramName << ": cannot write to standard output\n";
    return kExitFailure;
  }
  return status;
}

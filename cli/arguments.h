// The command line of brindle: a command, its options and its files.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

enum class Command { About, Probe, Info, Decode };

struct Invocation {
  Command Verb = Command::About;   // the command the first argument names
  std::vector<std::string> Files;  // for decode: the picture, then the BMP file
  LONG Offset = 0;                 // where the picture begins in its file
  bool Memory = false;             // hand over the file's bytes, not its name
  bool Handle = false;             // probe through an open file handle
  bool Help = false;
  bool Version = false;
  std::string Module;  // the real Windows module to drive, if any
};

// Reads the arguments that follow the program's name. False, with a one-line
// reason in problem, on a usage error.
bool ParseArguments(const std::vector<std::string>& arguments, Invocation& invocation,
                    std::string& problem);

extern const char kUsage[];
extern const char kVersion[];

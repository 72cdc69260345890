/*
 * Parses the command line into an Invocation. ParseArguments first scans for help or version
 * before any "--", and either one wins over everything else. Otherwise the first argument must
 * name a command in kCommands, whose rule fixes the options it accepts and how many files it
 * needs. Parser then walks the remaining arguments once. Option arguments go to TakeOption, which
 * checks them against kOptions and the command's Option bits, and everything else, including all
 * that follows "--", becomes a file. The file count is checked last. The usage and version texts
 * the program prints follow.
 */
#include "arguments.h"

#include <cstdint>
#include <limits>

#include "brindle.h"
#include "version.h"

namespace {

// Bit flags, so that one unsigned in a CommandRule can hold every option a command takes.
enum Option : unsigned { kOffset = 1, kMemory = 2, kHandle = 4, kModule = 8 };

struct CommandRule {
  const char* Name;
  Command Verb;
  unsigned Options;  // the Option bits this command takes
  size_t FewestFiles;
  size_t MostFiles;
  const char* FilesWanted;  // the usage error when the count of files is wrong
};

// A MostFiles of kAnyNumber sets no upper bound on the file count.
constexpr size_t kAnyNumber = std::numeric_limits<size_t>::max();

constexpr CommandRule kCommands[] = {
    {"about", Command::About, kModule, 0, 0, "'about' takes no files"},
    {"probe", Command::Probe, kHandle | kModule, 1, kAnyNumber, "'probe' needs at least one file"},
    {"info", Command::Info, kOffset | kMemory | kModule, 1, kAnyNumber,
     "'info' needs at least one file"},
    {"decode", Command::Decode, kOffset | kMemory | kModule, 2, 2,
     "'decode' needs a picture file and an output file"},
};

struct OptionRule {
  const char* Name;
  ::Option Option;
  // A null Flag marks an option that takes a value; TakeOption sends those to TakeValue.
  bool Invocation::*Flag;   // set by the option; none for one that takes a value
  const char* ValueWanted;  // the usage error when a value is missing
};

// Without BRINDLE_MODULE_OPTION, "--module" is absent here, so it is reported as an unknown option
// even though commands carry the kModule bit.
constexpr OptionRule kOptions[] = {
    {"--offset", kOffset, nullptr, "option '--offset' needs a number"},
    {"--memory", kMemory, &Invocation::Memory, nullptr},
    {"--handle", kHandle, &Invocation::Handle, nullptr},
#ifdef BRINDLE_MODULE_OPTION  // development builds only (cli/plugin_route.h)
    {"--module", kModule, nullptr, "option '--module' needs a file"},
#endif
};

constexpr char kEndOfOptions[] = "--";
constexpr char kValueMark = '=';

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

bool IsVersion(const std::string& argument) { return argument == "--version"; }

// A lone "-" is not an option, so it counts as a file.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

const CommandRule* FindCommand(const std::string& name) {
  for (const CommandRule& rule : kCommands) {
    if (name == rule.Name) return &rule;
  }
  return nullptr;
}

const OptionRule* FindOption(const std::string& name) {
  for (const OptionRule& rule : kOptions) {
    if (name == rule.Name) return &rule;
  }
  return nullptr;
}

// A byte offset: decimal digits only, and a value the plug-in takes as a
// distance from the file's start.
bool ParseOffset(const std::string& text, LONG& offset) {
  // Rejects empty text, and text with more digits than LONG's largest value can have, before any
  // arithmetic. Leading zeros count toward the length, so where LONG is 32 bits "00000000001"
  // fails.
  if (text.empty() || text.size() > std::numeric_limits<LONG>::digits10 + 1) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Where LONG is 32 bits, "4294967295" passes the length check but is refused here.
  if (value > std::numeric_limits<LONG>::max()) return false;
  offset = static_cast<LONG>(value);
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, const CommandRule& rule, Invocation& invocation)
      : Arguments_(arguments), Rule_(rule), Invocation_(invocation) {}

  bool Parse(std::string& problem) {
    bool optionsEnded = false;
    // Next_ starts at 1 to skip the command. It is a member because TakeValue may advance it to
    // take the following argument as a value.
    for (Next_ = 1; Next_ < Arguments_.size();) {
      const std::string& argument = Arguments_[Next_++];
      // Only the first "--" ends the options; a second one becomes a file.
      if (!optionsEnded && argument == kEndOfOptions) {
        optionsEnded = true;
      } else if (!optionsEnded && IsOption(argument)) {
        if (!TakeOption(argument, problem)) return false;
      } else {
        Invocation_.Files.push_back(argument);
      }
    }
    return CheckFileCount(problem);
  }

 private:
  bool TakeOption(const std::string& argument, std::string& problem) {
    // The name is the text before '=', or the whole argument when there is none: "--offset=12"
    // gives the name "--offset".
    const size_t mark = argument.find(kValueMark);
    const std::string name = argument.substr(0, mark);
    const OptionRule* rule = FindOption(name);
    if (rule == nullptr) {
      problem = "unknown option '" + name + "'";
      return false;
    }
    // A known option that this command does not take gets its own message, distinct from an
    // unknown option.
    if ((Rule_.Options & rule->Option) == 0) {
      problem = "'" + std::string(Rule_.Name) + "' takes no option '" + name + "'";
      return false;
    }
    if (rule->Flag == nullptr) return TakeValue(*rule, argument, mark, problem);
    // Flag options refuse an "=value", so "--memory=1" is an error.
    if (mark != std::string::npos) {
      problem = "option '" + name + "' takes no value";
      return false;
    }
    Invocation_.*rule->Flag = true;
    return true;
  }

  bool TakeValue(const OptionRule& rule, const std::string& argument, size_t mark,
                 std::string& problem) {
    std::string value;
    if (mark != std::string::npos) {
      value = argument.substr(mark + 1);
    } else if (Next_ < Arguments_.size()) {
      value = Arguments_[Next_++];
    } else {
      problem = rule.ValueWanted;
      return false;
    }
    // The module's value is kept as given; every other value option is the offset, which must
    // parse.
    if (rule.Option == kModule) {
      Invocation_.Module = value;
      return true;
    }
    if (!ParseOffset(value, Invocation_.Offset)) {
      problem = "invalid offset '" + value + "': give a number from 0 to " +
                std::to_string(std::numeric_limits<LONG>::max());
      return false;
    }
    return true;
  }

  bool CheckFileCount(std::string& problem) const {
    const size_t count = Invocation_.Files.size();
    // For example, 'decode' with one file or three files fails with its FilesWanted text.
    if (count >= Rule_.FewestFiles && count <= Rule_.MostFiles) return true;
    problem = Rule_.FilesWanted;
    return false;
  }

  const std::vector<std::string>& Arguments_;
  const CommandRule& Rule_;
  Invocation& Invocation_;
  size_t Next_ = 0;
};

// Whether an argument before "--" matches, as "--help" matches IsHelp.
bool Asks(const std::vector<std::string>& arguments, bool (*matches)(const std::string&)) {
  // A help or version argument anywhere before "--" counts, even before the command, so "brindle
  // --help" needs no command; after "--" it is a file name.
  for (const std::string& argument : arguments) {
    if (argument == kEndOfOptions) return false;
    if (matches(argument)) return true;
  }
  return false;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& arguments, Invocation& invocation,
                    std::string& problem) {
  // Resets the invocation so that nothing from an earlier parse remains.
  invocation = Invocation();
  invocation.Help = Asks(arguments, IsHelp);
  invocation.Version = Asks(arguments, IsVersion);
  // Returns success before the command or options are checked, so "brindle decode --bogus --help"
  // shows the help.
  if (invocation.Help || invocation.Version) return true;
  if (arguments.empty()) {
    problem = "missing command";
    return false;
  }
  const CommandRule* rule = FindCommand(arguments[0]);
  if (rule == nullptr) {
    problem = "unknown command '" + arguments[0] + "'";
    return false;
  }
  invocation.Verb = rule->Verb;
  return Parser(arguments, *rule, invocation).Parse(problem);
}

// The help below writes the plug-in's head out in words.
static_assert(kHeadBytes == 2048, "the help text names 2,048 bytes");

// The --module lines appear only in builds that accept the option, matching kOptions.
const char kUsage[] =
    "Usage: brindle COMMAND [OPTION]... [FILE]...\n"
    "Reads binary PPM pictures through the Brindle plug-in, the way an image viewer does.\n"
    "\n"
    "Commands:\n"
    "  about                     show the plug-in's four identification texts\n"
    "  probe FILE...             tell whether the plug-in reads each file, judged by\n"
    "                            its first 2,048 bytes\n"
    "  info FILE...              show each picture's width, height and bits per pixel\n"
    "  decode FILE OUT.bmp       decode FILE into OUT.bmp, a 24-bit Windows bitmap\n"
    "\n"
    "Options:\n"
    "  --offset N   (info, decode) the picture begins N bytes into the file; default 0\n"
    "  --memory     (info, decode) hand the plug-in the file's bytes instead of its name\n"
    "  --handle     (probe) hand the plug-in an open file handle instead of the bytes\n"
#ifdef BRINDLE_MODULE_OPTION
    "  --module FILE  drive the real Windows module FILE instead of the native\n"
    "               library: build/win64/brindle.sph, run by the Win64 build of\n"
    "               this program under Wine, or build/win32/brindle.spi, run by\n"
    "               the Win32 build under Wine where scripts/wine.sh has set it\n"
    "               up, else by the 32-bit build under qemu-i386-static\n"
#endif
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Without --memory, the plug-in measures a picture from exactly 2,048 bytes of\n"
    "the file; info hands a smaller file over in memory instead, and says so.\n"
    "\n"
    "When the plug-in refuses a file, brindle says what the file is, the first\n"
    "header rule it breaks and, where netpbm can rewrite it, the command to run.\n"
    "When a picture's pixel data ends early, the plug-in reads the missing bytes\n"
    "as zero (black) without a word; decode says how many there are.\n"
    "\n"
    "Exit status: 0 on success; 1 when a file cannot be read or decoded, or probe\n"
    "finds one the plug-in does not read; 2 on a usage error.\n";

// BRINDLE_VERSION_TEXT is joined to the surrounding literals at compile time, so it must expand to
// a string literal.
const char kVersion[] = "brindle " BRINDLE_VERSION_TEXT "\n";

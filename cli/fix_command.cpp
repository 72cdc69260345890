/*
 * Builds a shell command that pipes a refused picture through a chain of netpbm programs into a
 * new file beside it. The picture reaches the chain by redirection into its first program, or
 * through tail when it starts past byte 0.
 */
#include "fix_command.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char kFixedSuffix[] = "-fixed.ppm";
constexpr char kPipe[] = " |";
constexpr char kUnquotedMarks[] = "_./+,:=@%-";  // besides letters and digits

// A file name as one word for a POSIX shell, never taken for an option.
std::string ShellWord(const std::string& name) {
  // A leading '-' would be read as an option; "./" names the same file.
  const std::string safe = name.rfind('-', 0) == 0 ? "./" + name : name;
  const bool plain = !safe.empty() && std::all_of(safe.begin(), safe.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string(kUnquotedMarks).find(c) != std::string::npos;
  });
  if (plain) return safe;
  std::string quoted = "'";
  // Each quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : safe) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// photo.ppm gives photo-fixed.ppm, beside it.
std::string FixedName(const std::string& file) {
  const size_t nameStart = file.rfind('/') + 1;  // 0 without a directory
  const size_t dot = file.rfind('.');
  // A dot before nameStart lies in a directory, so archive.d/photo gives
  // archive.d/photo-fixed.ppm.
  const bool extension = dot != std::string::npos && dot > nameStart;
  return (extension ? file.substr(0, dot) : file) + kFixedSuffix;
}

}  // namespace

std::string FixCommand(const std::string& chain, const std::string& file, uint64_t offset) {
  const std::string in = ShellWord(file);
  const std::string out = " >" + ShellWord(FixedName(file));
  // tail counts bytes from 1, so offset 100 gives +101.
  if (offset > 0) return "tail -c +" + std::to_string(offset + 1) + " " + in + " | " + chain + out;
  const size_t pipe = chain.find(kPipe);
  if (pipe == std::string::npos) return chain + " <" + in + out;
  // The input goes to the first program only: "a | b" becomes "a <in | b >out".
  return chain.substr(0, pipe) + " <" + in + chain.substr(pipe) + out;
}

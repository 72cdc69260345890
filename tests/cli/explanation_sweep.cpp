// A sweep of brindle's explanation of a refusal (cli/diagnosis.h) over the
// files named: the fuzz seeds, and the files the writers matrix writes. Each
// file counts with every cut of its header and every change of one header
// byte to a byte of the header's syntax, so that the explanation meets each
// line end, limit and number of the header reader's rules. What it catches
// is a crash, a hang, or under the sanitizers a read outside the bytes, on
// any of the paths of the explanation; it also holds the explanation to the
// reader's verdict (a cause for a refusal, none for an accepted header, a
// binary PPM's cause past the magic), which the explanation is built to give.
// Usage: explanation_sweep FILE...
// Prints each file whose explanation fails, with the first failure found;
// exits 1 if there is any.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnosis.h"
#include "digest.h"
#include "ppm_file.h"

namespace {

constexpr char kSyntaxBytes[] = "\n\r\t #09-";
constexpr char kBinaryPpm[] = "a binary PPM";

// Empty when the explanation of the size bytes from bytes on holds.
std::string Failure(const std::vector<BYTE>& bytes, size_t size) {
  TPPMFile file(bytes.data(), size);
  const HeaderRule broken = file.FirstBrokenRule();
  const std::string explanation = ExplainRefusal({bytes.data(), size, size}, {"picture.ppm", 0});
  const std::string rule = "rule " + std::to_string(static_cast<int>(broken));
  if (broken == HeaderRule::None) {
    return explanation.empty() ? "" : "taken, explained as: '" + explanation + "'";
  }
  if (explanation.empty()) return "refused (" + rule + ") without an explanation";
  if (broken != HeaderRule::Magic && explanation.rfind(kBinaryPpm, 0) != 0) {
    return "refused past its magic (" + rule + "), explained as: '" + explanation + "'";
  }
  return "";
}

// The first failure over the file, its cuts and its changed bytes.
std::string FirstFailure(std::vector<BYTE>& bytes) {
  const size_t reach = std::min(bytes.size(), kHeaderReach + 1);
  for (size_t size = 0; size <= reach; ++size) {
    const std::string why = Failure(bytes, size);
    if (!why.empty()) return "cut to " + std::to_string(size) + " bytes: " + why;
  }
  for (size_t at = 0; at < reach; ++at) {
    const BYTE original = bytes[at];
    for (const char* syntax = kSyntaxBytes; *syntax != '\0'; ++syntax) {
      bytes[at] = static_cast<BYTE>(*syntax);
      const std::string why = Failure(bytes, bytes.size());
      if (!why.empty()) {
        return "byte " + std::to_string(at) + " made 0x" + Hex(&bytes[at], 1) + ": " + why;
      }
    }
    bytes[at] = original;
  }
  return Failure(bytes, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int failing = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::vector<BYTE> bytes(std::istreambuf_iterator<char>(file), {});
    const std::string why = file ? FirstFailure(bytes) : "cannot read it";
    if (why.empty()) continue;
    std::cout << argv[i] << ": " << why << '\n';
    ++failing;
  }
  std::cout << argc - 1 << " files, " << failing << " with headers explained wrongly\n";
  return argc > 1 && failing == 0 ? 0 : 1;
}

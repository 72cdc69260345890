// Holds brindle's reading of the plug-in's header rules (cli/header_rules.h)
// to the decoder's own ReadHeader, and the explanation of a refusal
// (cli/diagnosis.h) to both, over the files named: the fuzz seeds, and the
// files the writers matrix writes. Each file counts with every cut of its
// header and every change of one header byte to a byte of the header's
// syntax, so that the readings meet at each line end, limit and number.
// For each: the rules take exactly the headers ReadHeader takes, and the
// explanation names a cause for every header refused and none for one taken.
// Usage: header_readings FILE...
// Prints each file whose readings disagree, with the first disagreement
// found; exits 1 if there is any.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnosis.h"
#include "header_rules.h"
#include "ppm_file.h"

namespace {

constexpr char kSyntaxBytes[] = "\n\r\t #09-";

std::string Hex(BYTE byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return hex;
}

// Empty when the readings agree on the size bytes from bytes on.
std::string Disagreement(const std::vector<BYTE>& bytes, size_t size) {
  TPPMFile file(bytes.data(), size);
  const bool taken = file.ReadHeader();
  const bool ruledTaken = ReadAsPlugin(bytes.data(), size).Broken == HeaderRule::None;
  const std::string explanation = ExplainRefusal({bytes.data(), size, size}, {"picture.ppm", 0});
  const std::string verdict = taken ? "ReadHeader takes it" : "ReadHeader refuses it";
  if (ruledTaken != taken) return verdict + ", the rules do not";
  if (explanation.empty() != taken) return verdict + ", explained as: '" + explanation + "'";
  return "";
}

// The first disagreement over the file, its cuts and its changed bytes.
std::string FirstDisagreement(std::vector<BYTE>& bytes) {
  const size_t reach = std::min(bytes.size(), kHeaderReach + 1);
  for (size_t size = 0; size <= reach; ++size) {
    const std::string why = Disagreement(bytes, size);
    if (!why.empty()) return "cut to " + std::to_string(size) + " bytes: " + why;
  }
  for (size_t at = 0; at < reach; ++at) {
    const BYTE original = bytes[at];
    for (const char* syntax = kSyntaxBytes; *syntax != '\0'; ++syntax) {
      bytes[at] = static_cast<BYTE>(*syntax);
      const std::string why = Disagreement(bytes, bytes.size());
      if (!why.empty()) {
        return "byte " + std::to_string(at) + " made " + Hex(bytes[at]) + ": " + why;
      }
    }
    bytes[at] = original;
  }
  return Disagreement(bytes, bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int disagreeing = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::vector<BYTE> bytes(std::istreambuf_iterator<char>(file), {});
    const std::string why = file ? FirstDisagreement(bytes) : "cannot read it";
    if (why.empty()) continue;
    std::cout << argv[i] << ": " << why << '\n';
    ++disagreeing;
  }
  std::cout << argc - 1 << " files, " << disagreeing << " with headers the readings disagree on\n";
  return argc > 1 && disagreeing == 0 ? 0 : 1;
}

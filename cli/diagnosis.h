// Why the plug-in refused a picture, in words for a person, and the netpbm
// command that makes a file it reads, where one exists. The header is read
// here the ordinary Netpbm way, only to explain a refusal the plug-in gave:
// the plug-in's own verdict always stands.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

// How much of a picture the explanation reads: far more than any header the
// plug-in takes, and enough for all but contrived Netpbm headers.
constexpr size_t kDiagnosisReach = size_t{1} << 20;

// Where the refused picture lies, for the command that fixes it.
struct PictureSource {
  std::string File;
  LONG Offset;
};

// The picture's first bytes, size of them (at most kDiagnosisReach), out of
// total bytes from the picture's start to the end of its file or memory.
struct PictureHead {
  const BYTE* Bytes;
  size_t Size;
  uint64_t Total;
};

// One line: what the picture is and the first header rule of the plug-in it
// breaks, then either the command that rewrites it into a file the plug-in
// reads or why Netpbm cannot do that either.
std::string ExplainRefusal(const PictureHead& head, const PictureSource& source);

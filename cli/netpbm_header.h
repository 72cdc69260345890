// A picture's header read the ordinary Netpbm way, to put a refusal of the
// plug-in in Netpbm's terms: where a binary PPM's numbers lie, and whether
// netpbm's programs would rewrite the picture.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

// How much of a picture the explanation reads: far more than any header the
// plug-in takes, and enough for all but contrived Netpbm headers.
constexpr size_t kDiagnosisReach = size_t{1} << 20;

// The size of Netpbm's magic numbers ("P6", "PF"), and the line-end bytes
// its headers may hold.
constexpr size_t kNetpbmMagicSize = 2;
constexpr BYTE kLineFeed = '\n';
constexpr BYTE kCarriageReturn = '\r';

// The picture's first bytes, size of them (at most kDiagnosisReach), out of
// total bytes from the picture's start to the end of its file or memory.
struct PictureHead {
  const BYTE* Bytes;
  size_t Size;
  uint64_t Total;
};

// One number of a binary PPM header: where its digits lie, and its value.
struct NetpbmNumber {
  size_t Start;
  size_t End;
  uint64_t Value;  // stops growing at 2^40, which is too large for anything
};

struct NetpbmNumbers {
  NetpbmNumber Width;
  NetpbmNumber Height;
  NetpbmNumber Maximum;
};

// The numbers of the binary PPM in head, read as Netpbm does after "P6":
// blanks, tabs, line ends and comments (from "#" to a line end) before each,
// then its digits. False, with why in problem, where Netpbm gives up.
bool ReadNetpbmNumbers(const PictureHead& head, NetpbmNumbers& numbers, std::string& problem);

// Why no netpbm program would rewrite the binary PPM; empty when one would.
std::string PpmRewriteRefusal(const PictureHead& head, const NetpbmNumbers& numbers);

// Why pfmtopam would not read the float PFM in head; empty when it would.
std::string FloatRewriteRefusal(const PictureHead& head);

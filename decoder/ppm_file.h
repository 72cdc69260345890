// TPPMFile: one binary PPM picture read from bytes in memory. It reads the
// header and builds a 24-bit bottom-up bitmap from the pixel data behind it.
#pragma once

#include "platform.h"

class SampleConverter;

// The header's syntax: bytes below the first text byte are control bytes
// and end a line.
constexpr BYTE kFirstTextByte = 0x20;
constexpr char kBlank = ' ';
constexpr char kCommentMark = '#';

namespace header_number {

// Past this, ten times the accumulator no longer fits in 64 bits.
constexpr uint64_t kLargestSafeAccumulator = 1844674407370955161u;
constexpr DWORD kOverflowValue = 0xFFFFFFFF;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsSign(char c) { return c == '+' || c == '-'; }

}  // namespace header_number

// Reads one header number from a line: blanks, one optional sign directly in
// front of the digits, then the digits; the value wraps modulo 2^32, except
// that a number whose digits no longer fit a 64-bit count stops there at its
// largest value, or at 0 with a minus sign. Moves text past what it read.
// False when no digit is there. Here, so that brindle's explanation of a
// refusal reads numbers as the header reader does without linking it; each
// file gets its own copy (static, not inline), which keeps the module's code
// as the compiler made it when this lived in ppm_file.cpp.
[[maybe_unused]] static bool ReadHeaderNumber(const char*& text, DWORD& value) {
  using namespace header_number;
  while (*text == kBlank) ++text;
  const bool negative = *text == '-';
  if (IsSign(*text) && IsDigit(text[1])) ++text;
  if (!IsDigit(*text)) return false;
  uint64_t accumulator = 0;
  while (IsDigit(*text)) {
    const unsigned digit = static_cast<unsigned>(*text++ - '0');
    if (accumulator > kLargestSafeAccumulator) {
      value = negative ? 0 : kOverflowValue;  // the digits after this one stay in the line
      return true;
    }
    accumulator = accumulator * 10 + digit;
  }
  value = static_cast<DWORD>(accumulator);
  if (negative) value = 0u - value;
  return true;
}

// The header's line limits: ReadLine counts, and the lengths a line must have.
constexpr size_t kMagicBytes = 3;  // "P6" and a line feed
constexpr size_t kCommentSize = 1024;
constexpr int32_t kDimensionsLineCount = 32;
constexpr int32_t kShortestDimensionsLine = 3;
constexpr int32_t kLongestDimensionsLine = 24;
constexpr int32_t kMaxValueLineCount = 16;
constexpr int32_t kShortestMaxValueLine = 1;
constexpr int32_t kLongestMaxValueLine = 12;

// Every byte the header reader may look at lies within this many input
// bytes: the magic, "#", a whole comment line cut at its buffer, a
// dimensions line that passes with its line end, and a maximum-value line
// read to its count.
constexpr size_t kHeaderReach =
    kMagicBytes + 1 + (kCommentSize - 1) + (kLongestDimensionsLine + 1) + (kMaxValueLineCount - 1);
static_assert(kHeaderReach == 1067, "the reach hosts are promised");

// Width x Height x 3 must stay below this, so every bitmap size fits in 32 bits.
constexpr uint64_t kImageSizeLimit = 0x0C000000;
constexpr uint64_t kMostPixels = (kImageSizeLimit - 1) / 3;
// The bitmap header is a 40-byte BITMAPINFOHEADER plus room for one colour entry.
constexpr size_t kBitmapHeaderSize = 40;
constexpr size_t kBitmapHeaderBlockSize = 44;

class TPPMFile {
 public:
  // The input is the size bytes from data on; bytes at or past its end are
  // never fetched and read as zero.
  TPPMFile(const BYTE* data, size_t size);

  // True when the input begins with an accepted header; Cursor then stands
  // on the first pixel byte.
  bool ReadHeader();

  // Places the header block and the pixel block and fills them, leaving both
  // unlocked in hInfo and hBits. False when a block cannot be placed or
  // locked; nothing stays placed then. Only after ReadHeader returned true.
  bool MakeBitmap();

  const BYTE* const Data;
  const BYTE* const End;
  const BYTE* Cursor;
  BYTE* OutCursor = nullptr;
  char Comment[kCommentSize] = {};
  DWORD Width = 0;
  DWORD Height = 0;
  DWORD MaxValue = 0;
  DWORD ImageSize = 0;
  HGLOBAL hBits = nullptr;
  HGLOBAL hInfo = nullptr;

 private:
  int32_t ReadLine(char* destination, int32_t count);
  BYTE NextByte();
  void WriteBitmapHeader(BYTE* header, DWORD imageBytes) const;
  void WritePixelRows();
  void WriteShortRow(const SampleConverter& samples, const BYTE* in, size_t inBytes);
};

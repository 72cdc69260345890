// TPPMFile's header reader: the header's rules, tested in order. brindle
// builds this file too, so that its explanation of a refusal starts from
// the rule the reader names and the lines it read.
#include "ppm_file.h"

namespace {

// The size and maximum lines share one buffer, as large as the longer read.
static_assert(kMaxValueLineCount <= kDimensionsLineCount, "the maximum's line fits the buffer");

// Past this, ten times the accumulator no longer fits in 64 bits.
constexpr uint64_t kLargestSafeAccumulator = 1844674407370955161u;
constexpr DWORD kOverflowValue = 0xFFFFFFFF;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// Reads one header number from a line: blanks, one optional sign directly in
// front of the digits, then the digits; the value wraps modulo 2^32, except
// that a number whose digits no longer fit a 64-bit count stops there at its
// largest value, or at 0 with a minus sign. Moves text past what it read.
// False when no digit is there.
bool ReadHeaderNumber(const char*& text, DWORD& value) {
  while (*text == kBlank) ++text;
  const bool negative = *text == '-';
  if (IsSign(*text)) ++text;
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

}  // namespace

TPPMFile::TPPMFile(const BYTE* data, size_t size) : Data(data), End(data + size), Cursor(data) {}

// Bytes at or past the end read as zero, which is a control byte; the
// cursor stops there, since every further byte reads the same.
BYTE TPPMFile::NextByte() { return Cursor < End ? *Cursor++ : 0; }

HeaderLine TPPMFile::ReadLine(char* destination, int32_t count) {
  HeaderLine line = {static_cast<size_t>(Cursor - Data), 0, false};
  while (line.Length < count - 1) {
    const BYTE byte = NextByte();
    if (byte < kFirstTextByte) break;  // the line end is consumed, not stored
    destination[line.Length++] = static_cast<char>(byte);
  }
  destination[line.Length] = '\0';
  line.Cut = line.Length == count - 1;
  return line;
}

HeaderRule TPPMFile::FirstBrokenRule() {
  if (NextByte() != 'P' || NextByte() != '6' || NextByte() != '\n') return HeaderRule::Magic;

  if (Cursor < End && *Cursor == kCommentMark) {
    NextByte();
    CommentLine = ReadLine(Comment, kCommentSize);
  }

  char line[kDimensionsLineCount];
  SizeLine = ReadLine(line, kDimensionsLineCount);
  if (SizeLine.Length < kShortestDimensionsLine || SizeLine.Length > kLongestDimensionsLine) {
    return HeaderRule::SizeLineLength;
  }
  const char* text = line;
  if (!ReadHeaderNumber(text, Width) || !ReadHeaderNumber(text, Height)) {
    return HeaderRule::SizeNumbers;
  }
  const uint64_t pixels = static_cast<uint64_t>(Width) * Height;

  MaximumLine = ReadLine(line, kMaxValueLineCount);
  if (pixels == 0 || pixels > kMostPixels) return HeaderRule::PixelCount;
  ImageSize = static_cast<DWORD>(pixels * 3);
  if (MaximumLine.Length < kShortestMaxValueLine || MaximumLine.Length > kLongestMaxValueLine) {
    return HeaderRule::MaximumLineLength;
  }
  text = line;
  return ReadHeaderNumber(text, MaxValue) ? HeaderRule::None : HeaderRule::MaximumNumber;
}

#include "header_rules.h"

#include <limits>
#include <string>

#include "ppm_file.h"

namespace {

constexpr char kMagic[] = "P6\n";

// The decoder's number syntax (ReadNumber in decoder/ppm_file.cpp): blanks,
// one sign directly in front of the digits, then the digits; the value
// wraps modulo 2^32 unless ten times it no longer fits in 64 bits, where the
// number stops with its largest value, or 0 with a minus sign.
constexpr uint64_t kLargestSafeAccumulator = std::numeric_limits<uint64_t>::max() / 10;
constexpr uint32_t kOverflowValue = std::numeric_limits<uint32_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// Moves text past the number; false when no digit is there.
bool ReadNumber(const char*& text, uint32_t& value) {
  while (*text == kBlank) ++text;
  const bool negative = *text == '-';
  if (IsSign(*text) && IsDigit(text[1])) ++text;
  if (!IsDigit(*text)) return false;
  uint64_t accumulator = 0;
  while (IsDigit(*text)) {
    const unsigned digit = static_cast<unsigned>(*text++ - '0');
    if (accumulator > kLargestSafeAccumulator) {
      value = negative ? 0 : kOverflowValue;
      return true;
    }
    accumulator = accumulator * 10 + digit;
  }
  value = static_cast<uint32_t>(accumulator);
  if (negative) value = 0u - value;
  return true;
}

// Reads lines as the decoder's ReadLine does: a line ends at its first
// control byte, which is consumed, or after count - 1 bytes, which leaves
// the rest of it to the next read.
class LineReader {
 public:
  LineReader(const BYTE* bytes, size_t size) : Bytes_(bytes), Size_(size) {}

  // Moves past the next byte if it is the one expected.
  bool TakeIf(char expected) {
    if (At(Cursor_) != static_cast<BYTE>(expected)) return false;
    ++Cursor_;
    return true;
  }

  bool Take(const char* expected) {
    while (*expected != '\0') {
      if (!TakeIf(*expected++)) return false;
    }
    return true;
  }

  // The line's text, as much as the plug-in keeps of it, goes to text.
  HeaderLine ReadLine(int32_t count, std::string& text) {
    const size_t kept = static_cast<size_t>(count) - 1;
    HeaderLine line = {Cursor_, LineEnd(Bytes_, Size_, Cursor_), false};
    line.Cut = line.End - line.Start >= kept;
    Cursor_ = line.Cut ? line.Start + kept : line.End + 1;
    text.assign(Bytes_ + line.Start, Bytes_ + (line.Cut ? Cursor_ : line.End));
    return line;
  }

 private:
  BYTE At(size_t at) const { return at < Size_ ? Bytes_[at] : 0; }

  const BYTE* Bytes_;
  size_t Size_;
  size_t Cursor_ = 0;
};

bool LengthWithin(const std::string& text, int32_t shortest, int32_t longest) {
  return text.size() >= static_cast<size_t>(shortest) &&
         text.size() <= static_cast<size_t>(longest);
}

}  // namespace

size_t LineEnd(const BYTE* bytes, size_t size, size_t start) {
  while (start < size && bytes[start] >= kFirstTextByte) ++start;
  return start;
}

// Step by step as TPPMFile::ReadHeader.
HeaderReading ReadAsPlugin(const BYTE* bytes, size_t size) {
  HeaderReading reading = {};
  const auto broken = [&reading](HeaderRule rule) {
    reading.Broken = rule;
    return reading;
  };
  LineReader reader(bytes, size);
  if (!reader.Take(kMagic)) return broken(HeaderRule::Magic);

  std::string text;
  reading.Commented = reader.TakeIf(kCommentMark);
  if (reading.Commented) reading.Comment = reader.ReadLine(kCommentSize, text);

  reading.SizeLine = reader.ReadLine(kDimensionsLineCount, text);
  if (!LengthWithin(text, kShortestDimensionsLine, kLongestDimensionsLine)) {
    return broken(HeaderRule::SizeLineLength);
  }
  const char* number = text.c_str();
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ReadNumber(number, width) || !ReadNumber(number, height)) {
    return broken(HeaderRule::SizeNumbers);
  }
  const uint64_t pixels = uint64_t{width} * height;

  reading.MaximumLine = reader.ReadLine(kMaxValueLineCount, text);
  if (pixels == 0 || pixels > kMostPixels) return broken(HeaderRule::PixelCount);
  if (!LengthWithin(text, kShortestMaxValueLine, kLongestMaxValueLine)) {
    return broken(HeaderRule::MaximumLineLength);
  }
  number = text.c_str();
  uint32_t maximum = 0;
  if (!ReadNumber(number, maximum)) return broken(HeaderRule::MaximumNumber);
  return reading;
}

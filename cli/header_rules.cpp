#include "header_rules.h"

#include <string>

#include "ppm_file.h"

namespace {

constexpr char kMagic[] = "P6\n";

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
  DWORD width = 0;
  DWORD height = 0;
  if (!ReadHeaderNumber(number, width) || !ReadHeaderNumber(number, height)) {
    return broken(HeaderRule::SizeNumbers);
  }
  const uint64_t pixels = uint64_t{width} * height;

  reading.MaximumLine = reader.ReadLine(kMaxValueLineCount, text);
  if (pixels == 0 || pixels > kMostPixels) return broken(HeaderRule::PixelCount);
  if (!LengthWithin(text, kShortestMaxValueLine, kLongestMaxValueLine)) {
    return broken(HeaderRule::MaximumLineLength);
  }
  number = text.c_str();
  DWORD maximum = 0;
  if (!ReadHeaderNumber(number, maximum)) return broken(HeaderRule::MaximumNumber);
  return reading;
}

// TPPMFile: one binary PPM picture read from bytes in memory. It reads the
// header (header_reader.cpp) and places and fills the blocks of a 24-bit
// bottom-up bitmap (ppm_file.cpp), whose rows BitmapRows converts from the
// pixel data behind the header, whole or in pieces (bitmap_rows.h).
#pragma once

#include "bitmap_header.h"
#include "platform.h"
#include "sample_maxima.h"

// The header's syntax: bytes below the first text byte are control bytes
// and end a line.
constexpr BYTE kFirstTextByte = 0x20;
constexpr char kBlank = ' ';
constexpr char kCommentMark = '#';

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

// The header's rules in the order the reader tests them; brindle explains a
// refusal from the first one broken.
enum class HeaderRule {
  None,               // the header is accepted
  Magic,              // "P6" and a line feed
  SizeLineLength,     // a line of kShortestDimensionsLine to kLongestDimensionsLine
                      // bytes for the width and the height
  SizeNumbers,        // the width and the height on it
  PixelCount,         // from 1 to kMostPixels pixels
  MaximumLineLength,  // a line of kShortestMaxValueLine to kLongestMaxValueLine
                      // bytes for the maximum
  MaximumNumber,      // the maximum on it
};

// A header line as the reader took it: it begins Start bytes into the input
// (0 for a line the reader did not come to), and the reader kept Length
// bytes of it. Cut: the reader stopped at the most it keeps, before the
// line's control byte, and read what follows as the next line.
struct HeaderLine {
  size_t Start;
  int32_t Length;
  bool Cut;
};

class TPPMFile {
 public:
  // The input is the size bytes from data on; bytes at or past its end are
  // never fetched and read as zero.
  TPPMFile(const BYTE* data, size_t size);

  // Reads the header and names the first rule it breaks, or HeaderRule::None
  // for an accepted header; Cursor then stands on the first pixel byte.
  HeaderRule FirstBrokenRule();

  // True when the input begins with an accepted header.
  bool ReadHeader() { return FirstBrokenRule() == HeaderRule::None; }

  // Places the header block and the pixel block and fills them from the
  // input after the header, leaving both unlocked in hInfo and hBits. False
  // when a block cannot be placed or locked; nothing stays placed then.
  // Only after ReadHeader returned true.
  bool MakeBitmap();

  // MakeBitmap in steps, for pixel data that comes in pieces: places both
  // blocks, writes the header block and leaves the pixel block locked at
  // OutCursor (or places nothing and gives false); then, once its rows are
  // written, either hands both over unlocked or frees them.
  bool PlaceBitmap();
  void UnlockBitmap();
  void FreeBitmap();

  const BYTE* const Data;
  const BYTE* const End;
  const BYTE* Cursor;
  BYTE* OutCursor = nullptr;  // the locked pixel block, while its rows are written
  char Comment[kCommentSize] = {};
  DWORD Width = 0;
  DWORD Height = 0;
  DWORD MaxValue = 0;
  DWORD ImageSize = 0;
  HGLOBAL hBits = nullptr;
  HGLOBAL hInfo = nullptr;
  // The lines the reader came to, from which brindle explains a refusal.
  HeaderLine CommentLine = {};
  HeaderLine SizeLine = {};
  HeaderLine MaximumLine = {};

 private:
  HeaderLine ReadLine(char* destination, int32_t count);
  BYTE NextByte();
  void WriteBitmapHeader(BYTE* header, DWORD imageBytes) const;
};

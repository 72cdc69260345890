// The plug-in's header rules, read the way its header reader reads a
// header, so that a refusal can be put down to the rule it breaks: the
// plug-in itself answers only yes or no. tests/cli/header_readings.cpp holds
// this reading to the decoder's own.
#pragma once

#include "platform.h"

// The rules in the order the plug-in tests them.
enum class HeaderRule {
  None,               // the header is one the plug-in takes
  Magic,              // "P6" and a line feed
  SizeLineLength,     // a line of 3 to 24 bytes for the width and the height
  SizeNumbers,        // the width and the height on it
  PixelCount,         // from 1 to kMostPixels pixels
  MaximumLineLength,  // a line of 1 to 12 bytes for the maximum
  MaximumNumber,      // the maximum on it
};

// A header line: its bytes from Start to End, where its first control byte
// lies. Cut: longer than the plug-in keeps of it; the rest, with that
// control byte, begins the line after.
struct HeaderLine {
  size_t Start;
  size_t End;
  bool Cut;
};

// The lines as the plug-in reads them, up to the first rule broken.
struct HeaderReading {
  HeaderRule Broken;
  bool Commented;          // a comment line follows "P6"
  HeaderLine Comment;      // after its "#", if Commented
  HeaderLine SizeLine;     // unless the magic is broken
  HeaderLine MaximumLine;  // also read when the pixel count is broken
};

// The header in size bytes from bytes on, read as the plug-in reads it:
// every byte past the end reads as zero.
HeaderReading ReadAsPlugin(const BYTE* bytes, size_t size);

// Where the line from start on ends for the plug-in: its first control byte.
size_t LineEnd(const BYTE* bytes, size_t size, size_t start);

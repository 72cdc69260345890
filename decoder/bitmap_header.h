// The bitmap header the plug-in hands over, which brindle also stores in
// .bmp files: a 40-byte BITMAPINFOHEADER, little-endian, its fields named
// by their offsets.
#pragma once

#include "platform.h"

constexpr size_t kBitmapHeaderSize = 40;
// The header block: the header and room for one colour entry after it.
constexpr size_t kBitmapHeaderBlockSize = 44;

constexpr size_t kHeaderSizeAt = 0;
constexpr size_t kWidthAt = 4;
constexpr size_t kHeightAt = 8;  // positive: rows run bottom-up
constexpr size_t kPlanesAt = 12;
constexpr size_t kBitCountAt = 14;
constexpr size_t kCompressionAt = 16;
constexpr size_t kImageSizeAt = 20;  // the rest, resolutions and colour counts, stay zero

constexpr WORD kBitmapPlanes = 1;
// The bitmap's depth: a pixel is three bytes, blue, green and red.
constexpr WORD kBitmapDepth = 24;
constexpr DWORD kBitmapUncompressed = 0;

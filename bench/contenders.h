// Everything the benchmark times: the plug-in's GetPicture, the copy that is
// the floor, and two independent decoders, each making a bottom-up BGR
// bitmap with padded rows from the same PPM file.
#pragma once

#include <string>

#include "pictures.h"
#include "platform.h"
#include "scratch_folder.h"

// A picture in memory and in a file in the page cache.
struct BenchPicture {
  explicit BenchPicture(const PictureShape& shape);

  PictureShape Shape;
  std::string File;
  size_t HeaderBytes;
  ScratchFolder Scratch;
  std::string Stored;  // the file's path
};

// The pixel block a contender made, freed with the object.
class Decoded {
 public:
  explicit Decoded(BYTE* heapBytes) : Heap_(heapBytes) {}
  Decoded(HGLOBAL info, HGLOBAL bits) : Info_(info), Bits_(bits) {}
  ~Decoded();
  Decoded(Decoded&& other) noexcept;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  Decoded& operator=(Decoded&&) = delete;

  // A copy of the first bytes of the pixel block.
  std::string Pixels(size_t bytes) const;

 private:
  BYTE* Heap_ = nullptr;
  HGLOBAL Info_ = nullptr;
  HGLOBAL Bits_ = nullptr;
};

Decoded GetPictureFromMemory(const BenchPicture& picture);
Decoded GetPictureFromFile(const BenchPicture& picture);

// The floor: the least any decoder does, read every input pixel byte and
// write every bitmap byte. A fresh block of the larger of the two sizes,
// the input's pixel bytes copied into it and the rest, where the bitmap is
// the larger, zeroed.
Decoded CopyPixelBytes(const BenchPicture& picture);
// The floor for file input: the floor, with the input's bytes read from the
// file a piece at a time into one buffer and copied from there.
Decoded ReadFileThenCopy(const BenchPicture& picture);
// The floor of earlier runs, kept for comparison: a fresh block of the
// bitmap's size and as many pixel bytes copied as it holds, which is half
// of two-byte samples.
Decoded CopyIntoBitmap(const BenchPicture& picture);

Decoded StbImageFromMemory(const BenchPicture& picture);
Decoded NetpbmFromMemory(const BenchPicture& picture);

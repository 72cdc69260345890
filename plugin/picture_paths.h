// The paths of the picture functions, which their ANSI and wide-name forms
// share: the memory paths, with where the bytes end, which GetPictureInfo's
// file input ends in too, and the file paths, which take a file name of
// either width.
//
// The file paths and the choice between the input kinds are templates over
// the name's type, defined here so that wide_names.cpp makes the W forms
// from the same code. Each file that uses them gets its own copy (static,
// not inline), which keeps the 32-bit module's code as the compiler made it
// before there were W forms.
#pragma once

#include "brindle.h"
#include "input.h"

// 0 with the record filled, or 2 with it untouched.
int32_t PictureInfoFromData(const BYTE* bytes, size_t size, PictureInfoRecord* info);

// 0 with both handle variables written, 2 for a header not accepted, 4 when
// the bitmap's blocks cannot be had; on failure neither variable is touched.
int32_t PictureFromData(const BYTE* bytes, size_t size, HGLOBAL* infoHandle, HGLOBAL* bitsHandle);

// GetPictureInfo's file input: the header is judged from the first 2,048
// bytes at the offset, which must all be there.
template <typename Name>
static int32_t PictureInfoFromFile(Name name, LONG_PTR offset, PictureInfoRecord* info) {
  const InputFile file(name);
  if (!file.IsOpen()) return ResultFileError;
  const LockedBlock block(GMEM_MOVEABLE, kHeadBytes);
  if (block.Bytes() == nullptr) return ResultNoMemory;
  file.SeekFromStart(offset);
  DWORD read = 0;
  if (!file.Read(block.Bytes(), kHeadBytes, &read) || read != kHeadBytes) {
    return ResultFileError;
  }
  return PictureInfoFromData(block.Bytes(), read, info);
}

// GetPicture's file input once the file is open: the decoder is handed
// what a zero-filled block of the file's size would hold after reading the
// file into it from the offset, but a piece at a time (picture.cpp).
int32_t PictureFromOpenFile(const InputFile& file, LONG_PTR offset, HGLOBAL* infoHandle,
                            HGLOBAL* bitsHandle);

template <typename Name>
static int32_t PictureFromFile(Name name, LONG_PTR offset, HGLOBAL* infoHandle,
                               HGLOBAL* bitsHandle) {
  const InputFile file(name);
  if (!file.IsOpen()) return ResultFileError;
  return PictureFromOpenFile(file, offset, infoHandle, bitsHandle);
}

// GetPictureInfo and GetPictureInfoW: the input kind chooses the path.
template <typename Name>
static int32_t PictureInfoFromSource(Name source, LONG_PTR offsetOrSize, UINT flags,
                                     PictureInfoRecord* info) {
  switch (flags & kInputKindMask) {
    case kInputFile:
      return PictureInfoFromFile(source, offsetOrSize, info);
    case kInputMemory:
      return PictureInfoFromData(reinterpret_cast<const BYTE*>(source),
                                 MemoryInputSize(offsetOrSize), info);
    default:
      return ResultNotAccepted;
  }
}

// GetPicture and GetPictureW: the input kind chooses the path.
template <typename Name>
static int32_t PictureFromSource(Name source, LONG_PTR offsetOrSize, UINT flags,
                                 HGLOBAL* infoHandle, HGLOBAL* bitsHandle) {
  switch (flags & kInputKindMask) {
    case kInputFile:
      return PictureFromFile(source, offsetOrSize, infoHandle, bitsHandle);
    case kInputMemory:
      return PictureFromData(reinterpret_cast<const BYTE*>(source), MemoryInputSize(offsetOrSize),
                             infoHandle, bitsHandle);
    default:
      return ResultNotAccepted;
  }
}

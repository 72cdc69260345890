// GetPictureInfo: a picture's size and depth, from its header alone.
#include "input.h"
#include "picture_paths.h"
#include "ppm_file.h"

namespace {

constexpr uint16_t kBitmapDepth = 24;

int32_t PictureInfoFromFile(LPCSTR name, LONG offset, PictureInfoRecord* info) {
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

}  // namespace

int32_t PictureInfoFromData(const BYTE* bytes, size_t size, PictureInfoRecord* info) {
  TPPMFile picture(bytes, size);
  if (!picture.ReadHeader()) return ResultNotAccepted;
  PictureInfoRecord record = {};  // zero but for the size and depth, the handle null
  record.Width = picture.Width;
  record.Height = picture.Height;
  record.BitsPerPixel = kBitmapDepth;
  *info = record;
  return ResultSuccess;
}

BRINDLE_API int32_t WINAPI GetPictureInfo(LPCSTR source, LONG offsetOrSize, UINT flags,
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

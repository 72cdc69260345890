// GetPictureInfo: a picture's size and depth, from its header alone.
#include "picture_paths.h"
#include "ppm_file.h"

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

BRINDLE_API int32_t WINAPI GetPictureInfo(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                          PictureInfoRecord* info) {
  return PictureInfoFromSource(source, offsetOrSize, flags, info);
}

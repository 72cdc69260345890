// GetPictureInfo: a picture's size and depth, from its header alone.
#include "picture_paths.h"
#include "ppm_file.h"

namespace {

constexpr uint16_t kBitmapDepth = 24;

}  // namespace

int32_t PictureInfoFromData(const BYTE* bytes, size_t size, PictureInfoRecord* info) {
  TPPMFile picture(bytes, size);
  if (!picture.ReadHeader()) return ResultNotAccepted;
  // Field by field: bytes 22 and 23 stay the host's.
  info->Reserved1 = 0;
  info->Reserved2 = 0;
  info->Width = picture.Width;
  info->Height = picture.Height;
  info->Reserved3 = 0;
  info->Reserved4 = 0;
  info->BitsPerPixel = kBitmapDepth;
  info->Reserved5 = 0;
  return ResultSuccess;
}

BRINDLE_API int32_t WINAPI GetPictureInfo(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                          PictureInfoRecord* info) {
  return PictureInfoFromSource(source, offsetOrSize, flags, info);
}

// GetPicture: a picture decoded into a 24-bit bottom-up bitmap.
#include "picture_paths.h"
#include "ppm_file.h"

int32_t PictureFromData(const BYTE* bytes, size_t size, HGLOBAL* infoHandle, HGLOBAL* bitsHandle) {
  TPPMFile picture(bytes, size);
  if (!picture.ReadHeader()) return ResultNotAccepted;
  if (!picture.MakeBitmap()) return ResultNoMemory;
  *bitsHandle = picture.hBits;
  *infoHandle = picture.hInfo;
  return ResultSuccess;
}

BRINDLE_API int32_t WINAPI GetPicture(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                      HGLOBAL* infoHandle, HGLOBAL* bitsHandle, LONG_PTR,
                                      LONG_PTR) {
  return PictureFromSource(source, offsetOrSize, flags, infoHandle, bitsHandle);
}

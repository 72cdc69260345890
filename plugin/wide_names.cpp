// The wide-name forms of the exports, which only the 64-bit interface has:
// each is its ANSI form, with the file opened by CreateFileW.
#include "input.h"
#include "picture_paths.h"

InputFile::InputFile(LPCWSTR name)
    : Handle_(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {}

// The texts are ASCII, so each character widens as it is.
BRINDLE_API int32_t WINAPI GetPluginInfoW(int32_t infoNumber, LPWSTR buffer, int32_t bufferLength) {
  char text[kInfoTextBufferSize];
  const int32_t copied = GetPluginInfo(infoNumber, text, kInfoTextBufferSize);
  if (copied == 0 || bufferLength < copied) return 0;  // never cut short
  for (int32_t i = 0; i < copied; ++i) buffer[i] = static_cast<WCHAR>(text[i]);
  return copied;
}

BRINDLE_API int32_t WINAPI IsSupportedW(LPCWSTR, UINT_PTR head) {
  return IsSupported(nullptr, head);
}

BRINDLE_API int32_t WINAPI GetPictureInfoW(LPCWSTR source, LONG_PTR offsetOrSize, UINT flags,
                                           PictureInfoRecord* info) {
  return PictureInfoFromSource(source, offsetOrSize, flags, info);
}

BRINDLE_API int32_t WINAPI GetPictureW(LPCWSTR source, LONG_PTR offsetOrSize, UINT flags,
                                       HGLOBAL* infoHandle, HGLOBAL* bitsHandle, LONG_PTR,
                                       LONG_PTR) {
  return PictureFromSource(source, offsetOrSize, flags, infoHandle, bitsHandle);
}

#define BRINDLE_DEFINE_NOT_IMPLEMENTED_W(Name, Parameters) \
  BRINDLE_API int32_t WINAPI Name##W Parameters { return ResultNotImplemented; }
BRINDLE_NOT_IMPLEMENTED(BRINDLE_DEFINE_NOT_IMPLEMENTED_W)
#undef BRINDLE_DEFINE_NOT_IMPLEMENTED_W

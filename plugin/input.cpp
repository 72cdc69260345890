#include "input.h"

namespace {

// A 64-bit build's offsets are 64-bit positions, and it asks for a file's
// size in both halves. The 32-bit module makes the calls it was released
// with: the low halves alone, a file of 4 GiB or more taken as its size
// modulo 4 GiB.
constexpr bool kBothHalves = sizeof(LONG_PTR) > sizeof(LONG);

}  // namespace

size_t MemoryInputSize(LONG_PTR count) { return count > 0 ? static_cast<size_t>(count) : 0; }

InputFile::InputFile(LPCSTR name)
    : Handle_(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {}

InputFile::~InputFile() {
  if (IsOpen()) CloseHandle(Handle_);
}

DWORD InputFile::Size() const {
  if constexpr (kBothHalves) {
    DWORD high = 0;
    const DWORD low = GetFileSize(Handle_, &high);
    return high == 0 ? low : INVALID_FILE_SIZE;
  } else {
    return GetFileSize(Handle_, nullptr);
  }
}

void InputFile::SeekFromStart(LONG_PTR offset) const {
  if constexpr (kBothHalves) {
    // A negative position is refused.
    LONG high = static_cast<LONG>(static_cast<int64_t>(offset) >> 32);
    if (offset != 0) SetFilePointer(Handle_, static_cast<LONG>(offset), &high, FILE_BEGIN);
  } else {
    if (offset != 0) SetFilePointer(Handle_, offset, nullptr, FILE_BEGIN);
  }
}

bool InputFile::Read(BYTE* into, DWORD count, DWORD* read) const {
  return ReadFile(Handle_, into, count, read, nullptr) != FALSE;
}

LockedBlock::LockedBlock(UINT flags, SIZE_T bytes)
    : Handle_(GlobalAlloc(flags, bytes)),
      Bytes_(Handle_ != nullptr ? static_cast<BYTE*>(GlobalLock(Handle_)) : nullptr) {}

LockedBlock::~LockedBlock() {
  if (Bytes_ != nullptr) GlobalUnlock(Handle_);
  if (Handle_ != nullptr) GlobalFree(Handle_);
}

#include "input.h"

namespace {

// A 64-bit process could place a block larger than a 32-bit one can; the
// plug-in places none, so that both modules give the same results.
HGLOBAL Place(UINT flags, SIZE_T bytes) {
  if constexpr (sizeof bytes > sizeof(DWORD)) {
    if (bytes > kLargestBlock) return nullptr;
  }
  return GlobalAlloc(flags, bytes);
}

}  // namespace

size_t MemoryInputSize(LONG_PTR count) { return count > 0 ? static_cast<size_t>(count) : 0; }

InputFile::InputFile(LPCSTR name)
    : Handle_(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr)) {}

InputFile::~InputFile() {
  if (IsOpen()) CloseHandle(Handle_);
}

DWORD InputFile::Size() const {
  DWORD high = 0;
  const DWORD low = GetFileSize(Handle_, &high);
  return high == 0 ? low : INVALID_FILE_SIZE;
}

void InputFile::SeekFromStart(LONG_PTR offset) const {
  // The position in two halves, which a 32-bit host's offset fills with its
  // sign; a negative position is refused.
  LONG high = static_cast<LONG>(static_cast<int64_t>(offset) >> 32);
  if (offset != 0) SetFilePointer(Handle_, static_cast<LONG>(offset), &high, FILE_BEGIN);
}

bool InputFile::Read(BYTE* into, DWORD count, DWORD* read) const {
  return ReadFile(Handle_, into, count, read, nullptr) != FALSE;
}

LockedBlock::LockedBlock(UINT flags, SIZE_T bytes)
    : Handle_(Place(flags, bytes)),
      Bytes_(Handle_ != nullptr ? static_cast<BYTE*>(GlobalLock(Handle_)) : nullptr) {}

LockedBlock::~LockedBlock() {
  if (Bytes_ != nullptr) GlobalUnlock(Handle_);
  if (Handle_ != nullptr) GlobalFree(Handle_);
}

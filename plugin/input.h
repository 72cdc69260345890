// What the picture functions obtain for one call: a file opened for reading
// and a locked movable block. Each is released when the call's scope ends,
// the block before the file.
#pragma once

#include "platform.h"

// Memory input: the host's byte count, a negative one counting as none.
size_t MemoryInputSize(LONG_PTR count);

class InputFile {
 public:
  explicit InputFile(LPCSTR name);
  // Only the 64-bit interface passes wide names: defined in wide_names.cpp.
  explicit InputFile(LPCWSTR name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return Handle_ != INVALID_HANDLE_VALUE; }
  // The file's size, or INVALID_FILE_SIZE when GetFileSize cannot tell it
  // or, in a 64-bit build, it is 4 GiB or more.
  DWORD Size() const;
  // Moves to offset bytes from the start unless it is 0; where the position
  // cannot be set the file stays at its start.
  void SeekFromStart(LONG_PTR offset) const;
  bool Read(BYTE* into, DWORD count, DWORD* read) const;

 private:
  HANDLE Handle_;
};

class LockedBlock {
 public:
  LockedBlock(UINT flags, SIZE_T bytes);
  ~LockedBlock();
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  // Null when the block could not be placed or locked.
  BYTE* Bytes() const { return Bytes_; }

 private:
  HGLOBAL Handle_;
  BYTE* Bytes_;
};

// GetPicture: a picture decoded into a 24-bit bottom-up bitmap.
#include <algorithm>

#include "bitmap_rows.h"
#include "picture_paths.h"
#include "ppm_file.h"

namespace {

// The header lies within a file's first piece whenever the file holds one,
// so it is judged as it would be in the whole file.
static_assert(kFilePieceBytes >= kHeaderReach, "the header lies within the first piece");

// The bytes a block of the file's size held once the file was read into it
// from the offset: the file's bytes from there on, up to that size, and
// after them zeros, which the decoder reads where no bytes come. Read a
// piece at a time into the caller's buffer.
class FilePieces {
 public:
  FilePieces(const InputFile& file, DWORD size, BYTE* buffer, DWORD bufferBytes)
      : File_(file), Left_(size), Buffer_(buffer), BufferBytes_(bufferBytes) {}

  // Reads the next piece: as many bytes as the buffer holds, or what is
  // left. False when a read fails.
  bool Next() {
    Count_ = 0;
    const DWORD wanted = std::min(Left_, BufferBytes_);
    while (Count_ < wanted) {
      DWORD read = 0;
      if (!File_.Read(Buffer_ + Count_, wanted - Count_, &read)) return false;
      if (read == 0) {  // the file ends before its size: nothing more to read
        Left_ = 0;
        return true;
      }
      Count_ += read;
    }
    Left_ -= Count_;
    return true;
  }

  bool AtEnd() const { return Left_ == 0; }
  const BYTE* Bytes() const { return Buffer_; }
  DWORD Count() const { return Count_; }

 private:
  const InputFile& File_;
  DWORD Left_;
  BYTE* const Buffer_;
  const DWORD BufferBytes_;
  DWORD Count_ = 0;
};

int32_t HandOver(TPPMFile& picture, HGLOBAL* infoHandle, HGLOBAL* bitsHandle) {
  *bitsHandle = picture.hBits;
  *infoHandle = picture.hInfo;
  return ResultSuccess;
}

// The header from the first piece, then each piece's pixel bytes straight
// into the bitmap, until it is whole or the file has no more.
int32_t PictureFromPieces(FilePieces& pieces, HGLOBAL* infoHandle, HGLOBAL* bitsHandle) {
  if (!pieces.Next()) return ResultFileError;
  TPPMFile picture(pieces.Bytes(), pieces.Count());
  if (!picture.ReadHeader()) return ResultNotAccepted;
  if (!picture.PlaceBitmap()) return ResultNoMemory;
  BitmapRows rows(picture.Width, picture.Height, picture.MaxValue, picture.OutCursor);
  rows.Convert(picture.Cursor, static_cast<size_t>(picture.End - picture.Cursor));
  while (rows.BytesWanted() > 0 && !pieces.AtEnd()) {
    if (!pieces.Next()) {
      picture.FreeBitmap();
      return ResultFileError;
    }
    rows.Convert(pieces.Bytes(), pieces.Count());
  }
  rows.FinishWithZeros();
  picture.UnlockBitmap();
  return HandOver(picture, infoHandle, bitsHandle);
}

}  // namespace

int32_t PictureFromData(const BYTE* bytes, size_t size, HGLOBAL* infoHandle, HGLOBAL* bitsHandle) {
  TPPMFile picture(bytes, size);
  if (!picture.ReadHeader()) return ResultNotAccepted;
  if (!picture.MakeBitmap()) return ResultNoMemory;
  return HandOver(picture, infoHandle, bitsHandle);
}

int32_t PictureFromOpenFile(const InputFile& file, LONG_PTR offset, HGLOBAL* infoHandle,
                            HGLOBAL* bitsHandle) {
  const DWORD size = file.Size();
  // No block held an empty file or one whose size cannot be had, and the
  // answer stays what it was when the whole file had to fit one.
  if (size == 0 || size == INVALID_FILE_SIZE) return ResultNoMemory;
  const DWORD bufferBytes = std::min(size, kFilePieceBytes);
  const LockedBlock buffer(GMEM_MOVEABLE, bufferBytes);
  if (buffer.Bytes() == nullptr) return ResultNoMemory;
  file.SeekFromStart(offset);
  FilePieces pieces(file, size, buffer.Bytes(), bufferBytes);
  return PictureFromPieces(pieces, infoHandle, bitsHandle);
}

BRINDLE_API int32_t WINAPI GetPicture(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                      HGLOBAL* infoHandle, HGLOBAL* bitsHandle, LONG_PTR,
                                      LONG_PTR) {
  return PictureFromSource(source, offsetOrSize, flags, infoHandle, bitsHandle);
}

/*
 * Shared helpers for the fuzz targets: they call GetPictureInfo and GetPicture with memory or file
 * input, check the shape of what each call hands back, and confirm that no platform block, lock or
 * file is left held afterwards. CallGetPictureInfo pre-fills the host record, and CallGetPicture
 * pre-sets both output handles, so that a failed call can be shown to have written nothing. On
 * success, the returned blocks are copied into strings and then freed, so that outcomes from
 * memory and file input can be compared with operator==. Every broken property goes through
 * Require, which aborts. WriteScratchFile reuses a single in-memory file for the whole process.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform_testing.h"
#include "ppm_file.h"

namespace {

// Filling the record with this byte before each call lets RecordUntouched prove that a failed call
// wrote nothing, padding bytes included.
constexpr BYTE kHostFill = 0xFF;  // what the host leaves in its record beforehand
// Both output handles start as this value, and a failed GetPicture must leave them equal to it.
const HGLOBAL kHostHandle = reinterpret_cast<HGLOBAL>(0x5A5A5A5A);

constexpr WORD kBitmapDepth = 24;
// 16 << 20 is 16,777,216 bytes; WorthDecoding skips accepted pictures whose 24-bit bitmap would be
// larger than this.
constexpr uint64_t kLargestDecodedBitmap = 16u << 20;

// Each 24-bit row takes width x 3 bytes, rounded up to a multiple of four: width 5 gives 15,
// rounded to 16; width 6 gives 18, rounded to 20. The 64-bit arithmetic keeps a 32-bit width times
// 3 from wrapping.
uint64_t RowStride(uint64_t width) { return (width * 3 + 3) / 4 * 4; }

// Reads little-endian, so the highest byte lands on top: for example, bytes 28 00 00 00 give 40.
// The caller must ensure that at + 4 does not exceed the string's size.
DWORD DwordAt(const std::string& bytes, size_t at) {
  DWORD value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<BYTE>(bytes[at + i]);
  return value;
}

WORD WordAt(const std::string& bytes, size_t at) {
  return static_cast<WORD>(static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8);
}

// Copies the bytes out, then unlocks the block so the lock count drops back to zero before
// RequireNothingHeld runs; size must not exceed the block.
std::string BlockBytes(HGLOBAL block, size_t size) {
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  Require(bytes != nullptr, "a handed-over block can be locked");
  std::string copy(bytes, size);
  GlobalUnlock(block);
  return copy;
}

// A 24-bit bottom-up bitmap: a 40-byte header in a 44-byte block whose last
// four bytes are zero, rows padded to four bytes, the pixel block exactly as
// large as the header says.
void RequireBitmapShape(HGLOBAL info, HGLOBAL bits) {
  // The size is checked before the 44 bytes are copied, so the copy never runs past a smaller
  // block.
  Require(GlobalSize(info) == kBitmapHeaderBlockSize, "the header block is 44 bytes");
  const std::string header = BlockBytes(info, kBitmapHeaderBlockSize);
  // Widening to 64 bits keeps stride x height from wrapping in the checks below.
  const uint64_t width = DwordAt(header, 4);
  const uint64_t height = DwordAt(header, 8);
  const uint64_t stride = RowStride(width);
  Require(DwordAt(header, 0) == kBitmapHeaderSize, "biSize is 40");
  Require(width >= 1 && height >= 1, "the bitmap is not empty");
  Require(WordAt(header, 12) == 1 && WordAt(header, 14) == kBitmapDepth, "one plane, 24 bits");
  Require(DwordAt(header, 16) == 0, "no compression");
  // For a 5 x 3 picture the stride is 16, so both the image size and the pixel block must be 48.
  Require(DwordAt(header, 20) == stride * height, "biSizeImage is stride x height");
  Require(GlobalSize(bits) == stride * height, "the pixel block holds every row");
  // Bytes 24 to 39 are the resolution and colour-count fields of the standard bitmap header, and
  // 40 to 43 are the block's extra four bytes.
  for (size_t at = 24; at < kBitmapHeaderBlockSize; ++at) {
    Require(header[at] == 0, "the header's remaining fields and the bytes after it are zero");
  }
}

bool RecordUntouched(const PictureInfoRecord& record) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
  // The comparison is byte by byte, so padding counts too.
  for (size_t i = 0; i < sizeof record; ++i) {
    if (bytes[i] != kHostFill) return false;
  }
  return true;
}

void RequireRecordShape(const InfoOutcome& outcome) {
  if (outcome.Result != ResultSuccess) {
    Require(RecordUntouched(outcome.Record), "a failed call leaves the record alone");
    return;
  }
  const PictureInfoRecord& record = outcome.Record;
  Require(record.Reserved1 == 0 && record.Reserved2 == 0 && record.Reserved3 == 0 &&
              record.Reserved4 == 0,
          "the reserved fields are zero");
#if UINTPTR_MAX > 0xFFFFFFFFu
  Require(record.Padding == 0, "the padding before the handle is zero");
#endif
  Require(record.BitsPerPixel == kBitmapDepth, "the depth is 24");
  Require(record.hTextInfo == nullptr, "no text-information handle");
  Require(record.Width >= 1 && record.Height >= 1, "the picture is not empty");
}

// offsetOrSize is a byte count for memory input and a file offset for file input.
InfoOutcome CallGetPictureInfo(const char* source, LONG offsetOrSize, UINT kind) {
  InfoOutcome outcome{};
  std::memset(&outcome.Record, kHostFill, sizeof outcome.Record);
  outcome.Result = GetPictureInfo(source, offsetOrSize, kind, &outcome.Record);
  RequireRecordShape(outcome);
  // Success or failure, the call must release every block, lock and file it took.
  RequireNothingHeld();
  return outcome;
}

PictureOutcome CallGetPicture(const char* source, LONG offsetOrSize, UINT kind) {
  HGLOBAL info = kHostHandle;
  HGLOBAL bits = kHostHandle;
  PictureOutcome outcome{GetPicture(source, offsetOrSize, kind, &info, &bits, 0, 0), {}, {}};
  if (outcome.Result != ResultSuccess) {
    Require(info == kHostHandle && bits == kHostHandle, "a failed call leaves the handles alone");
    RequireNothingHeld();
    return outcome;
  }
  // On success, the only live resources may be the two blocks the call returned.
  const PlatformResources held = PlatformLiveResources();
  Require(held.Blocks == 2 && held.Locks == 0 && held.Files == 0,
          "success hands over two unlocked blocks and nothing else");
  RequireBitmapShape(info, bits);
  // The bytes are copied before freeing, so the outcome can be compared after both calls have
  // released everything.
  outcome.Info = BlockBytes(info, kBitmapHeaderBlockSize);
  outcome.Bits = BlockBytes(bits, GlobalSize(bits));
  GlobalFree(info);
  GlobalFree(bits);
  RequireNothingHeld();
  return outcome;
}

const char* AsSource(const Bytes& bytes) { return reinterpret_cast<const char*>(bytes.data()); }

}  // namespace

// Aborting turns a broken property into a crash, which the fuzzer records together with its input;
// the property's text goes to stderr.
void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

void RequireNothingHeld() {
  const PlatformResources live = PlatformLiveResources();
  Require(live.Blocks == 0 && live.Locks == 0 && live.Files == 0,
          "every block, lock and file is released");
}

bool HeaderAccepted(const Bytes& bytes) {
  TPPMFile picture(bytes.data(), bytes.size());
  return picture.ReadHeader();
}

// A rejected header counts as worth trying, so the refusal paths are still exercised. An accepted
// one counts only if its bitmap fits the limit: 8192 x 8191 gives 24,576 x 8,191 = 201,302,016
// bytes, so it is skipped.
bool WorthDecoding(const Bytes& bytes) {
  TPPMFile picture(bytes.data(), bytes.size());
  return !picture.ReadHeader() ||
         RowStride(picture.Width) * picture.Height <= kLargestDecodedBitmap;
}

// Reads up to four leading bytes little-endian, and shorter inputs use what exists: the two bytes
// 01 02 give 513, and an empty input gives 0. The cast makes values from 0x80000000 up negative.
LONG LeadingValue(const BYTE* data, size_t size) {
  DWORD value = 0;
  for (size_t i = size < 4 ? size : 4; i-- > 0;) value = value << 8 | data[i];
  return static_cast<LONG>(value);
}

// Four or fewer bytes leave nothing after the leading value.
Bytes AfterLeadingValue(const BYTE* data, size_t size) {
  return size > 4 ? Bytes(data + 4, data + size) : Bytes();
}

bool InfoOutcome::operator==(const InfoOutcome& other) const {
  // The memcmp covers padding as well, whose bytes are known because CallGetPictureInfo fills the
  // record before the call.
  return Result == other.Result && std::memcmp(&Record, &other.Record, sizeof Record) == 0;
}

bool PictureOutcome::operator==(const PictureOutcome& other) const {
  return Result == other.Result && Info == other.Info && Bits == other.Bits;
}

InfoOutcome InfoFromMemory(const Bytes& bytes, LONG count) {
  const InfoOutcome outcome = CallGetPictureInfo(AsSource(bytes), count, kInputMemory);
  Require(outcome.Result == ResultSuccess || outcome.Result == ResultNotAccepted,
          "memory input gives 0 or 2");
  return outcome;
}

// Unlike memory input, file input may also give 6, as file_input_fuzz expects when fewer than
// 2,048 bytes lie past the offset.
InfoOutcome InfoFromFile(const char* name, LONG offset) {
  const InfoOutcome outcome = CallGetPictureInfo(name, offset, kInputFile);
  Require(outcome.Result == ResultSuccess || outcome.Result == ResultNotAccepted ||
              outcome.Result == ResultFileError,
          "file input gives 0, 2 or 6");
  return outcome;
}

PictureOutcome PictureFromMemory(const Bytes& bytes, LONG count) {
  const PictureOutcome outcome = CallGetPicture(AsSource(bytes), count, kInputMemory);
  Require(outcome.Result == ResultSuccess || outcome.Result == ResultNotAccepted,
          "memory input gives 0 or 2");
  return outcome;
}

// An empty file gives 4 here, as file_input_fuzz expects.
PictureOutcome PictureFromFile(const char* name, LONG offset) {
  const PictureOutcome outcome = CallGetPicture(name, offset, kInputFile);
  Require(outcome.Result == ResultSuccess || outcome.Result == ResultNotAccepted ||
              outcome.Result == ResultNoMemory,
          "a readable file gives 0, 2 or 4");
  return outcome;
}

// Width and height sit at offsets 4 and 8 of the bitmap header that GetPicture returned.
void RequireSameSizes(const InfoOutcome& info, const PictureOutcome& picture) {
  Require(info.Result == picture.Result, "GetPicture accepts exactly when GetPictureInfo does");
  if (info.Result != ResultSuccess) return;
  Require(DwordAt(picture.Info, 4) == info.Record.Width &&
              DwordAt(picture.Info, 8) == info.Record.Height,
          "the record's size is the bitmap's");
}

// The scratch file lives in memory: writing one on disk for every input
// would make the disk's speed the limit. Its /proc name opens like a file's.
const char* WriteScratchFile(const BYTE* data, size_t size) {
  // Being static, the file is created once per process; every later call rewrites that same file,
  // so the returned name stays valid.
  static const int fd = memfd_create("brindle-fuzz", 0);
  static const std::string name = "/proc/self/fd/" + std::to_string(fd);
  Require(fd >= 0, "a scratch file can be made");
  // Truncating first keeps a shorter input from leaving bytes of the previous one behind.
  Require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
          "the input is written whole");
  return name.c_str();
}

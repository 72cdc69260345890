// Stand-in for the Windows functions the plug-in calls, on systems that are
// not Windows. It keeps to what the plug-in relies on: movable blocks named
// by handles, file handles below 0x10000, the failure values of the real
// functions. The tests' copy also counts live resources, injects faults and
// fills fresh blocks; the copy that ships does none of that.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform_testing.h"

namespace {

// The calls the tests' stand-in can make fail: the KERNEL32 list's column
// Fails.
enum class Failable {
#define BRINDLE_FAILABLE(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Fails(Function, )
  BRINDLE_KERNEL32(BRINDLE_FAILABLE)
#undef BRINDLE_FAILABLE
};

// What the tests' stand-in counts while it is held.
enum class Held { Block, Lock, File };

}  // namespace

// ---- the tests' aids: fault injection, resource counts, fresh-block fill ----

// Only the tests' copy of the stand-in (CMakeLists.txt) has them.
#ifdef BRINDLE_STAND_IN_TESTING

namespace {

std::atomic<long> live[3];  // by Held

void Count(Held what, long change) { live[static_cast<int>(what)] += change; }

constexpr const char* kFailableNames[] = {
#define BRINDLE_FAILABLE_NAME(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IF_##Fails(#Function, )
    BRINDLE_KERNEL32(BRINDLE_FAILABLE_NAME)
#undef BRINDLE_FAILABLE_NAME
};

std::atomic<unsigned long> failableCalls{0};
std::atomic<unsigned long> failAt{0};
std::atomic<const char*> failedCall{nullptr};

bool InjectedFailure(Failable call) {
  const unsigned long n = ++failableCalls;
  if (n != failAt.load()) return false;
  failedCall = kFailableNames[static_cast<int>(call)];
  return true;
}

// What a block placed without GMEM_ZEROINIT holds, repeated from its first
// byte, as a debugging heap fills fresh memory: then no byte that the
// plug-in reads without having written it (or hands over unwritten) can
// pass for the zero that fresh memory would give. It has no zero byte, and
// from any of its bytes but the line feed it reads as the last line of a
// header, a maximum of at most twelve digits (the longest line the header
// reader takes there) and its line end: "P6\n3 2\n" followed by it is a
// header, followed by zeros it is not. So a judge of a block's unread tail
// gives another verdict than a judge of the bytes read alone.
constexpr char kFreshBlockFill[] = "999999999999\n";
constexpr size_t kFreshBlockFillSize = sizeof kFreshBlockFill - 1;

// The fill in bytes, copied from its own start in doubling spans, so a
// large block costs about one memset.
void FillFresh(unsigned char* bytes, size_t size) {
  size_t filled = std::min(size, kFreshBlockFillSize);
  std::memcpy(bytes, kFreshBlockFill, filled);
  while (filled < size) {
    const size_t span = std::min(filled, size - filled);
    std::memcpy(bytes + filled, bytes, span);
    filled += span;
  }
}

}  // namespace

PLATFORM_API PlatformResources PlatformLiveResources(void) {
  return {live[static_cast<int>(Held::Block)].load(), live[static_cast<int>(Held::Lock)].load(),
          live[static_cast<int>(Held::File)].load()};
}

PLATFORM_API void PlatformFailCall(unsigned long n) {
  failAt = n;
  failableCalls = 0;
  failedCall = nullptr;
}

PLATFORM_API unsigned long PlatformFailableCalls(void) { return failableCalls.load(); }

PLATFORM_API const char* PlatformFailedCall(void) { return failedCall.load(); }

#else

namespace {

// What ships places blocks as Windows does, fails only as the system does
// and counts nothing.
void Count(Held, long) {}
bool InjectedFailure(Failable) { return false; }
void FillFresh(unsigned char*, size_t) {}

}  // namespace

#endif  // BRINDLE_STAND_IN_TESTING

namespace {

// The largest block a 32-bit Windows process can place: the stand-in
// refuses larger ones, so that every build gives the 32-bit module's answers.
constexpr SIZE_T kLargestBlock = 0x7FFFFFFF;

// ---- global memory ----

constexpr uint32_t kBlockMagic = 0x4B4C4247;  // "GBLK"

// A block's bytes follow its header; the header's alignment keeps them aligned.
struct alignas(16) Block {
  uint32_t Magic;
  SIZE_T Size;
  std::atomic<long> Locks;

  unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

Block* BlockOf(HGLOBAL handle) {
  Block* block = static_cast<Block*>(handle);
  return block != nullptr && block->Magic == kBlockMagic ? block : nullptr;
}

// ---- files ----

// The file functions of Windows, ANSI and wide, take names of at most
// MAX_PATH (260) characters with the terminating zero in a process that is
// not long-path aware, which a host need not be.
constexpr size_t kLongestName = 259;

// An open file: its descriptor, which file it is and what its opener let
// others do with it.
struct FileSlot {
  int DescriptorPlusOne;  // 0 marks a free slot, so the table starts free
  dev_t Device;
  ino_t Inode;
  DWORD Share;
};

std::mutex fileTableLock;
FileSlot fileTable[kPlatformFileSlots];

// A free slot for a new handle on file, or -1 when the table is full or the
// handle would break another's sharing. Every handle of the stand-in reads,
// so two handles of one file get along only when both share reading, as on
// Windows; handles that other processes hold are not seen. Call with
// fileTableLock held.
int SlotFor(const struct stat& file, DWORD share) {
  int free = -1;
  for (int slot = 0; slot < kPlatformFileSlots; ++slot) {
    const FileSlot& other = fileTable[slot];
    if (other.DescriptorPlusOne == 0) {
      if (free < 0) free = slot;
    } else if (other.Device == file.st_dev && other.Inode == file.st_ino &&
               !(other.Share & share & FILE_SHARE_READ)) {
      return -1;
    }
  }
  return free;
}

HANDLE HandleOfSlot(int slot) {
  return reinterpret_cast<HANDLE>((static_cast<uintptr_t>(slot) + 1) * kPlatformHandleStep);
}

// Windows ignores a handle's two low bits, which are the program's to tag
// it with; the values below the first handle name no file.
int SlotOfHandle(HANDLE handle) {
  const uintptr_t slot = reinterpret_cast<uintptr_t>(handle) / kPlatformHandleStep - 1;
  return slot < kPlatformFileSlots ? static_cast<int>(slot) : -1;
}

int DescriptorOf(HANDLE handle) {
  const int slot = SlotOfHandle(handle);
  if (slot < 0) return -1;
  std::lock_guard<std::mutex> guard(fileTableLock);
  return fileTable[slot].DescriptorPlusOne - 1;
}

}  // namespace

PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (InjectedFailure(Failable::GlobalAlloc) || bytes > kLargestBlock) return nullptr;
  // A zero-filled block comes zeroed from the allocator, which takes large
  // ones from fresh pages that are zero already, as Windows does.
  void* memory = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, sizeof(Block) + bytes)
                                              : std::malloc(sizeof(Block) + bytes);
  if (memory == nullptr) return nullptr;
  Block* block = new (memory) Block{kBlockMagic, bytes, {0}};
  if ((flags & GMEM_ZEROINIT) == 0) FillFresh(block->Bytes(), bytes);
  Count(Held::Block, +1);
  return block;
}

PLATFORM_API LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  if (InjectedFailure(Failable::GlobalLock)) return nullptr;
  Block* block = BlockOf(handle);
  // A zero-byte movable block is a discarded one: it has no address.
  if (block == nullptr || block->Size == 0) return nullptr;
  ++block->Locks;
  Count(Held::Lock, +1);
  return block->Bytes();
}

PLATFORM_API BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  Block* block = BlockOf(handle);
  if (block == nullptr || block->Locks == 0) return FALSE;
  Count(Held::Lock, -1);
  return --block->Locks != 0;
}

PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  Block* block = BlockOf(handle);
  if (block == nullptr) return handle;
  block->Magic = 0;
  block->~Block();
  std::free(block);
  Count(Held::Block, -1);
  return nullptr;
}

PLATFORM_API SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  Block* block = BlockOf(handle);
  return block != nullptr ? block->Size : 0;
}

namespace {

// A wide name in UTF-8, as this system names files; false for one with
// more characters than the file functions take, or with half a surrogate
// pair, which UTF-8 cannot hold.
bool Utf8Name(LPCWSTR name, std::string& utf8) {
  size_t units = 0;
  while (name[units] != 0) ++units;
  if (units > kLongestName) return false;
  constexpr size_t kMostBytesPerUnit = 3;  // a pair of units takes 4
  utf8.resize(units * kMostBytesPerUnit);
  const iconv_t convert =
      iconv_open("UTF-8", __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE");
  if (convert == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(name));
  size_t inBytes = units * sizeof(WCHAR);
  char* out = utf8.data();
  size_t outBytes = utf8.size();
  const bool converted = iconv(convert, &in, &inBytes, &out, &outBytes) != static_cast<size_t>(-1);
  iconv_close(convert);
  utf8.resize(utf8.size() - outBytes);
  return converted;
}

// What CreateFileA and CreateFileW share once the name is this system's.
HANDLE OpenForReading(const char* name, DWORD access, DWORD share, DWORD creation) {
  if (access != GENERIC_READ || creation != OPEN_EXISTING) return INVALID_HANDLE_VALUE;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // Windows opens no directory here
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  std::lock_guard<std::mutex> guard(fileTableLock);
  const int slot = SlotFor(info, share);
  if (slot < 0) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  fileTable[slot] = {fd + 1, info.st_dev, info.st_ino, share};
  Count(Held::File, +1);
  return HandleOfSlot(slot);
}

}  // namespace

PLATFORM_API HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPVOID /*security*/,
                                       DWORD creation, DWORD /*attributes*/,
                                       HANDLE /*templateFile*/) {
  if (InjectedFailure(Failable::CreateFileA)) return INVALID_HANDLE_VALUE;
  if (name == nullptr || std::strlen(name) > kLongestName) return INVALID_HANDLE_VALUE;
  return OpenForReading(name, access, share, creation);
}

PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPVOID /*security*/,
                                       DWORD creation, DWORD /*attributes*/,
                                       HANDLE /*templateFile*/) {
  if (InjectedFailure(Failable::CreateFileW)) return INVALID_HANDLE_VALUE;
  std::string utf8;
  if (name == nullptr || !Utf8Name(name, utf8)) return INVALID_HANDLE_VALUE;
  return OpenForReading(utf8.c_str(), access, share, creation);
}

PLATFORM_API DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  if (InjectedFailure(Failable::GetFileSize)) return INVALID_FILE_SIZE;
  struct stat info;
  const int fd = DescriptorOf(file);
  if (fd < 0 || fstat(fd, &info) != 0) return INVALID_FILE_SIZE;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  return static_cast<DWORD>(size);
}

PLATFORM_API DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh,
                                         DWORD method) {
  if (InjectedFailure(Failable::SetFilePointer)) return INVALID_SET_FILE_POINTER;  // position stays
  const int fd = DescriptorOf(file);
  if (fd < 0 || method > FILE_END) return INVALID_SET_FILE_POINTER;
  int64_t move = distance;
  if (distanceHigh != nullptr) {
    move = static_cast<int64_t>((static_cast<uint64_t>(*distanceHigh) << 32) |
                                static_cast<DWORD>(distance));
  }
  const off_t base =
      method == FILE_BEGIN ? 0 : lseek(fd, 0, method == FILE_CURRENT ? SEEK_CUR : SEEK_END);
  if (base < 0 || base + move < 0) return INVALID_SET_FILE_POINTER;  // position stays
  const off_t position = lseek(fd, base + move, SEEK_SET);
  if (position < 0) return INVALID_SET_FILE_POINTER;
  if (distanceHigh != nullptr)
    *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  return static_cast<DWORD>(position);
}

PLATFORM_API BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                                  LPVOID /*overlapped*/) {
  if (read != nullptr) *read = 0;
  if (InjectedFailure(Failable::ReadFile)) return FALSE;
  const int fd = DescriptorOf(file);
  if (fd < 0) return FALSE;
  DWORD total = 0;
  while (total < toRead) {
    const ssize_t n = ::read(fd, static_cast<unsigned char*>(buffer) + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FALSE;
    if (n == 0) break;  // end of file is no error
    total += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = total;
  return TRUE;
}

PLATFORM_API BOOL WINAPI CloseHandle(HANDLE object) {
  const int slot = SlotOfHandle(object);
  if (slot < 0) return FALSE;
  std::lock_guard<std::mutex> guard(fileTableLock);
  if (fileTable[slot].DescriptorPlusOne == 0) return FALSE;
  close(fileTable[slot].DescriptorPlusOne - 1);
  fileTable[slot].DescriptorPlusOne = 0;
  Count(Held::File, -1);
  return TRUE;
}

PLATFORM_API LPSTR WINAPI lstrcpyA(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  return std::strcpy(destination, source);
}

PLATFORM_API int WINAPI lstrlenA(LPCSTR text) {
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

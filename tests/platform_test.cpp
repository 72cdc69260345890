// The stand-in platform: the behaviour of the Windows functions that the
// plug-in relies on, and the test hooks themselves.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "support.h"

namespace {

constexpr rlim_t kSpareDescriptors = 64;

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

using PlatformMemory = ReleasesEverything;

TEST_F(PlatformMemory, ZeroByteMovableBlockLocksToNoAddress) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

// Also where the block reuses memory just freed with other bytes in it.
TEST_F(PlatformMemory, ZeroInitFillsWithZeros) {
  constexpr SIZE_T kSize = 100;
  const HGLOBAL used = GlobalAlloc(GMEM_MOVEABLE, kSize);
  std::memset(GlobalLock(used), 0xA5, kSize);
  GlobalUnlock(used);
  GlobalFree(used);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kSize);
  EXPECT_EQ(BlockBytes(block), std::string(kSize, '\0'));
  GlobalFree(block);
}

// A fresh block holds no zero that the plug-in could take for one it wrote,
// also where it reuses memory that a zero-filled block just freed.
TEST_F(PlatformMemory, BlockWithoutZeroInitHoldsNoZeroByte) {
  for (SIZE_T size : {SIZE_T{1}, SIZE_T{44}, SIZE_T{2048}, SIZE_T{1} << 20}) {
    GlobalFree(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    EXPECT_EQ(BlockBytes(block).find('\0'), std::string::npos) << size << " bytes";
    GlobalFree(block);
  }
}

TEST_F(PlatformMemory, CountsLiveBlocksAndLocks) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(GlobalLock(block), nullptr);
  EXPECT_EQ(PlatformLiveResources(), (PlatformResources{1, 1, 0}));
  EXPECT_FALSE(GlobalUnlock(block));  // no lock is left
  EXPECT_EQ(GlobalFree(block), nullptr);
}

// Windows documents these calls for a block's handle alone, and the
// stand-in takes nothing else: its locked address handed back gets no size,
// no address and frees nothing, so a plug-in that mixed the two would fail
// its tests under the stand-in.
TEST_F(PlatformMemory, RefusesABlocksAddressForItsHandle) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
  const HGLOBAL address = GlobalLock(block);
  EXPECT_EQ(GlobalSize(address), 0u);
  EXPECT_EQ(GlobalLock(address), nullptr);
  EXPECT_FALSE(GlobalUnlock(address));
  EXPECT_EQ(GlobalFree(address), address);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

// Over a 2 GiB block the sanitizers' allocators take seconds
// (AddressSanitizer) to a minute (ThreadSanitizer, which zero-fills it);
// the plain build checks the bound.
// GCC says so by macros, clang by __has_feature.
#if defined(__has_feature)
#define BRINDLE_HAS_FEATURE(feature) __has_feature(feature)
#else
#define BRINDLE_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    BRINDLE_HAS_FEATURE(address_sanitizer) || BRINDLE_HAS_FEATURE(thread_sanitizer)
constexpr bool kSanitizedAllocator = true;
#else
constexpr bool kSanitizedAllocator = false;
#endif

// Zero-filled, the largest block takes no memory until it is touched.
TEST_F(PlatformMemory, PlacesBlocksUpToTheLargestA32BitProcessCouldHold) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T{0x80000000}), nullptr);
  if (kSanitizedAllocator) GTEST_SKIP() << "a 2 GiB block takes too long here";
  const HGLOBAL largest = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T{0x7FFFFFFF});
  EXPECT_NE(largest, nullptr);
  GlobalFree(largest);
}

// The bytes of address space this process has mapped.
rlim_t MappedBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
  if (statm != nullptr) std::fclose(statm);
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A block the system has no memory for is none, as on Windows, and nothing
// is counted; the process may map only a little more than it has.
TEST_F(PlatformMemory, NoBlockWhereTheSystemHasNoMemoryForIt) {
  if (kSanitizedAllocator) GTEST_SKIP() << "the sanitizers' allocators map reserves of their own";
  constexpr rlim_t kSpareAddressSpace = rlim_t{64} << 20;
  constexpr SIZE_T kMoreThanTheSpare = SIZE_T{1} << 30;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  const rlimit tight = {MappedBytes() + kSpareAddressSpace, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, kMoreThanTheSpare);
  const HGLOBAL zeroed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMoreThanTheSpare);
  setrlimit(RLIMIT_AS, &before);
  EXPECT_EQ(fresh, nullptr);
  EXPECT_EQ(zeroed, nullptr);
}

size_t OpenDescriptors() {
  size_t count = 0;
  DIR* directory = opendir("/proc/self/fd");
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

using PlatformFiles = ReleasesEverything;

TEST_F(PlatformFiles, HandlesStayBelow0x10000) {
  const TempFile file("abc");
  const HANDLE handle = OpenForReading(file.Path());
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_LE(reinterpret_cast<UINT_PTR>(handle), kLargestProbeHandle);
  EXPECT_NE(handle, nullptr);
  CloseHandle(handle);
}

// Values below the first handle, past the table's last and of no handle
// at all name no file while the first handle is open: they read nothing and
// close nothing. (Windows takes INVALID_HANDLE_VALUE for the process itself,
// whose close does nothing and succeeds; no close of it is asked here.)
TEST_F(PlatformFiles, HandleValuesOutsideTheTableNameNoFile) {
  const TempFile file("abc");
  const HANDLE first = OpenForReading(file.Path());
  ASSERT_EQ(reinterpret_cast<uintptr_t>(first), kPlatformHandleStep);
  const uintptr_t pastTheTable = (kPlatformFileSlots + 1) * kPlatformHandleStep;
  for (const uintptr_t value : {uintptr_t{0}, uintptr_t{1}, kPlatformHandleStep - 1, pastTheTable,
                                reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE)}) {
    char byte = 0;
    DWORD read = 99;
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    EXPECT_FALSE(ReadFile(handle, &byte, 1, &read, nullptr)) << value;
    EXPECT_EQ(read, 0u) << value;
    if (handle != INVALID_HANDLE_VALUE) {
      EXPECT_FALSE(CloseHandle(handle)) << value;
    }
  }
  CloseHandle(first);
}

// A directory or a missing file opens nothing, and no descriptor is held
// afterwards: on this system a directory does open, to be refused.
TEST_F(PlatformFiles, RefusedOpensHoldNoDescriptor) {
  const size_t descriptors = OpenDescriptors();
  EXPECT_EQ(OpenForReading(::testing::TempDir().c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenForReading("/nonexistent/file"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// A handle holds its descriptor until it is closed, and is closed once: a
// second close would close whatever file had taken the descriptor since.
TEST_F(PlatformFiles, CloseReleasesTheDescriptorOnce) {
  const TempFile file("abc");
  const size_t descriptors = OpenDescriptors();
  const HANDLE handle = OpenForReading(file.Path());
  EXPECT_EQ(OpenDescriptors(), descriptors + 1);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_FALSE(CloseHandle(handle));
}

// Sharing is one file's own: a file held unshared leaves the others free.
TEST_F(PlatformFiles, UnsharedHandleKeepsOutItsOwnFileAlone) {
  const TempFile held("a");
  const TempFile neighbour("b");
  const HANDLE unshared =
      CreateFileA(held.Path(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenForReading(held.Path()), INVALID_HANDLE_VALUE);
  const HANDLE other = OpenForReading(neighbour.Path());
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
  CloseHandle(unshared);
}

TEST_F(PlatformFiles, NegativeDistanceFailsAndLeavesPosition) {
  const TempFile file("abcdef");
  const HANDLE handle = OpenForReading(file.Path());
  EXPECT_EQ(SetFilePointer(handle, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(handle, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  char byte = 0;
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(handle, &byte, 1, &read, nullptr));
  EXPECT_EQ(byte, 'c');
  CloseHandle(handle);
}

TEST_F(PlatformFiles, ReadAtEndSucceedsWithNoBytes) {
  const TempFile file("ab");
  const HANDLE handle = OpenForReading(file.Path());
  char bytes[8];
  DWORD read = 99;
  EXPECT_TRUE(ReadFile(handle, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(read, 2u);
  EXPECT_TRUE(ReadFile(handle, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetFileSize(handle, nullptr), 2u);
  CloseHandle(handle);
}

TEST_F(PlatformFiles, FileSizeFillsBothHalves) {
  const TempFile small("abc");
  const TempFile large("");
  ASSERT_EQ(truncate(large.Path(), 0x100000005), 0);  // sparse: takes no disk
  for (const auto& [path, low, high] :
       {std::tuple<const char*, DWORD, DWORD>{small.Path(), 3, 0}, {large.Path(), 5, 1}}) {
    const HANDLE handle = OpenForReading(path);
    DWORD sizeHigh = 99;
    EXPECT_EQ(GetFileSize(handle, &sizeHigh), low) << path;
    EXPECT_EQ(sizeHigh, high) << path;
    CloseHandle(handle);
  }
}

TEST_F(PlatformFiles, FullHandleTableRefusesWithoutLeaking) {
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  const rlimit raised = {before.rlim_max, before.rlim_max};
  setrlimit(RLIMIT_NOFILE, &raised);
  struct Restore {
    const rlimit& Limit;
    ~Restore() { setrlimit(RLIMIT_NOFILE, &Limit); }
  } restore{before};
  if (raised.rlim_cur < kPlatformFileSlots + kSpareDescriptors) {
    GTEST_SKIP() << "this process may not open " << kPlatformFileSlots << " files";
  }
  const TempFile file("abc");
  std::vector<HANDLE> handles;
  for (int i = 0; i < kPlatformFileSlots; ++i) handles.push_back(OpenForReading(file.Path()));
  EXPECT_EQ(std::count(handles.begin(), handles.end(), INVALID_HANDLE_VALUE), 0);
  const size_t descriptors = OpenDescriptors();
  EXPECT_EQ(OpenForReading(file.Path()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  for (HANDLE handle : handles) CloseHandle(handle);
  const HANDLE again = OpenForReading(file.Path());
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

// A null text fails rather than crashes, as on Windows, which catches the
// access fault: lstrcpyA gives null and writes nothing, lstrlenA gives 0.
// 64-bit Wine does the same; 32-bit Wine's catch does not work under
// emulation here, so tests/wine/kernel_calls.cpp leaves null texts out.
TEST(PlatformStrings, NullTextIsAFailure) {
  char buffer[4] = "xyz";
  EXPECT_EQ(lstrcpyA(nullptr, "abc"), nullptr);
  EXPECT_EQ(lstrcpyA(buffer, nullptr), nullptr);
  EXPECT_STREQ(buffer, "xyz");
  EXPECT_EQ(lstrlenA(nullptr), 0);
}

using PlatformFaults = ReleasesEverything;

TEST_F(PlatformFaults, FailsExactlyTheNthFailableCall) {
  PlatformFailCall(2);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_STREQ(PlatformFailedCall(), "GlobalLock");
  EXPECT_NE(GlobalLock(block), nullptr);
  EXPECT_EQ(PlatformFailableCalls(), 3u);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace

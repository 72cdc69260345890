// The KERNEL32 functions the plug-in calls, as it relies on them. One
// source, built twice: natively against our stand-in platform and as a
// Win32 program against Wine's KERNEL32. Both runs must pass, so a way in
// which the stand-in differs from a real Windows API implementation on these
// calls fails one of them. Prints one line per group (check_table.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "brindle.h"
#include "check_table.h"
#include "scratch_folder.h"
#include "wide_text.h"

namespace {

// 2 GiB, one more than the largest signed 32-bit value; RefusedBlocks asks for a movable block of
// this size and judges the answer by the build's word size.
constexpr SIZE_T kBeyondA32BitProcess = 0x80000000;
constexpr char kContents[] = "0123456789";
// sizeof counts the terminating null, so this is 10, the count GetFileSize and ReadFile must
// report for the scratch file.
constexpr DWORD kContentsSize = sizeof kContents - 1;

// A scratch folder holding one small file.
class Scratch {
 public:
  // Folder_ is declared before File_, so the folder exists before File_ is written into it; File_
  // holds the written file's path, whose contents ReadingAFile expects to be exactly kContents.
  Scratch() : Folder_("brindle_kernel_calls"), File_(Folder_.Write("file.bin", kContents)) {}
  const std::string& Folder() const { return Folder_.Path(); }
  const std::string& File() const { return File_; }

 private:
  const ScratchFolder Folder_;
  const std::string File_;
};

// The share mode is passed through unchanged so SharingModes can try each combination;
// OPEN_EXISTING makes the open fail rather than create a file.
HANDLE OpenForReading(const std::string& path, DWORD share) {
  return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

HANDLE OpenForReading(const WCHAR* path, DWORD share) {
  return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// One lock, then one unlock: GlobalUnlock gives FALSE once the lock count reaches zero, which is
// why that unlock is checked with a negation. GlobalFree gives null on success.
void ZeroFilledMovableBlock() {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  if (!Check(block != nullptr, "GlobalAlloc failed")) return;
  CheckEqual(GlobalSize(block), SIZE_T{100}, "GlobalSize");
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (Check(bytes != nullptr, "GlobalLock failed")) {
    // Every one of the 100 bytes must read as zero, from GMEM_ZEROINIT alone.
    Check(std::all_of(bytes, bytes + 100, [](BYTE b) { return b == 0; }), "not zero-filled");
  }
  Check(!GlobalUnlock(block), "GlobalUnlock of the only lock gave TRUE");
  Check(GlobalFree(block) == nullptr, "GlobalFree did not give null");
}

// The count traced: unlocking at 0 gives FALSE; two locks raise it to 2 and must give one address;
// the first unlock leaves 1 and gives TRUE; the second leaves 0 and gives FALSE.
void LockCount() {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  if (!Check(block != nullptr, "GlobalAlloc failed")) return;
  Check(!GlobalUnlock(block), "GlobalUnlock of an unlocked block gave TRUE");
  void* first = GlobalLock(block);
  Check(first != nullptr && GlobalLock(block) == first, "two locks give one address");
  Check(GlobalUnlock(block) == TRUE, "GlobalUnlock with a lock left gave FALSE");
  Check(!GlobalUnlock(block), "GlobalUnlock of the last lock gave TRUE");
  Check(GlobalFree(block) == nullptr, "GlobalFree did not give null");
}

// A movable block of no bytes is a discarded one: there but with no address.
void ZeroByteMovableBlock() {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
  if (!Check(block != nullptr, "GlobalAlloc of 0 bytes gave null")) return;
  // The block exists as a handle, but locking it must give no address and its size must read 0.
  Check(GlobalLock(block) == nullptr, "GlobalLock gave an address");
  CheckEqual(GlobalSize(block), SIZE_T{0}, "GlobalSize");
  Check(!GlobalUnlock(block), "GlobalUnlock gave TRUE");
  Check(GlobalFree(block) == nullptr, "GlobalFree did not give null");
}

// A 32-bit process cannot place a block of 2 GiB; a 64-bit one on Windows
// can, which is why the 64-bit module refuses such a block itself. The
// stand-in refuses it in every build.
void RefusedBlocks() {
  const HGLOBAL large = GlobalAlloc(GMEM_MOVEABLE, kBeyondA32BitProcess);
  // Freed before the check so a 64-bit run does not keep 2 GiB for the remaining groups.
  if (large != nullptr) GlobalFree(large);
#if defined(_WIN64)
  Check(large != nullptr, "2 GiB block refused in a 64-bit process");
#else
  Check(large == nullptr, "2 GiB block placed");
#endif
  // A null handle must be refused: GlobalLock gives no address and GlobalFree gives null back.
  Check(GlobalLock(nullptr) == nullptr, "GlobalLock(null) gave an address");
  Check(GlobalFree(nullptr) == nullptr, "GlobalFree(null) did not give null");
}

void ReadingAFile() {
  const Scratch scratch;
  const HANDLE file = OpenForReading(scratch.File(), FILE_SHARE_READ);
  if (!Check(file != INVALID_HANDLE_VALUE, "CreateFileA failed")) return;
  // The handle must not exceed kLargestProbeHandle and must have its two low bits clear, the bits
  // TaggedHandle sets.
  Check(reinterpret_cast<UINT_PTR>(file) <= kLargestProbeHandle, "handle above 0xFFFF");
  Check(reinterpret_cast<UINT_PTR>(file) % 4 == 0, "a handle with its two low bits set");
  // Starting at 99 catches a GetFileSize that leaves the high half unwritten; read starts at 99
  // for the same reason.
  DWORD high = 99;
  CheckEqual(GetFileSize(file, &high), kContentsSize, "GetFileSize");
  CheckEqual(high, 0u, "GetFileSize, high half");
  // Zeroed and larger than the file, so after the ten-byte read it still ends in a null and strcmp
  // can compare it with kContents.
  char bytes[32] = {};
  DWORD read = 99;
  Check(ReadFile(file, bytes, sizeof bytes, &read, nullptr), "ReadFile failed");
  CheckEqual(read, kContentsSize, "bytes read");
  Check(std::strcmp(bytes, kContents) == 0, "bytes differ");
  read = 99;
  // At the end of the file ReadFile must succeed and report zero bytes rather than fail.
  Check(ReadFile(file, bytes, sizeof bytes, &read, nullptr), "ReadFile at the end failed");
  CheckEqual(read, 0u, "bytes read at the end");
  CloseHandle(file);
}

// A handle's two low bits are the program's to tag it with: the system
// ignores them.
void TaggedHandle() {
  const Scratch scratch;
  const HANDLE file = OpenForReading(scratch.File(), FILE_SHARE_READ);
  if (!Check(file != INVALID_HANDLE_VALUE, "CreateFileA failed")) return;
  // Both low bits set: a handle of 0x40, for example, becomes 0x43, and it must still reach the
  // same file.
  const HANDLE tagged = reinterpret_cast<HANDLE>(reinterpret_cast<UINT_PTR>(file) | 3);
  char byte = 0;
  DWORD read = 0;
  Check(ReadFile(tagged, &byte, 1, &read, nullptr) && read == 1 && byte == kContents[0],
        "ReadFile through the tagged handle");
  Check(CloseHandle(tagged), "CloseHandle of the tagged handle failed");
  // Closing through the tagged value closes the underlying handle, so reading through the untagged
  // one afterwards must fail.
  Check(!ReadFile(file, &byte, 1, &read, nullptr), "ReadFile after the tagged handle closed");
}

void MovingInAFile() {
  const Scratch scratch;
  const HANDLE file = OpenForReading(scratch.File(), FILE_SHARE_READ);
  if (!Check(file != INVALID_HANDLE_VALUE, "CreateFileA failed")) return;
  // The position traced: FILE_BEGIN 4 gives 4; FILE_BEGIN -1 fails and leaves 4; FILE_CURRENT -5
  // would reach -1 and fails; FILE_END -2 gives 8; an unknown method fails and leaves 8.
  CheckEqual(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u, "FILE_BEGIN 4");
  CheckEqual(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER,
             "FILE_BEGIN -1");
  CheckEqual(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 4u, "position after FILE_BEGIN -1");
  CheckEqual(SetFilePointer(file, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER,
             "FILE_CURRENT -5");
  CheckEqual(SetFilePointer(file, -2, nullptr, FILE_END), kContentsSize - 2, "FILE_END -2");
  CheckEqual(SetFilePointer(file, 0, nullptr, FILE_END + 1), INVALID_SET_FILE_POINTER,
             "a method past FILE_END");
  CheckEqual(SetFilePointer(file, 0, nullptr, FILE_CURRENT), kContentsSize - 2,
             "position after a method past FILE_END");
  // Moving past the end is allowed, and a read there succeeds with zero bytes.
  CheckEqual(SetFilePointer(file, 5000, nullptr, FILE_BEGIN), 5000u, "past the end");
  char byte = 0;
  DWORD read = 99;
  Check(ReadFile(file, &byte, 1, &read, nullptr), "ReadFile past the end failed");
  CheckEqual(read, 0u, "bytes read past the end");
  // A position past 4 GiB, set and read back in two halves.
  LONG high = 1;
  // High 1 and low 5 set the position to 1 × 2^32 + 5; reading it back with FILE_CURRENT gives 5
  // as the result and 1 in high.
  CheckEqual(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u, "FILE_BEGIN 4 GiB + 5");
  high = 0;
  CheckEqual(SetFilePointer(file, 0, &high, FILE_CURRENT), 5u, "position past 4 GiB, low half");
  CheckEqual(high, LONG{1}, "position past 4 GiB, high half");
  CloseHandle(file);
}

void OpeningWhatIsNoFile() {
  const Scratch scratch;
  Check(OpenForReading(scratch.Folder(), FILE_SHARE_READ) == INVALID_HANDLE_VALUE,
        "a directory opened");
  Check(OpenForReading(scratch.Folder() + "/missing", FILE_SHARE_READ) == INVALID_HANDLE_VALUE,
        "a missing file opened");
  Check(OpenForReading(scratch.File() + "/below", FILE_SHARE_READ) == INVALID_HANDLE_VALUE,
        "a path through a file opened");
  Check(OpenForReading("", FILE_SHARE_READ) == INVALID_HANDLE_VALUE, "an empty name opened");
  const WCHAR noName[] = {0};
  Check(OpenForReading(noName, FILE_SHARE_READ) == INVALID_HANDLE_VALUE,
        "an empty wide name opened");
  Check(CreateFileA(nullptr, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr) ==
            INVALID_HANDLE_VALUE,
        "no name opened");
  Check(OpenForReading(static_cast<const WCHAR*>(nullptr), FILE_SHARE_READ) == INVALID_HANDLE_VALUE,
        "no wide name opened");
  char byte = 0;
  // Starting at 99 shows that a failed ReadFile still sets the count to zero.
  DWORD read = 99;
  Check(!ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &read, nullptr), "ReadFile of no file");
  CheckEqual(read, 0u, "bytes read from no file");
  CheckEqual(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE,
             "GetFileSize of no file");
}

// Readers that all share reading get along; one that shares nothing keeps
// every other out, and is kept out while another holds the file.
void SharingModes() {
  const Scratch scratch;
  const struct {
    const char* Label;
    DWORD First;
    DWORD Second;
    bool SecondOpens;
  } cases[] = {
      {"read-sharing twice", FILE_SHARE_READ, FILE_SHARE_READ, true},
      {"read and write sharing, then read", FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_SHARE_READ,
       true},
      {"no sharing, then read-sharing", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"read-sharing, then no sharing", FILE_SHARE_READ, 0, false},
      {"write sharing alone, then read-sharing", FILE_SHARE_WRITE, FILE_SHARE_READ, false},
      {"write sharing alone, then read and write sharing", FILE_SHARE_WRITE,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false},
  };
  // The first handle stays open during the second open. The second succeeds only when the first
  // shares reading, since the second reads, and the second shares reading too, since the first
  // already reads; so FILE_SHARE_WRITE alone on either side refuses the second.
  for (const auto& c : cases) {
    const HANDLE first = OpenForReading(scratch.File(), c.First);
    if (!Check(first != INVALID_HANDLE_VALUE, std::string(c.Label) + ": first open failed")) {
      continue;
    }
    const HANDLE second = OpenForReading(scratch.File(), c.Second);
    Check((second != INVALID_HANDLE_VALUE) == c.SecondOpens,
          std::string(c.Label) + (c.SecondOpens ? ": second open failed" : ": second opened"));
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    CloseHandle(first);
  }
  // Every case closed its handles, so a reader that shares nothing must now open; a handle left
  // open would make this fail.
  const HANDLE alone = OpenForReading(scratch.File(), 0);
  Check(alone != INVALID_HANDLE_VALUE, "no sharing once the others are closed: open failed");
  CloseHandle(alone);
}

// Whether these are Wine's KERNEL32 functions, which differ from Windows'
// where a test says so.
bool UnderWine() {
#ifdef _WIN32
  // Wine's ntdll exports wine_get_version; where the export is absent the lookup gives null and
  // this gives false.
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Both forms take names of at most MAX_PATH - 1 characters on Windows in a
// process that is not long-path aware, as the stand-in does; Wine's ANSI
// form takes one more and its wide form any length.
void LongNames() {
  // 259 is MAX_PATH - 1, the longest name the rule above allows; 300 lies well beyond MAX_PATH.
  constexpr size_t kLongestName = 259;
  constexpr size_t kFarLonger = 300;
  const Scratch scratch;
  // Two 80-character folders make the folder part long enough that the final name can pad the
  // whole path to each tested length.
  const std::string folder =
      scratch.Folder() + "/" + std::string(80, 'd') + "/" + std::string(80, 'e');
  const bool wine = UnderWine();
  const struct {
    size_t Length;
    bool AnsiOpens;
    bool WideOpens;
  } cases[] = {
      {kLongestName, true, true}, {kLongestName + 1, wine, wine}, {kFarLonger, false, wine}};
  for (const auto& c : cases) {
    // The last component fills the rest: its length is the target minus the folder's length minus
    // 1 for the slash.
    const std::string path = folder + "/" + std::string(c.Length - folder.size() - 1, 'n');
    const std::string label = "a name of " + std::to_string(path.size()) + " characters";
    if (!Check(ScratchFolder::WriteAnyLength(path, kContents), label + ": cannot write it"))
      continue;
    const WideText widePath = Widened(path);
    const HANDLE ansi = OpenForReading(path, FILE_SHARE_READ);
    const HANDLE wide = OpenForReading(widePath.c_str(), FILE_SHARE_READ);
    Check((ansi != INVALID_HANDLE_VALUE) == c.AnsiOpens,
          label + (c.AnsiOpens ? ": refused" : ": opened") + " by CreateFileA");
    Check((wide != INVALID_HANDLE_VALUE) == c.WideOpens,
          label + (c.WideOpens ? ": refused" : ": opened") + " by CreateFileW");
    if (ansi != INVALID_HANDLE_VALUE) CloseHandle(ansi);
    if (wide != INVALID_HANDLE_VALUE) CloseHandle(wide);
  }
}

void Strings() {
  char buffer[8];
  // Filling with x first lets the memcmp show that lstrcpyA wrote exactly four bytes, "abc" and
  // its null, and left the last four untouched.
  std::memset(buffer, 'x', sizeof buffer);
  Check(lstrcpyA(buffer, "abc") == buffer, "lstrcpyA does not give its destination");
  Check(std::memcmp(buffer, "abc\0xxxx", sizeof buffer) == 0, "lstrcpyA copied other bytes");
  CheckEqual(lstrlenA("abc"), 3, "lstrlenA");
  CheckEqual(lstrlenA(""), 0, "lstrlenA of an empty text");
}

// RunCheckGroups runs these in this order, so each group's line appears in this order in the
// output.
const CheckGroup kGroups[] = {
    {"GlobalAlloc: a zero-filled movable block", &ZeroFilledMovableBlock},
    {"GlobalLock and GlobalUnlock: the lock count", &LockCount},
    {"GlobalAlloc: a movable block of no bytes", &ZeroByteMovableBlock},
    {"GlobalAlloc, GlobalLock, GlobalFree: what is refused", &RefusedBlocks},
    {"CreateFileA, GetFileSize, ReadFile: a small file to its end", &ReadingAFile},
    {"ReadFile, CloseHandle: a handle's two low bits ignored", &TaggedHandle},
    {"SetFilePointer: negative moves, the end, past the end, no method, past 4 GiB",
     &MovingInAFile},
    {"CreateFileA, CreateFileW: a directory, a missing file, a path through a file, no name",
     &OpeningWhatIsNoFile},
    {"CreateFileA: sharing modes", &SharingModes},
    {"CreateFileA, CreateFileW: the longest name, one longer, a far longer one", &LongNames},
    {"lstrcpyA and lstrlenA", &Strings},
};

}  // namespace

int main() { return RunCheckGroups(kGroups); }

// What only a real Windows API implementation shows about the real module:
// its blocks as KERNEL32 reports them, its file input on real file handles,
// sharing, attributes and names, and its loading and unloading by the
// Windows loader. Cross-built with mingw-w64 and run under Wine; prints
// one line for each group of checks (check_table.h).
//
//   real_kernel_test MODULE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check_table.h"
#include "plugin_api.h"
#include "ppm_pictures.h"
#include "scratch_folder.h"
#include "stdcall_call.h"
#include "wide_text.h"

namespace {

const char* modulePath = nullptr;  // from the command line
const HGLOBAL kHostHandle = reinterpret_cast<HGLOBAL>(0x5A5A5A5A);
constexpr size_t kHeaderBlockSize = 44;
constexpr uint32_t kCounterAfterLoad = 0xFFFFFFFF;  // -1

PluginApi api;  // the real module, loaded once by main()

size_t BitsSize(unsigned width, unsigned height) { return (width * 3 + 3) / 4 * 4 * height; }

// ---- the blocks handed over ----

struct Decoded {
  int32_t Result;
  HGLOBAL Info;
  HGLOBAL Bits;
};

Decoded Decode(LPCSTR source, LONG offsetOrSize, UINT kind) {
  Decoded decoded{0, kHostHandle, kHostHandle};
  decoded.Result = api.GetPicture(source, offsetOrSize, kind, &decoded.Info, &decoded.Bits, 0, 0);
  return decoded;
}

// Movable, unlocked, of the given size, and the host's to free.
void CheckHandedOver(const std::string& label, HGLOBAL block, SIZE_T size) {
  const UINT flags = GlobalFlags(block);
  if (!Check(flags != GMEM_INVALID_HANDLE, label + ": GlobalFlags knows no such block")) return;
  CheckEqual(flags & GMEM_LOCKCOUNT, 0u, label + ": lock count");
  Check((flags & GMEM_DISCARDED) == 0, label + ": discarded");
  CheckEqual(GlobalSize(block), size, label + ": GlobalSize");
  void* bytes = GlobalLock(block);
  if (!Check(bytes != nullptr, label + ": GlobalLock failed")) return;
  Check(bytes != static_cast<void*>(block), label + ": a fixed block (handle = address)");
  Check(GlobalHandle(bytes) == block, label + ": GlobalHandle of its address");
  CheckEqual(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u, label + ": lock count once locked");
  Check(!GlobalUnlock(block), label + ": still locked after one unlock");
  Check(GlobalFree(block) == nullptr, label + ": GlobalFree refused it");
}

void HandedOverBlocks() {
  const ScratchFolder scratch("brindle_wine");
  const std::string picture = PpmPicture(5, 3);
  const std::string file = scratch.Write("blocks.ppm", picture);
  const struct {
    const char* Label;
    Decoded Outcome;
  } cases[] = {
      {"memory input", Decode(picture.data(), static_cast<LONG>(picture.size()), kInputMemory)},
      {"file input", Decode(file.c_str(), 0, kInputFile)},
  };
  for (const auto& c : cases) {
    if (!CheckEqual(c.Outcome.Result, ResultSuccess, std::string(c.Label) + ": result")) continue;
    CheckHandedOver(std::string(c.Label) + ", header block", c.Outcome.Info, kHeaderBlockSize);
    CheckHandedOver(std::string(c.Label) + ", pixel block", c.Outcome.Bits, BitsSize(5, 3));
  }
}

// ---- the probe's handle form ----

// The host positions its handle; the probe reads 2,048 bytes from there and
// leaves the handle where its read ended.
void ProbeHandle() {
  const ScratchFolder scratch("brindle_wine");
  const std::string picture = PpmPicture(40, 30);
  const std::string junk(1000, 'x');
  const DWORD pictureSize = static_cast<DWORD>(picture.size());
  const struct {
    const char* Label;
    std::string Contents;
    LONG Start;
    int32_t Verdict;
    DWORD Position;
  } cases[] = {
      {"picture", picture, 0, 1, kHeadBytes},
      {"picture at 1000", junk + picture, 1000, 1, 1000 + kHeadBytes},
      {"short picture", PpmPicture(2, 2), 0, 1, static_cast<DWORD>(PpmPicture(2, 2).size())},
      {"junk before the picture", junk + picture, 0, 0, kHeadBytes},
      {"handle at the end", picture, static_cast<LONG>(pictureSize), 0, pictureSize},
      {"empty file", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.Write("probe.ppm", c.Contents);
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!Check(file != INVALID_HANDLE_VALUE, std::string(c.Label) + ": cannot open")) continue;
    Check(reinterpret_cast<UINT_PTR>(file) <= kLargestProbeHandle,
          std::string(c.Label) + ": handle above 0xFFFF");
    SetFilePointer(file, c.Start, nullptr, FILE_BEGIN);
    CheckEqual(api.IsSupported(path.c_str(), reinterpret_cast<UINT_PTR>(file)), c.Verdict,
               std::string(c.Label) + ": verdict");
    CheckEqual(SetFilePointer(file, 0, nullptr, FILE_CURRENT), c.Position,
               std::string(c.Label) + ": position after");
    CloseHandle(file);
  }
}

// ---- file input ----

// Whether the file can be opened with no sharing, which no handle still
// open on it allows. (Wine's GetProcessHandleCount counts nothing.)
bool NothingHolds(const std::string& path) {
  const HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (alone == INVALID_HANDLE_VALUE) return false;
  CloseHandle(alone);
  return true;
}

// A picture long enough for GetPictureInfo's 2,048-byte read.
const std::string& InfoPicture() {
  static const std::string picture = PpmPicture(30, 30);
  return picture;
}

// The bytes of a block the plug-in handed over, freed as a host frees it.
std::string TakeBlock(HGLOBAL block) {
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  const std::string copy = bytes != nullptr ? std::string(bytes, GlobalSize(block)) : "";
  GlobalUnlock(block);
  GlobalFree(block);
  return copy;
}

// What the picture functions answer for a file: the record and both blocks.
struct FileAnswers {
  int32_t InfoResult;
  std::string Record;
  int32_t Result;
  std::string Info;
  std::string Bits;
  bool HandlesKept;  // after a failure, the host's handle variables as they were

  bool operator==(const FileAnswers& other) const {
    return InfoResult == other.InfoResult && Record == other.Record && Result == other.Result &&
           Info == other.Info && Bits == other.Bits && HandlesKept == other.HandlesKept;
  }
};

template <typename Name, typename InfoFunction, typename PictureFunction>
FileAnswers AnswersFor(Name name, InfoFunction getPictureInfo, PictureFunction getPicture) {
  PictureInfoRecord record;
  std::memset(&record, 0xA5, sizeof record);
  FileAnswers answers{getPictureInfo(name, 0, kInputFile, &record), "", 0, "", "", true};
  answers.Record.assign(reinterpret_cast<const char*>(&record), sizeof record);
  HGLOBAL info = kHostHandle, bits = kHostHandle;
  answers.Result = getPicture(name, 0, kInputFile, &info, &bits, 0, 0);
  if (answers.Result == ResultSuccess) {
    answers.Info = TakeBlock(info);
    answers.Bits = TakeBlock(bits);
  } else {
    answers.HandlesKept = info == kHostHandle && bits == kHostHandle;
  }
  return answers;
}

// GetPictureInfo and GetPicture on a file gave the expected result, and a
// failure left the host's handle variables alone.
void CheckFileAnswers(const std::string& label, const FileAnswers& answers, int32_t expected) {
  CheckEqual(answers.InfoResult, expected, label + ": GetPictureInfo");
  CheckEqual(answers.Result, expected, label + ": GetPicture");
  Check(answers.HandlesKept, label + ": handle variables changed");
}

void CheckFileInput(const std::string& label, const std::string& path, int32_t expected) {
  CheckFileAnswers(label, AnswersFor(path.c_str(), api.GetPictureInfo, api.GetPicture), expected);
}

// The same through the wide-name forms, where the module has them; path is
// ASCII.
void CheckWideFileInput(const std::string& label, const std::string& path, int32_t expected) {
  if (api.GetPictureW == nullptr) return;
  CheckFileAnswers(label + " (wide name)",
                   AnswersFor(Widened(path).c_str(), api.GetPictureInfoW, api.GetPictureW),
                   expected);
}

// A viewer may hold the file open for reading while it asks, another
// program may be writing it: the plug-in's open shares both.
void FileHeldOpenByAnother() {
  const ScratchFolder scratch("brindle_wine");
  const std::string path = scratch.Write("held.ppm", InfoPicture());
  struct Holder {
    DWORD Access;
    const char* Label;
  };
  for (const Holder& holder : {Holder{GENERIC_READ, "held open for reading"},
                               Holder{GENERIC_WRITE, "held open for writing"}}) {
    const std::string label = holder.Label;
    const HANDLE held = CreateFileA(path.c_str(), holder.Access, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!Check(held != INVALID_HANDLE_VALUE, label + ": cannot open")) continue;
    CheckFileInput(label, path, ResultSuccess);
    CheckWideFileInput(label, path, ResultSuccess);
    CloseHandle(held);
  }
  Check(NothingHolds(path), "a handle of the plug-in still holds the file");
}

void FileOpenedWithoutSharing() {
  const ScratchFolder scratch("brindle_wine");
  const std::string path = scratch.Write("exclusive.ppm", InfoPicture());
  const HANDLE owner = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!Check(owner != INVALID_HANDLE_VALUE, "the owner cannot open the file")) return;
  CheckFileInput("opened without sharing", path, ResultFileError);
  CheckWideFileInput("opened without sharing", path, ResultFileError);
  CloseHandle(owner);
  Check(NothingHolds(path), "a handle of the plug-in holds the file");
}

void ReadOnlyFile() {
  const ScratchFolder scratch("brindle_wine");
  const std::string path = scratch.Write("read-only.ppm", InfoPicture());
  if (!Check(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY), "cannot mark read-only")) {
    return;
  }
  CheckFileInput("read-only", path, ResultSuccess);
  Check(NothingHolds(path), "a handle of the plug-in still holds the file");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

void DirectoryAndMissingFile() {
  const ScratchFolder scratch("brindle_wine");
  CheckFileInput("directory", scratch.Path(), ResultFileError);
  CheckFileInput("missing file", scratch.Path() + "\\missing.ppm", ResultFileError);
}

// The host passes names in the ANSI code page.
void NameWithLettersOutsideAscii() {
  const std::wstring wide = L"Bild \u00e4\u00f6\u00fc\u00df \u00e9\u00e8.ppm";
  BOOL lossy = FALSE;
  char ansi[MAX_PATH];
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi,
                                         sizeof ansi, nullptr, &lossy);
  if (length == 0 || lossy) return Skip("code page " + std::to_string(GetACP()) + " lacks them");
  const ScratchFolder scratch("brindle_wine");
  const std::wstring widePath = std::filesystem::path(scratch.Path()).wstring() + L"\\" + wide;
  std::ofstream(std::filesystem::path(widePath), std::ios::binary) << InfoPicture();
  CheckFileInput("name in code page " + std::to_string(GetACP()), scratch.Path() + "\\" + ansi,
                 ResultSuccess);
}

// The wide-name forms open a name in any script: a picture under names in
// Greek, Cyrillic and Chinese, which no ANSI code page holds together,
// answers through GetPictureInfoW and GetPictureW as through the ANSI forms
// under an ASCII name. The ANSI forms get such a name as a host converts it
// to its code page; where characters are lost (each becomes '?'), no file
// of that name opens: 6, and the host's handles untouched.
void NamesInAnyScript() {
  if (api.GetPictureW == nullptr) return Skip("the 32-bit module has no wide-name forms");
  const ScratchFolder scratch("brindle_wine");
  const std::string picture = PpmPicture(37, 5, 1023) + std::string(kHeadBytes, '\0');
  const FileAnswers ascii =
      AnswersFor(scratch.Write("ascii.ppm", picture).c_str(), api.GetPictureInfo, api.GetPicture);
  if (!CheckEqual(ascii.Result, ResultSuccess, "the ASCII name: GetPicture")) return;
  for (const wchar_t* name :
       {L"\u03a9\u03bc\u03ad\u03b3\u03b1.ppm",
        L"\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430.ppm", L"\u56fe\u7247.ppm"}) {
    const std::wstring wide = std::filesystem::path(scratch.Path()).wstring() + L"\\" + name;
    const std::string label = std::filesystem::path(name).u8string();
    std::ofstream(std::filesystem::path(wide), std::ios::binary) << picture;
    Check(AnswersFor(wide.c_str(), api.GetPictureInfoW, api.GetPictureW) == ascii,
          label + ": the wide-name forms answer otherwise than for the ASCII name");
    BOOL lossy = FALSE;
    char ansi[MAX_PATH];
    if (!Check(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi,
                                   sizeof ansi, nullptr, &lossy) != 0,
               label + ": no ANSI form")) {
      continue;
    }
    if (lossy) {
      CheckFileInput(label + " in code page " + std::to_string(GetACP()), ansi, ResultFileError);
    } else {
      Check(AnswersFor(ansi, api.GetPictureInfo, api.GetPicture) == ascii,
            label + ": in code page " + std::to_string(GetACP()) + ", answered otherwise");
    }
  }
}

// A 64-bit host's offset is a 64-bit position: past 4 GiB in a sparse file
// GetPictureInfo reads the header there, not the bytes at the offset's low
// 32 bits, which hold another picture.
void OffsetPast4GiB() {
#ifndef _WIN64
  Skip("a 32-bit host's offset has 32 bits");
#else
  constexpr LONG_PTR kFar = (LONG_PTR{1} << 32) + 8;
  const ScratchFolder scratch("brindle_wine");
  const std::string path = scratch.Write("far.ppm", std::string(8, 'x') + InfoPicture());
  {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(kFar);
    file << PpmPicture(40, 20) + std::string(kHeadBytes, '\0');
    if (!Check(static_cast<bool>(file), "cannot write past 4 GiB")) return;
  }
  PictureInfoRecord record;
  if (CheckEqual(api.GetPictureInfo(path.c_str(), kFar, kInputFile, &record), ResultSuccess,
                 "GetPictureInfo")) {
    CheckEqual(record.Width, 40u, "width");
    CheckEqual(record.Height, 20u, "height");
  }
#endif
}

// A name for the ANSI functions holds at most MAX_PATH - 1 characters on
// Windows (unless the program opts in to long paths; ours does not) and
// MAX_PATH on Wine. The longest name Windows takes reads; a much longer one
// gives 6 from both functions.
void LongPath() {
  constexpr size_t kLongestFolder = MAX_PATH - 12;  // CreateDirectoryA leaves room for a name
  constexpr size_t kBeyondEither = MAX_PATH + 40;
  const ScratchFolder scratch("brindle_wine");
  const std::string segment = "\\dddddddd";
  std::string folder = scratch.Path();
  while (folder.size() + segment.size() <= kLongestFolder) {
    folder += segment;
    if (!Check(CreateDirectoryA(folder.c_str(), nullptr), "cannot make " + folder)) return;
  }
  const std::string suffix = ".ppm";
  const size_t stem = MAX_PATH - 1 - folder.size() - 1 - suffix.size();
  const std::string longest = folder + "\\" + std::string(stem, 'n') + suffix;
  std::ofstream(longest, std::ios::binary) << InfoPicture();
  CheckFileInput("path of MAX_PATH - 1 characters", longest, ResultSuccess);
  Check(NothingHolds(longest), "a handle of the plug-in still holds the file");

  const std::string longer =
      folder + "\\" + std::string(kBeyondEither - folder.size() - 1 - suffix.size(), 'n') + suffix;
  if (!Check(ScratchFolder::WriteAnyLength(longer, InfoPicture()), "cannot write the longer file"))
    return;
  CheckFileInput("path of " + std::to_string(longer.size()) + " characters", longer,
                 ResultFileError);
}

// ---- loading and unloading ----

const IMAGE_NT_HEADERS* Headers(HMODULE module) {
  const BYTE* image = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
}

// The image's writable sections, as the Windows loader mapped them.
std::string WritableBytes(HMODULE module) {
  const BYTE* image = reinterpret_cast<const BYTE*>(module);
  const IMAGE_NT_HEADERS* headers = Headers(module);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  std::string bytes;
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    if (section->Characteristics & IMAGE_SCN_MEM_WRITE) {
      bytes.append(reinterpret_cast<const char*>(image + section->VirtualAddress),
                   section->Misc.VirtualSize);
    }
  }
  return bytes;
}

const void* EntryRoutine(HMODULE module) {
  return reinterpret_cast<const BYTE*>(module) +
         Headers(module)->OptionalHeader.AddressOfEntryPoint;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

// Calls the export of that name as a function of these arguments returning
// Result; an unbalanced outcome when there is none.
template <typename Result, typename... Arguments>
StdcallOutcome Call(HMODULE module, const char* name, Arguments... arguments) {
  const void* address = reinterpret_cast<const void*>(GetProcAddress(module, name));
  if (address == nullptr) return {0, 0, 0};
  return CallExport<Result>(address, arguments...);
}

// A copy of the module under a name of its own, so that loading and
// unloading it leaves the copy main() keeps alone.
class ModuleCopy {
 public:
  ModuleCopy() : Path_(Scratch_.PathOf(kName)) {
    Made_ = CopyFileA(modulePath, Path_.c_str(), FALSE);
  }
  bool Made() const { return Made_; }
  const std::string& Path() const { return Path_; }
  static bool Loaded() { return GetModuleHandleA(kName) != nullptr; }

  // Loads the copy, asks it for its interface tag and unloads it.
  bool LoadUseUnload() const {
    const HMODULE module = LoadLibraryA(Path_.c_str());
    if (module == nullptr) return false;
    char tag[8] = {};
    const StdcallOutcome outcome =
        Call<int32_t>(module, "GetPluginInfo", int32_t{0}, tag, int32_t{sizeof tag});
    const bool answered = Balanced(outcome) && outcome.Result == 5 && std::strcmp(tag, "00IN") == 0;
    return FreeLibrary(module) && answered;
  }

 private:
  static constexpr char kName[] = "brindle-loading.spi";
  const ScratchFolder Scratch_{"brindle_wine"};
  const std::string Path_;
  bool Made_ = false;
};

void LoadTwiceInARow() {
  const ModuleCopy copy;
  if (!Check(copy.Made(), "cannot copy the module")) return;
  for (const char* round : {"first", "second"}) {
    Check(copy.LoadUseUnload(), std::string(round) + " load, call and unload");
    Check(!ModuleCopy::Loaded(), std::string("still loaded after the ") + round + " unload");
  }
}

struct ThreadWork {
  const ModuleCopy* Copy;
  bool AllWell;
};

DWORD WINAPI LoadRepeatedly(LPVOID argument) {
  constexpr int kRounds = 50;
  ThreadWork& work = *static_cast<ThreadWork*>(argument);
  for (int round = 0; round < kRounds; ++round)
    work.AllWell = work.Copy->LoadUseUnload() && work.AllWell;
  return 0;
}

void LoadFromTwoThreads() {
  const ModuleCopy copy;
  if (!Check(copy.Made(), "cannot copy the module")) return;
  ThreadWork work[2] = {{&copy, true}, {&copy, true}};
  HANDLE threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = CreateThread(nullptr, 0, &LoadRepeatedly, &work[i], 0, nullptr);
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (int i = 0; i < 2; ++i) {
    CloseHandle(threads[i]);
    Check(work[i].AllWell, "thread " + std::to_string(i + 1) + ": a load, call or unload failed");
  }
  Check(!ModuleCopy::Loaded(), "still loaded after both threads");
}

// The loader's attach call leaves the private counter at -1: the one word
// that the counter entries move. Calling the entry routine as the loader
// does at unload and at load moves it to 0 and back to -1; loading a loaded
// module again calls no entry routine and moves nothing.
void CounterCalls() {
  const ModuleCopy copy;
  if (!Check(copy.Made(), "cannot copy the module")) return;
  const HMODULE module = LoadLibraryA(copy.Path().c_str());
  if (!Check(module != nullptr, "cannot load the copy")) return;
  const std::string attached = WritableBytes(module);
  Check(Balanced(Call<void>(module, "@Spi_main@C4_5")), "@Spi_main@C4_5 unbalanced");
  const std::string moved = WritableBytes(module);
  std::vector<size_t> changed;
  for (size_t at = 0; at + 4 <= attached.size(); at += 4) {
    if (WordAt(attached, at) != WordAt(moved, at)) changed.push_back(at);
  }
  if (CheckEqual(changed.size(), 1u, "words the counter entry moved")) {
    const size_t counter = changed[0];
    CheckEqual(WordAt(attached, counter), kCounterAfterLoad, "counter after LoadLibraryA");
    CheckEqual(WordAt(moved, counter), 0u, "counter after @Spi_main@C4_5");
    Check(Balanced(Call<void>(module, "@Spi_main@C4_4")), "@Spi_main@C4_4 unbalanced");
    CheckEqual(WordAt(WritableBytes(module), counter), kCounterAfterLoad,
               "counter after @Spi_main@C4_4");
    const DWORD reasons[][2] = {{DLL_PROCESS_DETACH, 0u}, {DLL_PROCESS_ATTACH, kCounterAfterLoad}};
    for (const auto& [reason, after] : reasons) {
      const StdcallOutcome outcome =
          CallExport<BOOL>(EntryRoutine(module), module, reason, static_cast<LPVOID>(nullptr));
      const std::string label = "entry routine, reason " + std::to_string(reason);
      Check(Balanced(outcome), label + ": unbalanced");
      CheckEqual(outcome.Result, 1u, label + ": result");
      CheckEqual(WordAt(WritableBytes(module), counter), after, label + ": counter");
    }
    const HMODULE again = LoadLibraryA(copy.Path().c_str());
    Check(again == module, "a second load gave another module");
    CheckEqual(WordAt(WritableBytes(module), counter), kCounterAfterLoad,
               "counter after a second load");
    FreeLibrary(again);
    CheckEqual(WordAt(WritableBytes(module), counter), kCounterAfterLoad,
               "counter after the second unload");
  }
  FreeLibrary(module);
  Check(!ModuleCopy::Loaded(), "still loaded after the last unload");
}

const CheckGroup kGroups[] = {
    {"blocks handed over: movable, unlocked, sized, freeable", &HandedOverBlocks},
    {"probe, handle form: verdict and position after", &ProbeHandle},
    {"file input: held open for reading or writing by another handle", &FileHeldOpenByAnother},
    {"file input: opened by another handle without sharing", &FileOpenedWithoutSharing},
    {"file input: read-only file", &ReadOnlyFile},
    {"file input: directory and missing file", &DirectoryAndMissingFile},
    {"file input: name with letters outside ASCII", &NameWithLettersOutsideAscii},
    {"file input: longest path and a longer one", &LongPath},
    {"file input: names in Greek, Cyrillic and Chinese", &NamesInAnyScript},
    {"file input: an offset past 4 GiB", &OffsetPast4GiB},
    {"LoadLibraryA and FreeLibrary twice in a row", &LoadTwiceInARow},
    {"LoadLibraryA and FreeLibrary from two threads", &LoadFromTwoThreads},
    {"counter calls around the entry routine", &CounterCalls},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: real_kernel_test MODULE\n");
    return 2;
  }
  modulePath = argv[1];
  std::string problem;
  if (!LoadPlugin(modulePath, api, problem)) {
    std::fprintf(stderr, "real_kernel_test: %s\n", problem.c_str());
    return 1;
  }
  return RunCheckGroups(kGroups);
}

// A host of the real module written as the interface's hosts are: from its
// own declarations of the exports and the picture-information record (below),
// those of 32-bit hosts or of 64-bit ones as it is built, not from
// plugin/brindle.h or a harness of ours. It loads brindle.spi or brindle.sph
// with LoadLibraryA and finds the exports with GetProcAddress; its compiler
// calls them through PASCAL pointers (stdcall on 32-bit x86; x86-64 has one
// convention), and the stack pointer read around each call shows a callee
// that removes another count of argument bytes than the host pushed. For
// each picture it reads the file itself, asks the probe with a 2 KiB buffer
// and with a file handle of its own, measures and decodes from memory and
// from the file, and prints one line of answers (host_answers.h), which must
// equal the native build's. It checks besides what such a host relies on:
// - its packed record (26 bytes, or 32 for a 64-bit host) lies in a buffer
//   filled with 0xCD: a success writes a null text-information handle and
//   nothing past the record, a failure no byte at all;
// - the blocks of GetPicture are local memory the host locks, measures,
//   unlocks and frees, the header block's bytes after its 40-byte header
//   zero; a failure leaves the host's handle variables alone;
// - the progress callback it passes, with a value of its own, is never called;
// - a 64-bit host's wide-name forms answer for the file's name as the ANSI
//   forms do;
// - the answers are the codes it declares, by cause: a picture in memory,
//   with the flags' other bits set or not, a missing file, an empty one,
//   bytes of no picture, an input kind of no meaning, and GetPreview, not
//   implemented (the transcripts, sharing the plug-in's codes, would agree
//   on a changed one).
// Cross-built with mingw-w64 and run under Wine.
//
//   declared_host MODULE [LIST]
//
// LIST names more picture files, one a line, relative to its own folder.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "binary_output.h"
#include "host_answers.h"
#include "scratch_folder.h"

namespace {

// ---- the interface, as a host declares it ----

// 64-bit hosts declare the byte count or offset, the probe's head and their
// own value for the callback pointer-sized, two bytes of padding before the
// record's handle, and the wide-name forms beside the ANSI ones.
#ifdef _WIN64
typedef LONG_PTR HostLong;
typedef DWORD_PTR HostHead;
#else
typedef long HostLong;
typedef DWORD HostHead;
#endif

#pragma pack(push, 1)
struct PictureInfo {
  long left, top;
  long width;
  long height;
  WORD x_density;
  WORD y_density;
  short colorDepth;
#ifdef _WIN64
  char dummy[2];
#endif
  HLOCAL hInfo;
};
#pragma pack(pop)

typedef int(PASCAL* ProgressCallback)(int done, int total, HostLong data);
typedef int(PASCAL* GetPluginInfoFunction)(int number, LPSTR buffer, int bufferLength);
typedef int(PASCAL* IsSupportedFunction)(LPSTR name, HostHead head);
typedef int(PASCAL* GetPictureInfoFunction)(LPSTR source, HostLong offsetOrSize, unsigned int flags,
                                            PictureInfo* info);
typedef int(PASCAL* GetPictureFunction)(LPSTR source, HostLong offsetOrSize, unsigned int flags,
                                        HANDLE* info, HANDLE* bits, ProgressCallback progress,
                                        HostLong data);
#ifdef _WIN64
typedef int(PASCAL* IsSupportedWFunction)(LPCWSTR name, HostHead head);
typedef int(PASCAL* GetPictureInfoWFunction)(LPCWSTR source, HostLong offsetOrSize,
                                             unsigned int flags, PictureInfo* info);
typedef int(PASCAL* GetPictureWFunction)(LPCWSTR source, HostLong offsetOrSize, unsigned int flags,
                                         HANDLE* info, HANDLE* bits, ProgressCallback progress,
                                         HostLong data);
#endif

// The input kinds of flags.
constexpr unsigned int kFileInput = 0;
constexpr unsigned int kMemoryInput = 1;

// The answers: 0 for success, a failure's code by its cause.
constexpr int kAnswerSuccess = 0;
constexpr int kAnswerNotSupported = 2;
constexpr int kAnswerOutOfMemory = 4;
constexpr int kAnswerFileError = 6;
constexpr int kAnswerNotImplemented = -1;

// ---- this host ----

static_assert(sizeof(PictureInfo) == (sizeof(void*) == 8 ? 32 : 26),
              "the record hosts of this width declare");

constexpr BYTE kPoison = 0xCD;      // what the host leaves in its record and after it
constexpr size_t kAfterRecord = 6;  // bytes of the host's own after the record
const HANDLE kHostHandle = reinterpret_cast<HANDLE>(0x5A5A5A5A);
constexpr HostLong kHostData = 0x2BADF00D;

struct Plugin {
  GetPluginInfoFunction GetPluginInfo;
  IsSupportedFunction IsSupported;
  GetPictureInfoFunction GetPictureInfo;
  GetPictureFunction GetPicture;
  GetPictureFunction GetPreview;  // declared as GetPicture is
#ifdef _WIN64
  IsSupportedWFunction IsSupportedW;
  GetPictureInfoWFunction GetPictureInfoW;
  GetPictureWFunction GetPictureW;
#endif
};

int failures = 0;
int progressCalls = 0;

void Fail(const std::string& label, const std::string& what) {
  std::fprintf(stderr, "declared_host: %s: %s\n", label.c_str(), what.c_str());
  ++failures;
}

int PASCAL Progress(int, int, HostLong) {
  ++progressCalls;
  return 0;
}

// Calls an export directly, as the host's compiler emits the call, and
// fails when the callee removed from the stack more or fewer bytes than its
// arguments: the stack pointer, which the compiler takes to be the same
// before and after such a call, is read on both sides. (A host built with
// a frame pointer, as this one is, would otherwise go on unharmed.)
template <typename... Arguments, typename... Values>
int Call(const std::string& label, const char* name, int(PASCAL* function)(Arguments...),
         Values... values) {
  uintptr_t before = 0;
  uintptr_t after = 0;
#ifdef _WIN64
  asm volatile("movq %%rsp, %0" : "=r"(before));
  const int result = function(values...);
  asm volatile("movq %%rsp, %0" : "=r"(after));
#else
  asm volatile("movl %%esp, %0" : "=r"(before));
  const int result = function(values...);
  asm volatile("movl %%esp, %0" : "=r"(after));
#endif
  if (after != before) {
    Fail(label, std::string(name) + " moved the stack by " +
                    std::to_string(static_cast<long>(after - before)) + " bytes");
  }
  return result;
}

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return function != nullptr;
}

bool Load(const char* path, Plugin& plugin) {
  const HMODULE module = LoadLibraryA(path);
  return module != nullptr && Find(module, "GetPluginInfo", plugin.GetPluginInfo) &&
         Find(module, "IsSupported", plugin.IsSupported) &&
         Find(module, "GetPictureInfo", plugin.GetPictureInfo) &&
#ifdef _WIN64
         Find(module, "IsSupportedW", plugin.IsSupportedW) &&
         Find(module, "GetPictureInfoW", plugin.GetPictureInfoW) &&
         Find(module, "GetPictureW", plugin.GetPictureW) &&
#endif
         Find(module, "GetPicture", plugin.GetPicture) &&
         Find(module, "GetPreview", plugin.GetPreview);
}

// The file's bytes from its start, up to limit of them; false when it
// cannot be read.
bool ReadFileStart(const std::string& path, DWORD limit, std::vector<char>& bytes) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool done = false;
  if (size != INVALID_FILE_SIZE) {
    DWORD read = 0;
    bytes.assign(size < limit ? size : limit, '\0');
    done =
        ReadFile(file, bytes.data(), bytes.size(), &read, nullptr) != FALSE && read == bytes.size();
  }
  CloseHandle(file);
  return done;
}

const char kPicture[] = "P6\n1 1\n255\nabc";  // one pixel

// Inputs whose answers a host tells apart, given to both functions that
// take a picture.
struct KnownAnswer {
  const char* Label;
  const char* Source;  // a file's name in scratch, or the bytes themselves
  unsigned int Flags;
  int InfoAnswer;
  int PictureAnswer;
};

void CheckAnswer(const std::string& label, const char* function, int answer, int expected) {
  if (answer != expected) {
    Fail(label, std::string(function) + " answers " + std::to_string(answer) + ", not " +
                    std::to_string(expected));
  }
}

class Host {
 public:
  Host(const Plugin& plugin, const PictureFile& picture)
      : Plugin_(plugin), Label_(picture.Label), Path_(picture.Path) {}

  // The module's answers for a known cause, the picture file being the
  // input's file where it is one, held to those the host expects.
  void AnswersAs(const KnownAnswer& known) {
    std::string bytes = known.Source;
    const bool file = known.Flags == kFileInput;
    const char* input = file ? "file" : "memory";
    const LPSTR source = file ? &Path_[0] : &bytes[0];
    const HostLong offsetOrSize = file ? 0 : static_cast<HostLong>(bytes.size());
    PictureInfo record;
    CheckAnswer(Label_, "GetPictureInfo",
                Measure(input, source, offsetOrSize, known.Flags, "GetPictureInfo",
                        Plugin_.GetPictureInfo, record),
                known.InfoAnswer);
    std::vector<BYTE> header;
    std::vector<BYTE> pixels;
    CheckAnswer(Label_, "GetPicture",
                Decode(input, source, offsetOrSize, known.Flags, "GetPicture", Plugin_.GetPicture,
                       header, pixels),
                known.PictureAnswer);
  }

  std::string Answers() {
    std::vector<char> bytes;
    std::vector<char> head;
    if (!ReadFileStart(Path_, MAXDWORD, bytes) || !ReadFileStart(Path_, kHostHeadBytes, head)) {
      Fail(Label_, "the host cannot read the file");
      return Label_;
    }
    head.resize(kHostHeadBytes);  // zeros after a short file
    char* name = &Path_[0];
    const HostLong size = static_cast<HostLong>(bytes.size());
    const std::string infoFile =
        Info("file", name, 0, kFileInput, "GetPictureInfo", Plugin_.GetPictureInfo);
    const std::string pictureFile =
        Picture("file", name, 0, kFileInput, "GetPicture", Plugin_.GetPicture);
#ifdef _WIN64
    WideFormsAnswerAlike(head, infoFile, pictureFile);
#endif
    return Label_ + Probe(head) +
           Info("memory", bytes.data(), size, kMemoryInput, "GetPictureInfo",
                Plugin_.GetPictureInfo) +
           infoFile +
           Picture("memory", bytes.data(), size, kMemoryInput, "GetPicture", Plugin_.GetPicture) +
           pictureFile;
  }

 private:
  std::string Probe(std::vector<char>& head) {
    char* name = &Path_[0];
    const int byAddress = Call(Label_, "IsSupported", Plugin_.IsSupported, name,
                               reinterpret_cast<HostHead>(head.data()));
    const HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Fail(Label_, "the host cannot open the file");
      return "";
    }
    const int byHandle =
        Call(Label_, "IsSupported", Plugin_.IsSupported, name, reinterpret_cast<HostHead>(file));
    const DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    CloseHandle(file);
    return ProbeAnswer(byAddress, byHandle, position);
  }

#ifdef _WIN64
  // The wide-name forms, given the file's name in UTF-16, answer as the
  // ANSI forms did.
  void WideFormsAnswerAlike(std::vector<char>& head, const std::string& infoFile,
                            const std::string& pictureFile) {
    std::wstring name(Path_.size() + 1, L'\0');
    name.resize(
        MultiByteToWideChar(CP_ACP, 0, Path_.c_str(), -1, &name[0], static_cast<int>(name.size())));
    const int byAddress = Call(Label_, "IsSupportedW", Plugin_.IsSupportedW, name.c_str(),
                               reinterpret_cast<HostHead>(head.data()));
    const int ansiByAddress = Call(Label_, "IsSupported", Plugin_.IsSupported, &Path_[0],
                                   reinterpret_cast<HostHead>(head.data()));
    if (byAddress != ansiByAddress) Fail(Label_, "IsSupportedW answers otherwise");
    if (Info("file", name.c_str(), 0, kFileInput, "GetPictureInfoW", Plugin_.GetPictureInfoW) !=
        infoFile) {
      Fail(Label_, "GetPictureInfoW answers otherwise");
    }
    if (Picture("file", name.c_str(), 0, kFileInput, "GetPictureW", Plugin_.GetPictureW) !=
        pictureFile) {
      Fail(Label_, "GetPictureW answers otherwise");
    }
  }
#endif

  template <typename Source, typename Function>
  std::string Info(const char* input, Source source, HostLong offsetOrSize, unsigned int flags,
                   const char* function, Function getPictureInfo) {
    PictureInfo record;
    const int result =
        Measure(input, source, offsetOrSize, flags, function, getPictureInfo, record);
    return InfoAnswer(input, result,
                      {record.left, record.top, record.width, record.height, record.x_density,
                       record.y_density, record.colorDepth});
  }

  // GetPictureInfo into the host's record, in a buffer of poison, checked
  // as the host relies on it; the result, and the record as it was left.
  template <typename Source, typename Function>
  int Measure(const char* input, Source source, HostLong offsetOrSize, unsigned int flags,
              const char* function, Function getPictureInfo, PictureInfo& measured) {
    const std::string what = std::string(function) + " " + input + ": ";
    BYTE kept[sizeof(PictureInfo) + kAfterRecord];
    std::memset(kept, kPoison, sizeof kept);
    PictureInfo* record = reinterpret_cast<PictureInfo*>(kept);
    const int result = Call(Label_, function, getPictureInfo, source, offsetOrSize, flags, record);
    const size_t keptFrom = result == kAnswerSuccess ? sizeof(PictureInfo) : 0;
    for (size_t i = keptFrom; i < sizeof kept; ++i) {
      if (kept[i] != kPoison) {
        Fail(Label_,
             what + (result == 0 ? "written past the record, at byte " : "a failure wrote byte ") +
                 std::to_string(i));
        break;
      }
    }
    if (result == 0 && record->hInfo != nullptr) {
      Fail(Label_, what + "a text-information handle, which the host would free");
    }
    std::memcpy(&measured, kept, sizeof measured);
    return result;
  }

  template <typename Source, typename Function>
  std::string Picture(const char* input, Source source, HostLong offsetOrSize, unsigned int flags,
                      const char* function, Function getPicture) {
    std::vector<BYTE> header;
    std::vector<BYTE> pixels;
    const int result =
        Decode(input, source, offsetOrSize, flags, function, getPicture, header, pixels);
    if (result != 0) return PictureAnswer(input, result, nullptr, 0, nullptr, 0);
    return PictureAnswer(input, result, header.data(), header.size(), pixels.data(), pixels.size());
  }

  // GetPicture into the host's handle variables, checked as the host relies
  // on them; the result, and on success the blocks' bytes, the blocks freed.
  template <typename Source, typename Function>
  int Decode(const char* input, Source source, HostLong offsetOrSize, unsigned int flags,
             const char* function, Function getPicture, std::vector<BYTE>& header,
             std::vector<BYTE>& pixels) {
    const std::string what = std::string(function) + " " + input + ": ";
    HANDLE info = kHostHandle;
    HANDLE bits = kHostHandle;
    progressCalls = 0;
    const int result = Call(Label_, function, getPicture, source, offsetOrSize, flags, &info, &bits,
                            &Progress, kHostData);
    if (progressCalls != 0) Fail(Label_, what + "the progress callback was called");
    if (result != 0) {
      if (info != kHostHandle || bits != kHostHandle) {
        Fail(Label_, what + "a failure wrote the host's handle variables");
      }
      return result;
    }
    header = TakeBlock(what + "header block", info);
    pixels = TakeBlock(what + "pixel block", bits);
    for (size_t i = sizeof(BITMAPINFOHEADER); i < header.size(); ++i) {
      if (header[i] != 0) Fail(Label_, what + "header block byte " + std::to_string(i) + " not 0");
    }
    return result;
  }

  // A block handed over, read as local memory, then freed.
  std::vector<BYTE> TakeBlock(const std::string& what, HANDLE handle) {
    const HLOCAL block = static_cast<HLOCAL>(handle);
    const SIZE_T size = LocalSize(block);
    const BYTE* bytes = static_cast<const BYTE*>(LocalLock(block));
    if (bytes == nullptr) {
      Fail(Label_, what + ": LocalLock failed");
      return {};
    }
    const std::vector<BYTE> copy(bytes, bytes + size);
    SetLastError(ERROR_INVALID_DATA);
    if (LocalUnlock(block)) {
      Fail(Label_, what + ": still locked after the host's one unlock");
    } else if (GetLastError() != NO_ERROR) {
      Fail(Label_, what + ": LocalUnlock failed, error " + std::to_string(GetLastError()));
    }
    if (LocalFree(block) != nullptr) Fail(Label_, what + ": LocalFree refused it");
    return copy;
  }

  const Plugin& Plugin_;
  const std::string Label_;
  std::string Path_;
};

void AnswersByCause(const Plugin& plugin, const ScratchFolder& scratch) {
  constexpr unsigned int kOtherFlags = ~7u;  // every bit above the kind, not looked at
  scratch.Write("empty.ppm", "");
  const KnownAnswer answers[] = {
      {"a picture in memory", kPicture, kMemoryInput, kAnswerSuccess, kAnswerSuccess},
      {"a picture in memory, other flags set", kPicture, kMemoryInput | kOtherFlags, kAnswerSuccess,
       kAnswerSuccess},
      {"a missing file", "missing.ppm", kFileInput, kAnswerFileError, kAnswerFileError},
      // GetPictureInfo reads a file's first 2 KiB, which it lacks; GetPicture
      // reads the whole file and has nothing to place.
      {"an empty file", "empty.ppm", kFileInput, kAnswerFileError, kAnswerOutOfMemory},
      {"bytes of no picture", "GIF89a", kMemoryInput, kAnswerNotSupported, kAnswerNotSupported},
      // The kind is the flags' low three bits: 5 is none, not memory input.
      {"an input kind of no meaning", kPicture, kMemoryInput | 4, kAnswerNotSupported,
       kAnswerNotSupported},
  };
  for (const KnownAnswer& known : answers) {
    Host(plugin, {known.Label, scratch.PathOf(known.Source)}).AnswersAs(known);
  }
  std::string name = scratch.PathOf("empty.ppm");
  HANDLE info = kHostHandle;
  HANDLE bits = kHostHandle;
  CheckAnswer("a preview", "GetPreview",
              Call("a preview", "GetPreview", plugin.GetPreview, &name[0], HostLong{0}, kFileInput,
                   &info, &bits, &Progress, kHostData),
              kAnswerNotImplemented);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: declared_host MODULE [LIST]\n");
    return 2;
  }
  Plugin plugin{};
  if (!Load(argv[1], plugin)) {
    std::fprintf(stderr, "declared_host: cannot load %s or find its exports (error %lu)\n", argv[1],
                 GetLastError());
    return 1;
  }
  const ScratchFolder scratch("declared_host");
  std::vector<PictureFile> pictures = WriteTranscriptPictures(scratch);
  if (pictures.empty() || (argc == 3 && !AddListedPictures(argv[2], pictures))) {
    std::fprintf(stderr, "declared_host: cannot write the pictures or read the list\n");
    return 1;
  }
  AnswersByCause(plugin, scratch);
  BinaryStandardOutput();
  const auto getPluginInfo = [&plugin](int number, LPSTR buffer, int bufferLength) {
    return Call("plug-in", "GetPluginInfo", plugin.GetPluginInfo, number, buffer, bufferLength);
  };
  std::printf("%s\n", PluginListing(getPluginInfo).c_str());
  for (const PictureFile& picture : pictures) {
    std::printf("%s\n", Host(plugin, picture).Answers().c_str());
  }
  std::printf("end of transcript\n");
  return failures == 0 ? 0 : 1;
}

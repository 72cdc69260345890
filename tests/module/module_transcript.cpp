// Drives the plug-in over a corpus of pictures and bad inputs the way a host
// does and prints every answer: results, records, identification texts,
// header blocks, pixel blocks and, where the stand-in platform runs, what
// stays allocated and a sweep that fails each platform call in turn. The
// native build, the 32-bit host of the real module (our PE loader and the
// stand-in) and the Win32 host (Windows' loader and KERNEL32, under Wine)
// must print the same transcript.
//
//   module_transcript [--no-stand-in] [MODULE]
//
// --no-stand-in leaves out what only the stand-in can show, the live counts
// and the fault sweep, which gives the transcript that the Win32 host, with
// no stand-in to ask, always prints.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "binary_output.h"
#include "digest.h"
#include "plugin_api.h"
#include "record_text.h"
#include "scratch_folder.h"
#include "transcript_pictures.h"
#include "wide_text.h"

#ifndef _WIN32
#include "platform_testing.h"
#endif

namespace {

constexpr LONG kPictureOffset = 1000;
constexpr size_t kShownBlockBytes = 64;  // longer blocks are shown by their hash
const HGLOBAL kHostHandle = reinterpret_cast<HGLOBAL>(0x5A5A5A5A);
constexpr int32_t kInfoBufferSize = 40;
constexpr LONG_PTR kJunk = 0x7EADBEEF;

// ---- printing ----

std::string Shown(const BYTE* bytes, size_t count) {
  return count <= kShownBlockBytes ? Hex(bytes, count) : "fnv:" + Digest(bytes, count);
}

void Print(const std::string& line) { std::printf("%s\n", line.c_str()); }

// ---- the stand-in's test hooks ----

struct LiveResources {
  long Blocks;
  long Locks;
  long Files;
};

// What the stand-in platform tells and does for tests; absent where the
// plug-in runs on a real KERNEL32.
struct StandInHooks {
  LiveResources (*Live)();
  void (*FailCall)(unsigned long n);
  unsigned long (*FailableCalls)();
  const char* (*FailedCall)();
};

#ifdef _WIN32
const StandInHooks* const kStandIn = nullptr;
#else
LiveResources StandInLive() {
  const PlatformResources live = PlatformLiveResources();
  return {live.Blocks, live.Locks, live.Files};
}

const StandInHooks kStandInHooks = {&StandInLive, &PlatformFailCall, &PlatformFailableCalls,
                                    &PlatformFailedCall};
const StandInHooks* const kStandIn = &kStandInHooks;
#endif

// ---- the wide-name forms ----

constexpr WCHAR kWideHostFill = kHostFill * 0x0101;  // the host's fill in both bytes

// The source a wide-name form gets for the same input: the file's name
// widened, or the same bytes.
struct WideSource {
  WideSource(LPCSTR source, UINT flags)
      : Name((flags & kInputKindMask) == kInputFile ? Widened(source) : WideText()),
        Source((flags & kInputKindMask) == kInputFile ? Name.c_str()
                                                      : reinterpret_cast<LPCWSTR>(source)) {}
  const WideText Name;
  const LPCWSTR Source;
};

// ---- the calls ----

class Transcript {
 public:
  Transcript(const PluginApi& api, const StandInHooks* standIn) : Api_(api), StandIn_(standIn) {}

  bool CanSweep() const { return StandIn_ != nullptr; }

  void Identification() {
    for (int32_t number : {-1, 0, 1, 2, 3, 4, 0x7FFFFFFF}) {
      for (int32_t length : {-5, 0, 4, 5, 6, 17, 18, 22, 23, kInfoBufferSize}) {
        char buffer[kInfoBufferSize];
        std::memset(buffer, kHostFill, sizeof buffer);
        const int32_t result = Api_.GetPluginInfo(number, buffer, length);
        const std::string call = std::to_string(number) + " " + std::to_string(length);
        Print("GetPluginInfo " + call + " -> " + std::to_string(result) + " " +
              Hex(reinterpret_cast<const BYTE*>(buffer), sizeof buffer));
        // The same text in wide characters, the host's fill where it was.
        WCHAR expected[kInfoBufferSize];
        for (int32_t i = 0; i < kInfoBufferSize; ++i) {
          expected[i] = buffer[i] == static_cast<char>(kHostFill)
                            ? kWideHostFill
                            : static_cast<WCHAR>(static_cast<BYTE>(buffer[i]));
        }
        SameFromWideForm("GetPluginInfoW " + call,
                         std::to_string(result) + " " + Hex(expected, sizeof expected), [&] {
                           WCHAR wide[kInfoBufferSize];
                           std::fill(std::begin(wide), std::end(wide), kWideHostFill);
                           const int32_t wideResult = Api_.GetPluginInfoW(number, wide, length);
                           return std::to_string(wideResult) + " " + Hex(wide, sizeof wide);
                         });
      }
    }
  }

  void NotImplemented() {
    for (LONG_PTR argument : {LONG_PTR{0}, kJunk}) {
      const LONG_PTR a = argument;
      Print("GetPreview -> " + std::to_string(Api_.GetPreview(a, a, a, a, a, a, a)));
      Print("GetArchiveInfo -> " + std::to_string(Api_.GetArchiveInfo(a, a, a, a)));
      Print("GetFileInfo -> " + std::to_string(Api_.GetFileInfo(a, a, a, a, a)));
      Print("GetFile -> " + std::to_string(Api_.GetFile(a, a, a, a, a, a)));
    }
    Api_.CounterDown();
    Api_.CounterUp();
    Print("counter entries called");
  }

  void ProbeAddress(const std::string& label, const std::string& bytes) {
    std::vector<BYTE> buffer(std::max<size_t>(kHeadBytes, bytes.size()));
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    const UINT_PTR head = reinterpret_cast<UINT_PTR>(buffer.data());
    const std::string answer = std::to_string(Api_.IsSupported("picture.ppm", head));
    Print("IsSupported address " + label + " -> " + answer + Live());
    SameFromWideForm("IsSupportedW address " + label, answer, [&] {
      return std::to_string(Api_.IsSupportedW(Widened("picture.ppm").c_str(), head));
    });
  }

  void ProbeHandle(const std::string& label, const std::string& path, unsigned long failAt = 0) {
    const HANDLE file = Api_.CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Print("IsSupported handle " + label + ": cannot open the file");
      return;
    }
    const int32_t result = WithFault(
        failAt, [&] { return Api_.IsSupported(path.c_str(), reinterpret_cast<UINT_PTR>(file)); });
    const DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    Api_.CloseHandle(file);
    Print("IsSupported handle " + label + Failure(failAt) + " -> " + std::to_string(result) +
          " position " + std::to_string(position) + Live());
  }

  void Info(const std::string& label, LPCSTR source, LONG offsetOrSize, UINT flags,
            unsigned long failAt = 0) {
    const std::string answer = InfoAnswer([&](PictureInfoRecord* record) {
      return WithFault(failAt,
                       [&] { return Api_.GetPictureInfo(source, offsetOrSize, flags, record); });
    });
    Print("GetPictureInfo " + label + Failure(failAt) + " -> " + answer + Live());
    if (failAt != 0) return;
    SameFromWideForm("GetPictureInfoW " + label, answer, [&] {
      const WideSource wide(source, flags);
      return InfoAnswer([&](PictureInfoRecord* record) {
        return Api_.GetPictureInfoW(wide.Source, offsetOrSize, flags, record);
      });
    });
  }

  void Decode(const std::string& label, LPCSTR source, LONG offsetOrSize, UINT flags,
              unsigned long failAt = 0) {
    HGLOBAL info = kHostHandle;
    HGLOBAL bits = kHostHandle;
    const int32_t result = WithFault(failAt, [&] {
      return Api_.GetPicture(source, offsetOrSize, flags, &info, &bits, kJunk, kJunk);
    });
    const std::string answer =
        std::to_string(result) + " info " + TakeBlock(info) + " bits " + TakeBlock(bits);
    Print("GetPicture " + label + Failure(failAt) + " -> " + answer + Live());
    if (failAt != 0) return;
    SameFromWideForm("GetPictureW " + label, answer, [&] {
      const WideSource wide(source, flags);
      info = bits = kHostHandle;
      const int32_t wideResult =
          Api_.GetPictureW(wide.Source, offsetOrSize, flags, &info, &bits, kJunk, kJunk);
      return std::to_string(wideResult) + " info " + TakeBlock(info) + " bits " + TakeBlock(bits);
    });
  }

  // Every platform call that may fail, failed in turn.
  template <typename Call>
  void Sweep(Call call) {
    call(0);
    const unsigned long calls = FailableCalls_;
    for (unsigned long n = 1; n <= calls; ++n) call(n);
  }

 private:
  // Makes the failAt-th failable platform call of the plug-in fail (0: none)
  // and notes what the plug-in called.
  template <typename Call>
  int32_t WithFault(unsigned long failAt, Call call) {
    if (StandIn_ == nullptr) return call();
    StandIn_->FailCall(failAt);
    const int32_t result = call();
    FailableCalls_ = StandIn_->FailableCalls();
    FailedCall_ = StandIn_->FailedCall();
    StandIn_->FailCall(0);
    return result;
  }

  // GetPictureInfo's answer through call(record): its result and the record,
  // with a note when it wrote into what the host keeps after the record.
  template <typename Call>
  static std::string InfoAnswer(const Call& call) {
    struct {
      PictureInfoRecord Record;
      BYTE After[8];
    } host;
    std::memset(&host, kHostFill, sizeof host);
    const int32_t result = call(&host.Record);
    const bool pastRecord = std::any_of(std::begin(host.After), std::end(host.After),
                                        [](BYTE b) { return b != kHostFill; });
    return std::to_string(result) + " record " + RecordText(host.Record) +
           (pastRecord ? ", written past it" : "");
  }

  // A host of the 64-bit interface (its table has the wide-name forms, as the
  // native library's does) gets from a wide-name form what the ANSI form
  // gave for the same name or bytes; a difference is printed, so that the
  // transcript differs from the native build's.
  template <typename WideAnswer>
  void SameFromWideForm(const std::string& call, const std::string& expected,
                        const WideAnswer& wideAnswer) {
    if (Api_.GetPictureW == nullptr) return;
    const std::string wide = wideAnswer();
    if (wide != expected) Print(call + " answers otherwise than its ANSI form: " + wide);
  }

  std::string Live() const {
    if (StandIn_ == nullptr) return "";
    const LiveResources live = StandIn_->Live();
    return " live " + std::to_string(live.Blocks) + "/" + std::to_string(live.Locks) + "/" +
           std::to_string(live.Files);
  }

  std::string Failure(unsigned long failAt) const {
    if (failAt == 0) return "";
    return " failing call " + std::to_string(failAt) + " (" +
           (FailedCall_ != nullptr ? FailedCall_ : "none") + ")";
  }

  // Describes a block the plug-in handed over, then frees it as a host does.
  std::string TakeBlock(HGLOBAL block) {
    if (block == kHostHandle) return "untouched";
    if (block == nullptr) return "null";
    const SIZE_T size = Api_.GlobalSize(block);
    const BYTE* bytes = static_cast<const BYTE*>(Api_.GlobalLock(block));
    const std::string shown = bytes != nullptr ? Shown(bytes, size) : "unlockable";
    const BOOL stillLocked = Api_.GlobalUnlock(block);
    Api_.GlobalFree(block);
    return std::to_string(size) + (stillLocked ? " left locked " : " ") + shown;
  }

  const PluginApi& Api_;
  const StandInHooks* StandIn_;
  unsigned long FailableCalls_ = 0;
  const char* FailedCall_ = nullptr;
};

void DrivePicture(Transcript& transcript, const ScratchFolder& files,
                  const LabelledPicture& picture) {
  const std::string& bytes = picture.Bytes;
  const std::string& label = picture.Label;
  const std::string file = files.Write(label + ".ppm", bytes);
  const std::string atOffset =
      files.Write(label + ".at-offset",
                  std::string(kPictureOffset, 'x') + bytes + std::string(kHeadBytes, '\0'));
  const LONG size = static_cast<LONG>(bytes.size());

  transcript.ProbeAddress(label, bytes);
  transcript.ProbeHandle(label, file);
  transcript.Info(label + " memory", bytes.data(), size, kInputMemory);
  transcript.Info(label + " file", file.c_str(), 0, kInputFile);
  transcript.Info(label + " file at offset", atOffset.c_str(), kPictureOffset, kInputFile);
  transcript.Decode(label + " memory", bytes.data(), size, kInputMemory);
  transcript.Decode(label + " file", file.c_str(), 0, kInputFile);
  transcript.Decode(label + " file at offset", atOffset.c_str(), kPictureOffset, kInputFile);
}

// Input that is wrong in how it is handed over rather than in its bytes.
void DriveHandOvers(Transcript& transcript, const ScratchFolder& files) {
  const LabelledPicture picture = LabelledPpm(3, 2, 255);
  const std::string& bytes = picture.Bytes;
  const std::string file = files.Write("hand-over.ppm", bytes);
  const std::string missing = files.PathOf("missing.ppm");
  const std::string empty = files.Write("empty-file.ppm", "");
  for (UINT flags : {2u, 3u, 4u, 7u, 0x101u, 0xFFFFFFF8u}) {
    const std::string label = "flags " + std::to_string(flags);
    transcript.Info(label, bytes.data(), static_cast<LONG>(bytes.size()), flags);
    transcript.Decode(label, bytes.data(), static_cast<LONG>(bytes.size()), flags);
  }
  // A negative count counts as none, however large: in a 32-bit module,
  // LONG_MIN taken as a size would end the bytes 2 GiB on. The largest count
  // lets the plug-in look a few bytes past the pixels, which the zeros hold.
  const std::string padded = bytes + std::string(kHeadBytes, '\0');
  constexpr LONG kLeast = std::numeric_limits<LONG>::min();
  const LONG counts[] = {kLeast, kLeast + 1, -1, 0, 5, 14, 15, std::numeric_limits<LONG>::max()};
  for (const LONG count : counts) {
    const std::string label = "memory count " + std::to_string(count);
    transcript.Info(label, padded.data(), count, kInputMemory);
    transcript.Decode(label, padded.data(), count, kInputMemory);
  }
  for (LONG offset : {-1, 1, 5000}) {
    const std::string label = "file offset " + std::to_string(offset);
    transcript.Info(label, file.c_str(), offset, kInputFile);
    transcript.Decode(label, file.c_str(), offset, kInputFile);
  }
  for (const auto& [label, path] : {std::pair<std::string, std::string>{"missing file", missing},
                                    {"directory", files.Path()},
                                    {"empty file", empty}}) {
    transcript.Info(label, path.c_str(), 0, kInputFile);
    transcript.Decode(label, path.c_str(), 0, kInputFile);
  }
  transcript.ProbeHandle("empty file", empty);
}

void DriveFaults(Transcript& transcript, const ScratchFolder& files) {
  const LabelledPicture picture = LabelledPpm(3, 2, 255);
  const std::string& bytes = picture.Bytes;
  const std::string file = files.Write("faults.ppm", bytes);
  const std::string padded =
      files.Write("faults-padded.ppm", bytes + std::string(kHeadBytes, '\0'));
  const std::string atOffset = files.Write(
      "faults.at-offset", std::string(kPictureOffset, 'x') + bytes + std::string(kHeadBytes, '\0'));
  const LONG size = static_cast<LONG>(bytes.size());
  transcript.Sweep([&](unsigned long n) { transcript.ProbeHandle("faults", padded, n); });
  transcript.Sweep(
      [&](unsigned long n) { transcript.Info("faults file", padded.c_str(), 0, kInputFile, n); });
  transcript.Sweep([&](unsigned long n) {
    transcript.Info("faults file at offset", atOffset.c_str(), kPictureOffset, kInputFile, n);
  });
  transcript.Sweep([&](unsigned long n) {
    transcript.Decode("faults memory", bytes.data(), size, kInputMemory, n);
  });
  transcript.Sweep(
      [&](unsigned long n) { transcript.Decode("faults file", file.c_str(), 0, kInputFile, n); });
  transcript.Sweep([&](unsigned long n) {
    transcript.Decode("faults file at offset", atOffset.c_str(), kPictureOffset, kInputFile, n);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const StandInHooks* standIn = kStandIn;
  if (!arguments.empty() && arguments[0] == "--no-stand-in") {
    standIn = nullptr;
    arguments.erase(arguments.begin());
  }
  PluginApi api{};
  std::string problem;
  if (arguments.size() > 1 || !LoadPlugin(arguments.empty() ? "" : arguments[0], api, problem)) {
    std::fprintf(
        stderr, "module_transcript: %s\n",
        problem.empty() ? "usage: module_transcript [--no-stand-in] [MODULE]" : problem.c_str());
    return EXIT_FAILURE;
  }
  const ScratchFolder files("module_transcript");
  if (!files.Made()) {
    std::fprintf(stderr, "module_transcript: cannot make a temporary directory\n");
    return EXIT_FAILURE;
  }
  BinaryStandardOutput();
  Transcript transcript(api, standIn);
  transcript.Identification();
  transcript.NotImplemented();
  for (const LabelledPicture& picture : TranscriptPictures())
    DrivePicture(transcript, files, picture);
  DriveHandOvers(transcript, files);
  if (transcript.CanSweep()) DriveFaults(transcript, files);
  Print("end of transcript");
  return EXIT_SUCCESS;
}

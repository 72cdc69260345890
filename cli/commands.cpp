#include "commands.h"

#include <algorithm>
#include <limits>

#include "bmp_file.h"
#include "diagnosis.h"
#include "missing_pixels.h"
#include "result_text.h"

const char kProgramName[] = "brindle";

namespace {

constexpr const char* kInfoLabels[] = {"interface", "title", "filter", "format"};
constexpr size_t kLargestMemoryInput = std::numeric_limits<LONG>::max();

constexpr char kSupported[] = "supported";
constexpr char kNotSupported[] = "not supported";
constexpr char kNoInfoText[] = "the plug-in gives no text for information number ";
constexpr char kCannotOpen[] = "cannot open file";
constexpr char kUnusableBitmap[] = "the plug-in handed over a bitmap that cannot be stored";
constexpr char kExplanationLead[] = ": ";
const std::string kSmallFileNote = "note: fewer than " + std::to_string(kHeadBytes) +
                                   " bytes from the offset on, which file input refuses; "
                                   "read through memory input instead (--memory)";

// Writes results and problems, and remembers whether anything failed.
class Report {
 public:
  Report(std::ostream& out, std::ostream& err) : Out_(out), Err_(err) {}

  std::ostream& Out() { return Out_; }
  void Fail(const std::string& file, const std::string& problem) {
    Note(file, problem);
    MarkFailed();
  }
  void MarkFailed() { Failed_ = true; }
  void Note(const std::string& file, const std::string& note) {
    Err_ << kProgramName << ": " << file << ": " << note << '\n';
  }
  int Status() const { return Failed_ ? kExitFailure : kExitSuccess; }

 private:
  std::ostream& Out_;
  std::ostream& Err_;
  bool Failed_ = false;
};

// Where the plug-in takes a picture from: the file by name at the offset or,
// with --memory, the file's bytes from the offset on.
struct PictureInput {
  LPCSTR Source;
  LONG OffsetOrSize;
  UINT Flags;
};

// Memory input over bytes from start on.
PictureInput MemoryInput(std::vector<BYTE>& bytes, size_t start) {
  const LONG count = static_cast<LONG>(bytes.size() - start);
  bytes.push_back(0);  // keeps the address valid when nothing follows the start
  return {reinterpret_cast<LPCSTR>(bytes.data() + start), count, kInputMemory};
}

bool TakeInput(const std::string& name, const Invocation& invocation, std::vector<BYTE>& bytes,
               PictureInput& input, std::string& problem) {
  if (!invocation.Memory) {
    input = {name.c_str(), invocation.Offset, kInputFile};
    return true;
  }
  if (!ReadWholeFile(name, kLargestMemoryInput, bytes, problem)) return false;
  input = MemoryInput(bytes, std::min(static_cast<size_t>(invocation.Offset), bytes.size()));
  return true;
}

// The system's own reason why the file cannot be opened or read, as the tail
// of a problem line; empty when it can.
std::string SystemReason(const std::string& name) {
  const std::string reason = WhyUnreadable(name);
  return reason.empty() ? "" : " (" + reason + ")";
}

// The picture's first bytes, at most reach of them, as the plug-in was
// handed them: memory input's own, or read from the file at the offset
// (into bytes). False when the file cannot be read.
bool HeadOf(const PictureInput& input, size_t reach, std::vector<BYTE>& bytes, PictureHead& head) {
  if (input.Flags == kInputMemory) {
    const size_t size = static_cast<size_t>(input.OffsetOrSize);
    head = {reinterpret_cast<const BYTE*>(input.Source), std::min(size, reach), size};
    return true;
  }
  uint64_t total = 0;
  std::string problem;
  if (!ReadFilePart(input.Source, static_cast<uint64_t>(input.OffsetOrSize), reach, bytes, total,
                    problem)) {
    return false;
  }
  head = {bytes.data(), bytes.size(), total};
  return true;
}

// Why the plug-in refused the picture at offset in the file, told from its
// first bytes, as the tail of a problem line; empty when they tell nothing
// or cannot be read.
std::string Explanation(const PictureInput& input, const std::string& name, LONG offset) {
  std::vector<BYTE> bytes;
  PictureHead head = {};
  if (!HeadOf(input, kDiagnosisReach, bytes, head)) return "";
  const std::string explanation = ExplainRefusal(head, {name, offset});
  return explanation.empty() ? "" : kExplanationLead + explanation;
}

// The problem line for a result of the plug-in; a refusal says why, and a
// file the plug-in cannot read what the system says of it.
std::string ResultProblem(int32_t result, const std::string& name, LONG offset,
                          const PictureInput& input) {
  if (result == ResultFileError) return ResultText(result) + SystemReason(name);
  if (result != ResultNotAccepted) return ResultText(result);
  return ResultText(result) + Explanation(input, name, offset);
}

// Says so when the decoded picture's pixel data ends early, which the
// plug-in fills in without a word.
void NoteMissingPixels(const PictureInput& input, const std::string& name, Report& report) {
  std::vector<BYTE> bytes;
  PictureHead head = {};
  if (!HeadOf(input, kHeaderReach, bytes, head)) return;
  const std::string note = MissingPixelsNote(head);
  if (!note.empty()) report.Note(name, note);
}

// File input needs kHeadBytes from the offset on to measure a picture;
// memory input takes the bytes of a smaller file. False for a file that is
// not smaller, or cannot be read.
bool TakeSmallFile(const std::string& name, LONG offset, std::vector<BYTE>& bytes,
                   PictureInput& input) {
  uint64_t remaining = 0;
  std::string problem;
  if (!ReadFilePart(name, static_cast<uint64_t>(offset), kHeadBytes, bytes, remaining, problem) ||
      remaining >= kHeadBytes) {
    return false;
  }
  input = MemoryInput(bytes, 0);
  return true;
}

// Locks one of the plug-in's blocks for as long as it lives.
class BlockLock {
 public:
  BlockLock(const PluginApi& api, HGLOBAL block)
      : Api_(api), Block_(block), Bytes_(static_cast<const BYTE*>(api.GlobalLock(block))) {}
  ~BlockLock() {
    if (Bytes_ != nullptr) Api_.GlobalUnlock(Block_);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  const BYTE* Bytes() const { return Bytes_; }
  SIZE_T Size() const { return Api_.GlobalSize(Block_); }

 private:
  const PluginApi& Api_;
  HGLOBAL Block_;
  const BYTE* Bytes_;
};

// Frees the blocks that GetPicture handed over: they are the host's now.
class BlockOwner {
 public:
  BlockOwner(const PluginApi& api, HGLOBAL block) : Api_(api), Block_(block) {}
  ~BlockOwner() { Api_.GlobalFree(Block_); }
  BlockOwner(const BlockOwner&) = delete;
  BlockOwner& operator=(const BlockOwner&) = delete;

 private:
  const PluginApi& Api_;
  HGLOBAL Block_;
};

// The pixel bytes that the locked blocks hold, or 0 when they hold no bitmap
// that can be stored.
uint32_t StorablePixelBytes(const BlockLock& header, const BlockLock& pixels) {
  if (header.Bytes() == nullptr || pixels.Bytes() == nullptr) return 0;
  if (header.Size() < kBitmapHeaderSize) return 0;
  const uint32_t pixelBytes = BmpPixelBytes(header.Bytes());
  return pixels.Size() >= pixelBytes ? pixelBytes : 0;
}

void About(const PluginApi& api, Report& report) {
  const int32_t count = sizeof kInfoLabels / sizeof kInfoLabels[0];
  for (int32_t number = 0; number < count; ++number) {
    char text[kInfoTextBufferSize];
    if (api.GetPluginInfo(number, text, kInfoTextBufferSize) > 0) {
      report.Out() << kInfoLabels[number] << ": " << text << '\n';
    } else {
      report.Fail(kInfoLabels[number], kNoInfoText + std::to_string(number));
    }
  }
}

// The viewer's way: the file's first bytes, zero-padded, by address.
bool ProbeBytes(const PluginApi& api, const std::string& name, int32_t& verdict,
                std::string& problem) {
  std::vector<BYTE> head;
  if (!ReadFileHead(name, kHeadBytes, head, problem)) return false;
  head.resize(kHeadBytes, 0);
  verdict = api.IsSupported(name.c_str(), reinterpret_cast<UINT_PTR>(head.data()));
  return true;
}

// The file opened by the platform and handed over as a handle.
bool ProbeHandle(const PluginApi& api, const std::string& name, int32_t& verdict,
                 std::string& problem) {
  const HANDLE file =
      api.CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    problem = kCannotOpen + SystemReason(name);
    return false;
  }
  verdict = api.IsSupported(name.c_str(), reinterpret_cast<UINT_PTR>(file));
  api.CloseHandle(file);
  return true;
}

void Probe(const PluginApi& api, const std::string& name, bool byHandle, Report& report) {
  int32_t verdict = 0;
  std::string problem;
  const bool asked =
      byHandle ? ProbeHandle(api, name, verdict, problem) : ProbeBytes(api, name, verdict, problem);
  if (!asked) return report.Fail(name, problem);
  if (verdict != 0) {
    report.Out() << name << ": " << kSupported << '\n';
    return;
  }
  const PictureInput file = {name.c_str(), 0, kInputFile};
  report.Out() << name << ": " << kNotSupported << Explanation(file, name, 0) << '\n';
  report.MarkFailed();
}

void Info(const PluginApi& api, const std::string& name, const Invocation& invocation,
          Report& report) {
  std::vector<BYTE> bytes;
  PictureInput input;
  std::string problem;
  if (!TakeInput(name, invocation, bytes, input, problem)) return report.Fail(name, problem);
  PictureInfoRecord record = {};
  int32_t result = api.GetPictureInfo(input.Source, input.OffsetOrSize, input.Flags, &record);
  const bool small = result == ResultFileError && !invocation.Memory &&
                     TakeSmallFile(name, invocation.Offset, bytes, input);
  if (small) result = api.GetPictureInfo(input.Source, input.OffsetOrSize, input.Flags, &record);
  if (result != ResultSuccess) {
    return report.Fail(name, ResultProblem(result, name, invocation.Offset, input));
  }
  report.Out() << name << ": " << record.Width << " x " << record.Height << ", "
               << record.BitsPerPixel << " bits per pixel\n";
  if (small) report.Note(name, kSmallFileNote);
}

void Decode(const PluginApi& api, const Invocation& invocation, Report& report) {
  const std::string& picture = invocation.Files[0];
  const std::string& target = invocation.Files[1];
  std::vector<BYTE> bytes;
  PictureInput input;
  std::string problem;
  if (!TakeInput(picture, invocation, bytes, input, problem)) return report.Fail(picture, problem);
  HGLOBAL info = nullptr;
  HGLOBAL bits = nullptr;
  const int32_t result =
      api.GetPicture(input.Source, input.OffsetOrSize, input.Flags, &info, &bits, 0, 0);
  if (result != ResultSuccess) {
    return report.Fail(picture, ResultProblem(result, picture, invocation.Offset, input));
  }

  const BlockOwner infoOwner(api, info);
  const BlockOwner bitsOwner(api, bits);
  const BlockLock header(api, info);
  const BlockLock pixels(api, bits);
  const uint32_t pixelBytes = StorablePixelBytes(header, pixels);
  if (pixelBytes == 0) return report.Fail(picture, kUnusableBitmap);
  if (!WriteBmpFile(target, header.Bytes(), {pixels.Bytes(), pixelBytes}, problem)) {
    return report.Fail(target, problem);
  }
  NoteMissingPixels(input, picture, report);
}

}  // namespace

int RunCommand(const PluginApi& api, const Invocation& invocation, std::ostream& out,
               std::ostream& err) {
  Report report(out, err);
  switch (invocation.Verb) {
    case Command::About:
      About(api, report);
      break;
    case Command::Probe:
      for (const std::string& name : invocation.Files) Probe(api, name, invocation.Handle, report);
      break;
    case Command::Info:
      for (const std::string& name : invocation.Files) Info(api, name, invocation, report);
      break;
    case Command::Decode:
      Decode(api, invocation, report);
      break;
  }
  return report.Status();
}

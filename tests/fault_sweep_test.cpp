// Every platform call that can fail is made to fail in turn, for each export
// and each kind of input. The sweep counts the calls itself, so a call added
// to the code is swept without a new test.
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>

#include "support.h"
#include "wide_text.h"

namespace {

const std::string kPicture = PpmPicture(64, 48);
const LONG kPictureSize = static_cast<LONG>(kPicture.size());
// Where the picture lies in a file of its own behind bytes that are no header.
constexpr LONG kPictureOffset = 1000;
const std::string kFileAtOffset = std::string(kPictureOffset, 'x') + kPicture;
// A picture read in three pieces, each read of which must fail in turn.
const std::string kLargePicture = PpmPicture(600, 150);
static_assert(600 * 150 * 3 > 2 * kFilePieceBytes && 600 * 150 * 3 < 3 * kFilePieceBytes - 100,
              "three pieces");

// What the host hands in and must find unchanged after any failure.
struct HostState {
  HostState() { Blocks.Info = Blocks.Bits = kHostValue; }

  // Whatever a successful call handed over is freed with the object.
  ~HostState() {
    if (Blocks.Info == kHostValue) Blocks.Info = nullptr;
    if (Blocks.Bits == kHostValue) Blocks.Bits = nullptr;
  }

  bool Untouched() const {
    return Info.Untouched() && Blocks.Info == kHostValue && Blocks.Bits == kHostValue;
  }

  InfoRecord Info;
  Bitmap Blocks;
};

// A picture file, a file with the picture at kPictureOffset (also by its
// wide name), a file of several pieces, and a handle on the first standing
// at its start.
struct Inputs {
  const char* Path;
  const char* LargePath;
  const char* PathAtOffset;
  LPCWSTR WidePathAtOffset;
  HANDLE Handle;
};

using Codes = std::map<std::string, int32_t>;

struct Scenario {
  const char* Name;
  int32_t (*Call)(HostState&, const Inputs&);
  int32_t Success;
  Codes Failures;  // the result, by the name of the call that failed
};

Codes Joined(std::initializer_list<Codes> parts) {
  Codes all;
  for (const Codes& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Each path's calls, each of which the sweep must see fail: a file's head
// read from its start (opened by its ANSI or its wide name), then what an
// offset and the whole picture add.
const Codes kReadCodes = {
    {"GlobalAlloc", ResultNoMemory}, {"GlobalLock", ResultNoMemory}, {"ReadFile", ResultFileError}};
const Codes kFileCodes = Joined({{{"CreateFileA", ResultFileError}}, kReadCodes});
const Codes kWideFileCodes = Joined({{{"CreateFileW", ResultFileError}}, kReadCodes});
// A position that cannot be set leaves the file read from its start, where
// no picture begins here.
const Codes kOffsetCodes = {{"SetFilePointer", ResultNotAccepted}};
// A size that cannot be had places no block.
const Codes kSizeCodes = {{"GetFileSize", ResultNoMemory}};

const Codes kMemoryCodes = {{"GlobalAlloc", ResultNoMemory}, {"GlobalLock", ResultNoMemory}};
const Codes kProbeCodes = {{"GlobalAlloc", 0}, {"GlobalLock", 0}, {"ReadFile", 0}};

const Scenario kScenarios[] = {
    {"probe_handle",
     [](HostState&, const Inputs& in) {
       return IsSupported(nullptr, reinterpret_cast<UINT_PTR>(in.Handle));
     },
     1, kProbeCodes},
    {"probe_address",
     [](HostState&, const Inputs&) {
       return IsSupported(nullptr, reinterpret_cast<UINT_PTR>(kPicture.data()));
     },
     1,
     {}},
    {"info_file",
     [](HostState& host, const Inputs& in) {
       return GetPictureInfo(in.Path, 0, kInputFile, &host.Info.Record);
     },
     ResultSuccess, kFileCodes},
    {"info_file_at_offset",
     [](HostState& host, const Inputs& in) {
       return GetPictureInfo(in.PathAtOffset, kPictureOffset, kInputFile, &host.Info.Record);
     },
     ResultSuccess, Joined({kFileCodes, kOffsetCodes})},
    {"info_memory",
     [](HostState& host, const Inputs&) {
       return GetPictureInfo(AsSource(kPicture), kPictureSize, kInputMemory, &host.Info.Record);
     },
     ResultSuccess,
     {}},
    {"picture_file",
     [](HostState& host, const Inputs& in) {
       return GetPicture(in.Path, 0, kInputFile, &host.Blocks.Info, &host.Blocks.Bits, 0, 0);
     },
     ResultSuccess, Joined({kFileCodes, kSizeCodes})},
    {"picture_file_in_pieces",
     [](HostState& host, const Inputs& in) {
       return GetPicture(in.LargePath, 0, kInputFile, &host.Blocks.Info, &host.Blocks.Bits, 0, 0);
     },
     ResultSuccess, Joined({kFileCodes, kSizeCodes})},
    {"picture_file_at_offset",
     [](HostState& host, const Inputs& in) {
       return GetPicture(in.PathAtOffset, kPictureOffset, kInputFile, &host.Blocks.Info,
                         &host.Blocks.Bits, 0, 0);
     },
     ResultSuccess, Joined({kFileCodes, kOffsetCodes, kSizeCodes})},
    {"picture_wide_file_at_offset",
     [](HostState& host, const Inputs& in) {
       return GetPictureW(in.WidePathAtOffset, kPictureOffset, kInputFile, &host.Blocks.Info,
                          &host.Blocks.Bits, 0, 0);
     },
     ResultSuccess, Joined({kWideFileCodes, kOffsetCodes, kSizeCodes})},
    {"picture_memory",
     [](HostState& host, const Inputs&) {
       return GetPicture(AsSource(kPicture), kPictureSize, kInputMemory, &host.Blocks.Info,
                         &host.Blocks.Bits, 0, 0);
     },
     ResultSuccess, kMemoryCodes},
};

class FaultSweep : public ReleasesEverything, public ::testing::WithParamInterface<Scenario> {
 protected:
  // A file of at least 2,048 bytes, so every path reaches its last call. Its
  // handle is the test's own, so it is held only while the test runs.
  FaultSweep()
      : File_(kPicture),
        LargeFile_(kLargePicture),
        FileAtOffset_(kFileAtOffset),
        WidePathAtOffset_(Widened(FileAtOffset_.Path())),
        Inputs_{File_.Path(), LargeFile_.Path(), FileAtOffset_.Path(), WidePathAtOffset_.c_str(),
                nullptr} {}
  void SetUp() override {
    ReleasesEverything::SetUp();
    Inputs_.Handle = CreateFileA(File_.Path(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  }
  void TearDown() override {
    CloseHandle(Inputs_.Handle);
    ReleasesEverything::TearDown();
  }

  // The call with the failAt-th failable platform call failing (0: none);
  // the handle's rewind comes before and is not one of them.
  int32_t Call(HostState& host, unsigned long failAt) {
    SetFilePointer(Inputs_.Handle, 0, nullptr, FILE_BEGIN);
    PlatformFailCall(failAt);
    return GetParam().Call(host, Inputs_);
  }

 private:
  TempFile File_;
  TempFile LargeFile_;
  TempFile FileAtOffset_;
  WideText WidePathAtOffset_;
  Inputs Inputs_;
};

TEST_P(FaultSweep, EachFailingCallGetsItsCodeAndReleasesAll) {
  const Scenario& scenario = GetParam();
  const PlatformResources before = PlatformLiveResources();
  unsigned long calls = 0;
  {
    HostState host;
    ASSERT_EQ(Call(host, 0), scenario.Success);
    calls = PlatformFailableCalls();
  }
  Codes unfailed = scenario.Failures;
  for (unsigned long n = 1; n <= calls; ++n) {
    HostState host;
    const int32_t result = Call(host, n);
    const char* failed = PlatformFailedCall();
    PlatformFailCall(0);
    ASSERT_NE(failed, nullptr) << "call " << n << " was not made";
    unfailed.erase(failed);
    const auto expected = scenario.Failures.find(failed);
    ASSERT_NE(expected, scenario.Failures.end()) << failed << " is not expected";
    EXPECT_EQ(result, expected->second) << "call " << n << ", " << failed;
    EXPECT_TRUE(host.Untouched()) << "call " << n << ", " << failed;
    EXPECT_EQ(PlatformLiveResources(), before) << "call " << n << ", " << failed;
  }
  // A call that can fail but never did is one the sweep cannot see.
  for (const auto& [call, code] : unfailed) ADD_FAILURE() << call << " never failed";
  RecordProperty("fault_points", static_cast<int>(calls));
  std::cout << scenario.Name << ": " << calls << " fault points swept\n";
}

INSTANTIATE_TEST_SUITE_P(Exports, FaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

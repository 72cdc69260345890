// Input that is wrong in how it is handed over rather than in its bytes: an
// unknown input kind, or a file that cannot be opened or read. Both picture
// functions answer with a code alone and leave the host's variables as they
// were; the fixture checks that nothing stays held.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "support.h"

namespace {

// A file that opens, has a size, and fails every read in the kernel, for
// root as for anyone: the loopback device has no link speed to report.
constexpr char kFileWhoseReadFails[] = "/sys/class/net/lo/speed";

// Unknown kinds are refused before source is looked at, so a bad pointer is harmless.
const LPCSTR kUnreadable = reinterpret_cast<LPCSTR>(UINT_PTR{1});

const TempFile kPictureFile(PpmPicture(32, 32));
const std::string kPicturePath = kPictureFile.Path();
const std::string kDirectory = kPicturePath.substr(0, kPicturePath.rfind('/'));
const std::string kMissing = kPicturePath + ".missing";
const std::string kBelowAFile = kPicturePath + "/below_a_file";

struct HandOverCase {
  const char* Name;
  LPCSTR Source;
  UINT Flags;
  int32_t Result;
};

const HandOverCase kCases[] = {
    {"kind_2", kUnreadable, 2, ResultNotAccepted},
    {"kind_3", kUnreadable, 3, ResultNotAccepted},
    {"kind_4", kUnreadable, 4, ResultNotAccepted},
    {"kind_5", kUnreadable, 5, ResultNotAccepted},
    {"kind_6", kUnreadable, 6, ResultNotAccepted},
    {"kind_7", kUnreadable, 7, ResultNotAccepted},
    {"directory", kDirectory.c_str(), kInputFile, ResultFileError},
    {"missing_file", kMissing.c_str(), kInputFile, ResultFileError},
    {"empty_name", "", kInputFile, ResultFileError},
    {"path_through_a_file", kBelowAFile.c_str(), kInputFile, ResultFileError},
};

class HandOver : public ReleasesEverything, public ::testing::WithParamInterface<HandOverCase> {};

void ExpectRefused(LPCSTR source, UINT flags, int32_t result) {
  InfoRecord info;
  EXPECT_EQ(GetPictureInfo(source, 0, flags, &info.Record), result);
  EXPECT_TRUE(info.Untouched());
  EXPECT_EQ(Decoded(source, 0, flags).Result, result);
}

TEST_P(HandOver, GetsItsCodeAndTouchesNothing) {
  const HandOverCase& c = GetParam();
  ExpectRefused(c.Source, c.Flags, c.Result);
}

INSTANTIATE_TEST_SUITE_P(Inputs, HandOver, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using ReadFailure = ReleasesEverything;

TEST_F(ReadFailure, GivesFileErrorAndProbesNo) {
  const HANDLE file =
      CreateFileA(kFileWhoseReadFails, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no " << kFileWhoseReadFails << " here";
  ASSERT_GT(GetFileSize(file, nullptr), 0u);
  EXPECT_EQ(IsSupported(nullptr, reinterpret_cast<UINT_PTR>(file)), 0);
  CloseHandle(file);
  ExpectRefused(kFileWhoseReadFails, kInputFile, ResultFileError);
}

// A file its permissions keep from being opened; root reads it anyway.
using PermissionDenied = ReleasesEverything;

TEST_F(PermissionDenied, GivesFileError) {
  const TempFile file(PpmPicture(32, 32));
  ASSERT_EQ(chmod(file.Path(), 0), 0);
  if (access(file.Path(), R_OK) == 0) {
    GTEST_SKIP() << "this user reads files whatever their permissions say (root)";
  }
  ExpectRefused(file.Path(), kInputFile, ResultFileError);
}

// A file that another handle opened without sharing cannot be opened, as on
// Windows; once that handle is closed, it reads again.
using HeldWithoutSharing = ReleasesEverything;

TEST_F(HeldWithoutSharing, GivesFileErrorUntilReleased) {
  const HANDLE owner =
      CreateFileA(kPicturePath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(owner, INVALID_HANDLE_VALUE);
  ExpectRefused(kPicturePath.c_str(), kInputFile, ResultFileError);
  CloseHandle(owner);
  EXPECT_EQ(Decoded(kPicturePath.c_str(), 0, kInputFile).Result, ResultSuccess);
}

}  // namespace

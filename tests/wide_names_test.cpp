// The wide-name forms of the 64-bit interface: each answers as its ANSI form
// does, GetPluginInfoW in wide characters, and the file functions open a
// name in any script.
#include <filesystem>

#include "scratch_directory.h"
#include "support.h"

namespace {

constexpr int32_t kBufferLength = 40;
constexpr WCHAR kUntouchedWide = 0x5A5A;

TEST(WidePluginInfo, CountsAndCopiesWideCharactersAsTheAnsiFormDoes) {
  for (int32_t number : {-1, 0, 1, 2, 3, 4}) {
    for (int32_t length : {-1, 0, 4, 5, 6, 17, 18, 22, 23, kBufferLength}) {
      char narrow[kBufferLength] = {};
      WCHAR wide[kBufferLength];
      std::fill(std::begin(wide), std::end(wide), kUntouchedWide);
      const int32_t copied = GetPluginInfo(number, narrow, length);
      ASSERT_EQ(GetPluginInfoW(number, wide, length), copied) << number << " " << length;
      for (int32_t i = 0; i < kBufferLength; ++i) {
        const WCHAR expected = i < copied ? static_cast<WCHAR>(narrow[i]) : kUntouchedWide;
        EXPECT_EQ(wide[i], expected) << number << " " << length << " at " << i;
      }
    }
  }
}

TEST(WideNotImplemented, AnswersMinusOne) {
  for (LONG_PTR any : {LONG_PTR{0}, LONG_PTR{-1}}) {
    EXPECT_EQ(GetPreviewW(any, any, any, any, any, any, any), ResultNotImplemented);
    EXPECT_EQ(GetArchiveInfoW(any, any, any, any), ResultNotImplemented);
    EXPECT_EQ(GetFileInfoW(any, any, any, any, any), ResultNotImplemented);
    EXPECT_EQ(GetFileW(any, any, any, any, any, any), ResultNotImplemented);
  }
}

TEST(WideProbe, JudgesTheHeadAsTheAnsiFormDoes) {
  for (const std::string& bytes : {PpmPicture(3, 2), std::string("P5\n3 2\n255\n")}) {
    std::string head = bytes;
    head.resize(kHeadBytes);
    const UINT_PTR address = reinterpret_cast<UINT_PTR>(head.data());
    EXPECT_EQ(IsSupportedW(u"any.ppm", address), IsSupported("any.ppm", address));
  }
}

// A picture under names in scripts that no ANSI code page holds together:
// one name takes a pair of UTF-16 units, and the longest is sixty Chinese
// characters, each of them three bytes in UTF-8, the most a unit takes:
// enough that the folder's ASCII path leaves no slack for a conversion
// that made room for fewer (and short enough that the ANSI form, which
// takes 259 bytes, opens it beside a scratch folder of usual length).
class WideFileNames : public ScratchDirectory,
                      public ::testing::WithParamInterface<const char16_t*> {
 protected:
  void TearDown() override {
    EXPECT_EQ(PlatformLiveResources(), kNothingHeld) << "a block, lock or file was not released";
  }
  std::u16string WidePath(const std::u16string& name) const {
    return std::filesystem::path(Directory()).u16string() + u"/" + name;
  }
};

TEST_P(WideFileNames, OpenAndDecodeAsTheAnsiFormDoesTheSameBytes) {
  const std::string picture = PpmPicture(37, 5, 1023) + std::string(kHeadBytes, '\0');
  const std::u16string wide = WidePath(GetParam());
  const std::string path = std::filesystem::path(wide).string();  // UTF-8, as Linux names it
  Write(std::filesystem::path(GetParam()).string(), picture);

  InfoRecord ansiInfo, wideInfo;
  ASSERT_EQ(GetPictureInfo(path.c_str(), 0, kInputFile, &ansiInfo.Record), ResultSuccess);
  EXPECT_EQ(GetPictureInfoW(wide.c_str(), 0, kInputFile, &wideInfo.Record), ResultSuccess);
  EXPECT_EQ(std::memcmp(&ansiInfo.Record, &wideInfo.Record, sizeof ansiInfo.Record), 0);

  const Decoded ansi(path.c_str(), 0, kInputFile);
  Bitmap wideBlocks;
  ASSERT_EQ(GetPictureW(wide.c_str(), 0, kInputFile, &wideBlocks.Info, &wideBlocks.Bits, 0, 0),
            ResultSuccess);
  EXPECT_EQ(wideBlocks.InfoBytes(), ansi.Blocks.InfoBytes());
  EXPECT_EQ(wideBlocks.BitsBytes(), ansi.Blocks.BitsBytes());
}

const std::u16string kLongChineseName = std::u16string(60, u'\u56fe') + u".ppm";

INSTANTIATE_TEST_SUITE_P(Scripts, WideFileNames,
                         ::testing::Values(u"\u03a9\u03bc\u03ad\u03b3\u03b1.ppm",
                                           u"\u041a\u0438\u0440\u0438\u043b\u043b.ppm",
                                           u"\u56fe\u7247.ppm", u"\U0001D4AB.ppm",
                                           kLongChineseName.c_str()));

using WideFileName = ScratchDirectory;

TEST_F(WideFileName, WithHalfASurrogatePairOpensNothing) {
  const char16_t name[] = {u'/', 0xD800, u'.', u'p', 0};
  const std::u16string wide = std::filesystem::path(Directory()).u16string() + name;
  InfoRecord info;
  EXPECT_EQ(GetPictureInfoW(wide.c_str(), 0, kInputFile, &info.Record), ResultFileError);
  EXPECT_TRUE(info.Untouched());
  HGLOBAL blocks[2] = {kHostValue, kHostValue};
  EXPECT_EQ(GetPictureW(wide.c_str(), 0, kInputFile, &blocks[0], &blocks[1], 0, 0),
            ResultFileError);
  EXPECT_EQ(PlatformLiveResources(), kNothingHeld);
}

TEST(WideMemoryInput, ReadsTheBytesAsTheAnsiFormDoes) {
  const std::string picture = PpmPicture(5, 3);
  const auto* source = reinterpret_cast<LPCWSTR>(picture.data());
  const LONG_PTR size = static_cast<LONG_PTR>(picture.size());
  InfoRecord info;
  EXPECT_EQ(GetPictureInfoW(source, size, kInputMemory, &info.Record), ResultSuccess);
  info.ExpectFilled(5, 3);
  Bitmap blocks;
  ASSERT_EQ(GetPictureW(source, size, kInputMemory, &blocks.Info, &blocks.Bits, 0, 0),
            ResultSuccess);
  EXPECT_EQ(blocks.BitsBytes(), Decoded(picture.data(), size, kInputMemory).Blocks.BitsBytes());
}

}  // namespace

// GetPictureInfo: file and memory input, the exact 2,048-byte read, offsets,
// result codes, and a record written whole on success and not at all otherwise.
#include <cstring>
#include <fstream>

#include "support.h"

namespace {

// A picture padded with pixel bytes to the given file size.
std::string PictureOfSize(size_t size, unsigned width = 20, unsigned height = 30) {
  std::string picture = PpmPicture(width, height);
  picture.resize(size, 'p');
  return picture;
}

struct FileCase {
  const char* Name;
  std::string Contents;
  LONG Offset;
  UINT Flags;
  int32_t Result;
};

const FileCase kFileCases[] = {
    {"exactly_2048_bytes", PictureOfSize(kHeadBytes), 0, 0, ResultSuccess},
    {"one_byte_short", PictureOfSize(kHeadBytes - 1), 0, 0, ResultFileError},
    {"small_picture", PpmPicture(3, 2), 0, 0, ResultFileError},
    {"empty_file", "", 0, 0, ResultFileError},
    {"only_low_three_bits_count", PictureOfSize(kHeadBytes), 0, 8, ResultSuccess},
    {"picture_at_offset", std::string(512, 'x') + PictureOfSize(kHeadBytes), 512, 0, ResultSuccess},
    {"offset_at_end", PictureOfSize(4096), 4096, 0, ResultFileError},
    {"offset_past_end", PictureOfSize(4096), 5000, 0, ResultFileError},
    {"offset_of_2_gib_past_end", PictureOfSize(4096), LONG{-0x7FFFFFFF - 1}, 0, ResultFileError},
    {"offset_below_4_gib_past_end", PictureOfSize(4096), -1, 0, ResultFileError},
    {"not_a_picture", std::string(kHeadBytes, 'x'), 0, 0, ResultNotAccepted},
};

class PictureInfoFile : public ReleasesEverything,
                        public ::testing::WithParamInterface<FileCase> {};

TEST_P(PictureInfoFile, ReadsHeaderFromOffset) {
  const FileCase& c = GetParam();
  const TempFile file(c.Contents);
  InfoRecord info;
  EXPECT_EQ(GetPictureInfo(file.Path(), c.Offset, c.Flags, &info.Record), c.Result);
  if (c.Result == ResultSuccess) {
    info.ExpectFilled(20, 30);
  } else {
    EXPECT_TRUE(info.Untouched());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PictureInfoFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A host's long holds an offset's low 32 bits, so a picture 2 GiB or more
// into a file (an archive, say) is named by a negative one. The pictures lie
// in sparse files whose other bytes read as zero.
class PictureInfoFar : public ReleasesEverything, public ::testing::WithParamInterface<DWORD> {};

TEST_P(PictureInfoFar, ReadsOffsetAsUnsigned) {
  const DWORD at = GetParam();
  const TempFile file("");
  std::fstream(file.Path(), std::ios::in | std::ios::out | std::ios::binary).seekp(at)
      << PictureOfSize(kHeadBytes);
  InfoRecord info;
  EXPECT_EQ(GetPictureInfo(file.Path(), static_cast<LONG>(at), kInputFile, &info.Record),
            ResultSuccess);
  info.ExpectFilled(20, 30);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PictureInfoFar, ::testing::Values(0x80000000u, 0xFFFFF000u),
                         [](const auto& info) { return "at_" + std::to_string(info.param); });

struct MemoryCase {
  const char* Name;
  std::string Bytes;
  LONG Count;  // -1: the bytes' own size
  UINT Flags;
  int32_t Result;
};

const MemoryCase kMemoryCases[] = {
    {"picture", PpmPicture(3, 2), -1, 1, ResultSuccess},
    {"header_only", PpmHeader(3, 2), -1, 1, ResultSuccess},
    {"only_low_three_bits_count", PpmPicture(3, 2), -1, 0x9, ResultSuccess},
    {"count_cuts_header", PpmPicture(3, 2), 7, 1, ResultNotAccepted},
    {"count_zero", PpmPicture(3, 2), 0, 1, ResultNotAccepted},
    {"count_negative", PpmPicture(3, 2), -2, 1, ResultNotAccepted},
    {"count_least", PpmPicture(3, 2), kLeastCount, 1, ResultNotAccepted},
    {"count_least_but_one", PpmPicture(3, 2), kLeastCount + 1, 1, ResultNotAccepted},
    {"count_most", PpmPicture(3, 2), kMostCount, 1, ResultSuccess},
    {"not_a_picture", "P5\n3 2\n255\n", -1, 1, ResultNotAccepted},
};

class PictureInfoMemory : public ReleasesEverything,
                          public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(PictureInfoMemory, ReadsNoFurtherThanCount) {
  const MemoryCase& c = GetParam();
  const LONG count = c.Count == -1 ? static_cast<LONG>(c.Bytes.size()) : c.Count;
  InfoRecord info;
  EXPECT_EQ(GetPictureInfo(AsSource(c.Bytes), count, c.Flags, &info.Record), c.Result);
  if (c.Result == ResultSuccess) {
    info.ExpectFilled(3, 2);
  } else {
    EXPECT_TRUE(info.Untouched());
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, PictureInfoMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

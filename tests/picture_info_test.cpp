// GetPictureInfo: file and memory input, the exact 2,048-byte read, offsets,
// result codes, and a record written whole on success and not at all otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "support.h"

namespace {

// A picture padded with pixel bytes to the given file size.
std::string PictureOfSize(size_t size, unsigned width = 20, unsigned height = 30) {
  // resize pads with 'p' pixel bytes past the header or cuts the picture short, so kHeadBytes - 1
  // gives a file one byte short of the exact 2,048-byte read, which must fail as a file error.
  std::string picture = PpmPicture(width, height);
  picture.resize(size, 'p');
  return picture;
}

// Contents become a temporary file and Offset is the position the read starts at; on ResultSuccess
// the record must hold the 20 by 30 size that PictureOfSize uses by default.
struct FileCase {
  const char* Name;
  std::string Contents;
  LONG Offset;
  UINT Flags;
  int32_t Result;
};

// Flags 8 still means file input because only its low three bits, 0, count; the most negative
// offset is expected to read from the file's start rather than fail.
const FileCase kFileCases[] = {
    {"exactly_2048_bytes", PictureOfSize(kHeadBytes), 0, 0, ResultSuccess},
    {"one_byte_short", PictureOfSize(kHeadBytes - 1), 0, 0, ResultFileError},
    {"small_picture", PpmPicture(3, 2), 0, 0, ResultFileError},
    {"empty_file", "", 0, 0, ResultFileError},
    {"only_low_three_bits_count", PictureOfSize(kHeadBytes), 0, 8, ResultSuccess},
    {"picture_at_offset", std::string(512, 'x') + PictureOfSize(kHeadBytes), 512, 0, ResultSuccess},
    {"offset_at_end", PictureOfSize(4096), 4096, 0, ResultFileError},
    {"offset_past_end", PictureOfSize(4096), 5000, 0, ResultFileError},
    {"negative_offset_reads_from_start", PictureOfSize(4096), LONG{-0x7FFFFFFF - 1}, 0,
     ResultSuccess},
    {"not_a_picture", std::string(kHeadBytes, 'x'), 0, 0, ResultNotAccepted},
};

class PictureInfoFile : public ReleasesEverything,
                        public ::testing::WithParamInterface<FileCase> {};

TEST_P(PictureInfoFile, ReadsHeaderFromOffset) {
  const FileCase& c = GetParam();
  const TempFile file(c.Contents);
  InfoRecord info;
  // The record is checked after the call, so any failing case must leave every byte of it as
  // InfoRecord set it.
  EXPECT_EQ(GetPictureInfo(file.Path(), c.Offset, c.Flags, &info.Record), c.Result);
  if (c.Result == ResultSuccess) {
    info.ExpectFilled(20, 30);
  } else {
    EXPECT_TRUE(info.Untouched());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PictureInfoFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct MemoryCase {
  const char* Name;
  std::string Bytes;
  // -2 stands for a negative count in count_negative, since -1 here is replaced by the byte count.
  LONG Count;  // -1: the bytes' own size
  UINT Flags;
  int32_t Result;
};

// Flags 1 is memory input and 0x9 keeps 1 in its low three bits; 7 bytes cut the header short,
// while kMostCount succeeds on the 3 by 2 picture.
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
  // The -1 sentinel becomes the bytes' size, so "picture" passes its whole length as the count.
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

// A 64-bit host's offset is a 64-bit position: past 4 GiB in a sparse file it
// reaches the header there, not the bytes at its low 32 bits, and a
// negative one beyond 32 bits reads from the start.
TEST_F(ReleasesEverything, OffsetsAre64BitPositions) {
  // 2^32 + 8 has low 32 bits of 8, so a host that kept only those would read 8 bytes into the
  // small 4 by 1 picture instead of the 20 by 30 one written here.
  constexpr int64_t kFar = (int64_t{1} << 32) + 8;
  const TempFile file(PictureOfSize(kHeadBytes, 4, 1));
  const std::string far = PictureOfSize(kHeadBytes, 20, 30);
  const int fd = open(file.Path(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Writing past 4 GiB leaves a sparse gap; a short or failed write skips the test's assertions.
  const bool written = pwrite(fd, far.data(), far.size(), kFar) == static_cast<ssize_t>(far.size());
  close(fd);
  ASSERT_TRUE(written) << "this file system holds no sparse file past 4 GiB";

  InfoRecord atFar, beforeStart;
  EXPECT_EQ(GetPictureInfo(file.Path(), kFar, kInputFile, &atFar.Record), ResultSuccess);
  atFar.ExpectFilled(20, 30);
  // 8 - 2^32 is negative in 64 bits though its low 32 bits are 8; it must read from the start and
  // find the 4 by 1 header.
  EXPECT_EQ(GetPictureInfo(file.Path(), 8 - (int64_t{1} << 32), kInputFile, &beforeStart.Record),
            ResultSuccess);
  beforeStart.ExpectFilled(4, 1);
}

}  // namespace

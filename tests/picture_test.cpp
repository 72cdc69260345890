// GetPicture: file and memory input, offsets, short data, result codes, and
// handle variables written only on success.

#include <unistd.h>

#include <cstring>

#include "support.h"

namespace {

// The bitmap of bytes that are all there, decoded from memory.
std::string PixelsOf(const std::string& picture) {
  Decoded decoded(AsSource(picture), static_cast<LONG>(picture.size()), kInputMemory);
  EXPECT_EQ(decoded.Result, ResultSuccess);
  return decoded.Blocks.BitsBytes();
}

struct FileCase {
  const char* Name;
  std::string Contents;
  LONG Offset;
  UINT Flags;
  int32_t Result;
  std::string Picture;  // on success, what the bitmap must show
};

const std::string kPicture = PpmPicture(5, 3);
const std::string kShortPicture = kPicture.substr(0, kPicture.size() - 4);
const std::string kZeroedTail = kShortPicture + std::string(4, '\0');

// A file read in several pieces, with two-byte samples; cut inside a sample
// of its third piece, where the zeros after it stand in for the rest.
const std::string kLargePicture = PpmPicture(601, 201, 65535);
constexpr size_t kLargeSampleBytes = 601 * 201 * 6;
constexpr size_t kSamplesBeforeCut = 2 * kFilePieceBytes + 1;  // odd: inside a sample
static_assert(kLargeSampleBytes > kSamplesBeforeCut, "cut in the third piece or later");
const size_t kLargeCut = kLargePicture.size() - kLargeSampleBytes + kSamplesBeforeCut;
const std::string kLargeCutPicture = kLargePicture.substr(0, kLargeCut);
const std::string kLargeZeroedTail =
    kLargeCutPicture + std::string(kLargePicture.size() - kLargeCut, '\0');

// A picture whose last byte is alone in the file's second piece: a comment
// fills its header out to that length.
std::string PictureEndingOneBytePastAPiece() {
  // An odd width, so the bitmap pads its rows.
  constexpr DWORD kHeight = 63;
  constexpr DWORD kWidth = ((kFilePieceBytes - 512) / (6 * kHeight)) | 1;
  static_assert(kFilePieceBytes + 1 - 6 * kWidth * kHeight <= kHeaderReach,
                "the header lies within its reach");
  const std::string rest = std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n65535\n" +
                           PpmSamples(kWidth, kHeight, 65535);
  const size_t comment = kFilePieceBytes + 1 - rest.size() - std::strlen("P6\n#\n");
  return "P6\n#" + std::string(comment, 'c') + "\n" + rest;
}
const std::string kOneBytePastAPiece = PictureEndingOneBytePastAPiece();

const FileCase kFileCases[] = {
    {"picture", kPicture, 0, 0, ResultSuccess, kPicture},
    {"only_low_three_bits_count", kPicture, 0, 0x10, ResultSuccess, kPicture},
    {"picture_at_offset", "abcdefgh" + kPicture, 8, 0, ResultSuccess, kPicture},
    // The zeros at the block's end stand in for pixel data cut short.
    {"short_picture_at_offset", "abcd" + kShortPicture, 4, 0, ResultSuccess, kZeroedTail},
    {"short_picture", kShortPicture, 0, 0, ResultSuccess, kZeroedTail},
    {"negative_offset_reads_from_start", kPicture, LONG{-0x7FFFFFFF - 1}, 0, ResultSuccess,
     kPicture},
    {"offset_at_end", kPicture, static_cast<LONG>(kPicture.size()), 0, ResultNotAccepted, ""},
    {"offset_past_end", kPicture, 100000, 0, ResultNotAccepted, ""},
    {"empty_file", "", 0, 0, ResultNoMemory, ""},
    {"many_pieces", kLargePicture, 0, 0, ResultSuccess, kLargePicture},
    {"many_pieces_at_offset", "abc" + kLargePicture, 3, 0, ResultSuccess, kLargePicture},
    {"many_pieces_and_more_bytes", kLargePicture + std::string(100000, 'x'), 0, 0, ResultSuccess,
     kLargePicture},
    {"last_byte_alone_in_its_piece", kOneBytePastAPiece, 0, 0, ResultSuccess, kOneBytePastAPiece},
    {"many_pieces_cut", kLargeCutPicture, 0, 0, ResultSuccess, kLargeZeroedTail},
    {"many_pieces_cut_at_offset", "abcdefg" + kLargeCutPicture, 7, 0, ResultSuccess,
     kLargeZeroedTail},
    {"not_a_picture", "P3\n5 3\n255\n1 2 3", 0, 0, ResultNotAccepted, ""},
};

class PictureFile : public ReleasesEverything, public ::testing::WithParamInterface<FileCase> {};

TEST_P(PictureFile, DecodesFromOffset) {
  const FileCase& c = GetParam();
  const TempFile file(c.Contents);
  Decoded decoded(file.Path(), c.Offset, c.Flags);
  ASSERT_EQ(decoded.Result, c.Result);
  if (c.Result != ResultSuccess) return;
  EXPECT_EQ(GlobalSize(decoded.Blocks.Info), 44u);
  EXPECT_EQ(decoded.Blocks.BitsBytes(), PixelsOf(c.Picture));
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Once the bitmap is whole nothing more is read: the bytes after a picture,
// however many, cost no read, and a read that would fail there is never met.
using PictureFileReads = ReleasesEverything;

TEST_F(PictureFileReads, StopOnceTheBitmapIsWhole) {
  const auto callsFor = [](const std::string& contents) {
    const TempFile file(contents);
    PlatformFailCall(0);  // counts from here
    const Decoded decoded(file.Path(), 0, 0);
    EXPECT_EQ(decoded.Result, ResultSuccess);
    return PlatformFailableCalls();
  };
  EXPECT_EQ(callsFor(kPicture + std::string(2 * kFilePieceBytes, 'x')), callsFor(kPicture));
}

// A file of 4 GiB or more has no size in 32 bits, however its low 32 bits
// read: a sparse one whose size is 4 GiB plus the picture's gets the answer
// of a size that cannot be had, as in a 32-bit process, not the picture.
TEST_F(ReleasesEverything, FileOf4GiBOrMoreGetsNoBlock) {
  const TempFile file(kPicture);
  ASSERT_EQ(truncate(file.Path(), (off_t{1} << 32) + static_cast<off_t>(kPicture.size())), 0);
  Decoded decoded(file.Path(), 0, kInputFile);
  EXPECT_EQ(decoded.Result, ResultNoMemory);
}

// A file too large for one block beside its bitmap is read no further than
// its picture needs: a sparse one of 3 GiB that begins with the picture
// decodes as the picture.
TEST_F(ReleasesEverything, FileLargerThanAnyBlockDecodesFromItsFirstPiece) {
  const TempFile file(kPicture);
  ASSERT_EQ(truncate(file.Path(), off_t{3} << 30), 0);
  Decoded decoded(file.Path(), 0, kInputFile);
  ASSERT_EQ(decoded.Result, ResultSuccess);
  EXPECT_EQ(decoded.Blocks.BitsBytes(), PixelsOf(kPicture));
}

struct MemoryCase {
  const char* Name;
  std::string Bytes;
  LONG Count;
  UINT Flags;
  int32_t Result;
  std::string Picture;
};

const LONG kWhole = static_cast<LONG>(kPicture.size());

const MemoryCase kMemoryCases[] = {
    {"picture", kPicture, kWhole, 1, ResultSuccess, kPicture},
    {"only_low_three_bits_count", kPicture, kWhole, 0x11, ResultSuccess, kPicture},
    {"count_beyond_pixel_data_unused", kPicture + "extra", kWhole + 5, 1, ResultSuccess, kPicture},
    {"count_cuts_pixel_data", kPicture, kWhole - 4, 1, ResultSuccess, kZeroedTail},
    {"count_cuts_header", kPicture, 7, 1, ResultNotAccepted, ""},
    {"count_zero", kPicture, 0, 1, ResultNotAccepted, ""},
    {"count_negative", kPicture, -1, 1, ResultNotAccepted, ""},
    {"count_least", kPicture, kLeastCount, 1, ResultNotAccepted, ""},
    {"count_least_but_one", kPicture, kLeastCount + 1, 1, ResultNotAccepted, ""},
    // The vector loops may look a few bytes past the pixels where the count
    // lets them; the zeros give them room.
    {"count_most", kPicture + std::string(kHeadBytes, '\0'), kMostCount, 1, ResultSuccess,
     kPicture},
};

class PictureMemory : public ReleasesEverything,
                      public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(PictureMemory, ReadsNoFurtherThanCount) {
  const MemoryCase& c = GetParam();
  Decoded decoded(AsSource(c.Bytes), c.Count, c.Flags);
  ASSERT_EQ(decoded.Result, c.Result);
  if (c.Result == ResultSuccess) {
    EXPECT_EQ(decoded.Blocks.BitsBytes(), PixelsOf(c.Picture));
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, PictureMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using PictureArguments = ReleasesEverything;

TEST_F(PictureArguments, LastTwoAreNotLookedAt) {
  Bitmap blocks;
  EXPECT_EQ(GetPicture(AsSource(kPicture), kWhole, kInputMemory, &blocks.Info, &blocks.Bits, -1,
                       0x12345678),
            ResultSuccess);
}

}  // namespace

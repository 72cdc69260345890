// The header reader: which headers it accepts, the values it takes from them,
// where it leaves the cursor, and that it never reads past the input's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppm_file.h"

namespace {

// One table row. Width, Height, MaxValue and PixelOffset are compared only when Broken is None.
struct HeaderCase {
  const char* Name;
  std::string Input;
  HeaderRule Broken;  // the first rule the header breaks, or None
  DWORD Width = 0;
  DWORD Height = 0;
  DWORD MaxValue = 0;
  // For "P6\n3 2\n255\n" this is 11, the first byte after the maximum's line.
  size_t PixelOffset = 0;  // where the cursor stands on acceptance
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// The input is copied to a heap block of exactly its size, so a read past
// its end shows up under AddressSanitizer.
struct Parsed {
  // Bytes must stay declared before Picture: members are built in declaration order, and Picture
  // is handed Bytes' data.
  explicit Parsed(const std::string& input)
      : Bytes(input.begin(), input.end()), Picture(Bytes.data(), Bytes.size()) {
    Broken = Picture.FirstBrokenRule();
    Accepted = Broken == HeaderRule::None;
  }
  std::vector<BYTE> Bytes;
  TPPMFile Picture;
  HeaderRule Broken;
  bool Accepted;
};

// Worked cases: 4294967299 is 2^32 + 3 and reads as width 3; 18446744073709551619 is 2^64 + 3 and
// also gives 3; 1431655766 x 1 x 3 is 4,294,967,298, which would wrap to 2 in 32 bits, and is
// refused; -1 as a maximum gives 4294967295. A 24-byte dimensions line and a 12-byte maximum line
// are accepted, but one byte more is refused. 8192 x 8191 passes and 8192 x 8192 does not. In the
// 24-byte case the pixels begin at 3 + 24 + 1 + 3 + 1 = 32.
const HeaderCase kHeaderCases[] = {
    {"smallest_common", "P6\n3 2\n255\n", HeaderRule::None, 3, 2, 255, 11},
    {"one_pixel_max_zero", "P6\n1 1\n0\n", HeaderRule::None, 1, 1, 0, 9},
    {"comment_line", "P6\n# made by hand\n3 2\n255\n", HeaderRule::None, 3, 2, 255, 26},
    {"empty_comment", "P6\n#\n3 2\n255\n", HeaderRule::None, 3, 2, 255, 13},
    {"two_comments", "P6\n# a\n# b\n3 2\n255\n", HeaderRule::SizeNumbers},
    {"comment_after_dimensions", "P6\n3 2\n# a\n255\n", HeaderRule::MaximumNumber},
    {"tab_ends_comment", "P6\n# a\tb\n3 2\n255\n", HeaderRule::SizeLineLength},
    {"tab_ends_comment_into_dimensions", "P6\n# a\t3 2\n255\n", HeaderRule::None, 3, 2, 255, 15},
    {"magic_then_carriage_return", "P6\r\n3 2\n255\n", HeaderRule::Magic},
    {"dimensions_crlf", "P6\n3 2\r\n255\n", HeaderRule::MaximumLineLength},
    {"max_crlf_feeds_pixels", "P6\n3 2\n255\r\n", HeaderRule::None, 3, 2, 255, 11},
    {"magic_then_blank", "P6 3 2\n255\n", HeaderRule::Magic},
    {"magic_then_tab", "P6\t\n3 2\n255\n", HeaderRule::Magic},
    {"plain_magic", "P3\n3 2\n255\n", HeaderRule::Magic},
    {"lower_case_magic", "p6\n3 2\n255\n", HeaderRule::Magic},
    {"leading_blank", " P6\n3 2\n255\n", HeaderRule::Magic},
    {"byte_order_mark", "\xEF\xBB\xBFP6\n3 2\n255\n", HeaderRule::Magic},
    {"all_on_one_line", "P6\n3 2 255\n", HeaderRule::MaximumLineLength},
    {"all_on_one_line_pixels_form_max", "P6\n3 2 255\n7\nxyz", HeaderRule::None, 3, 2, 7, 13},
    {"dimensions_on_two_lines", "P6\n640\n480\n255\n", HeaderRule::SizeNumbers},
    {"leading_blanks", "P6\n  3 2\n255\n", HeaderRule::None, 3, 2, 255, 13},
    {"three_blanks_between", "P6\n3   2\n255\n", HeaderRule::None, 3, 2, 255, 13},
    {"signed_numbers", "P6\n+3 +2\n255\n", HeaderRule::None, 3, 2, 255, 13},
    {"sign_without_blank", "P6\n3+2\n255\n", HeaderRule::None, 3, 2, 255, 11},
    {"trailing_text", "P6\n3 2 x\n255\n", HeaderRule::None, 3, 2, 255, 13},
    {"comma", "P6\n3,2\n255\n", HeaderRule::SizeNumbers},
    {"detached_sign", "P6\n3 - 2\n255\n", HeaderRule::SizeNumbers},
    {"tab_between", "P6\n3\t2\n255\n", HeaderRule::SizeLineLength},
    {"double_sign", "P6\n3 ++2\n255\n", HeaderRule::SizeNumbers},
    {"one_number", "P6\n300\n255\n", HeaderRule::SizeNumbers},
    {"dimensions_24_bytes", "P6\n3 2" + Repeat(' ', 21) + "\n255\n", HeaderRule::None, 3, 2, 255,
     32},
    {"dimensions_25_bytes", "P6\n3 2" + Repeat(' ', 22) + "\n255\n", HeaderRule::SizeLineLength},
    {"dimensions_2_bytes", "P6\n32\n255\n", HeaderRule::SizeLineLength},
    {"largest_picture", "P6\n8192 8191\n255\n", HeaderRule::None, 8192, 8191, 255, 17},
    {"one_pixel_too_many", "P6\n8192 8192\n255\n", HeaderRule::PixelCount},
    {"zero_width", "P6\n0 480\n255\n", HeaderRule::PixelCount},
    {"zero_height", "P6\n640 0\n255\n", HeaderRule::PixelCount},
    {"minus_one_both", "P6\n-1 -1\n255\n", HeaderRule::PixelCount},
    {"product_wraps_32_bits", "P6\n1431655766 1\n255\n", HeaderRule::PixelCount},
    {"width_wraps", "P6\n4294967299 2\n255\n", HeaderRule::None, 3, 2, 255, 20},
    {"minus_zero_width", "P6\n-0 2\n255\n", HeaderRule::PixelCount},
    {"accumulator_wraps_64_bits", "P6\n18446744073709551619 2\n255\n", HeaderRule::None, 3, 2, 255,
     30},
    {"accumulator_out_of_room", "P6\n18446744073709551620 2\n255\n", HeaderRule::PixelCount},
    {"negative_accumulator_out_of_room", "P6\n-18446744073709551620 2\n255\n",
     HeaderRule::PixelCount},
    {"max_65535", "P6\n3 2\n65535\n", HeaderRule::None, 3, 2, 65535, 13},
    {"max_signed", "P6\n3 2\n+255\n", HeaderRule::None, 3, 2, 255, 12},
    {"max_minus_one", "P6\n3 2\n-1\n", HeaderRule::None, 3, 2, 4294967295u, 10},
    {"max_trailing_text", "P6\n3 2\n255 x\n", HeaderRule::None, 3, 2, 255, 13},
    {"max_12_digits", "P6\n3 2\n000000000255\n", HeaderRule::None, 3, 2, 255, 20},
    {"max_13_bytes", "P6\n3 2\n0000000000255\n", HeaderRule::MaximumLineLength},
    {"max_not_a_number", "P6\n3 2\nabc\n", HeaderRule::MaximumNumber},
    {"max_empty", "P6\n3 2\n\n", HeaderRule::MaximumLineLength},
    {"max_blanks", "P6\n3 2\n   \n", HeaderRule::MaximumNumber},
    {"high_bytes_end_numbers", "P6\n3 2\x80\n25\x7F\n", HeaderRule::None, 3, 2, 25, 12},
    // 0x1F, the last control byte, ends the size line; the maximum's line is then empty.
    {"unit_separator_ends_line", "P6\n3 2\x1F\n255\n", HeaderRule::MaximumLineLength},
    {"nothing", "", HeaderRule::Magic},
    {"magic_only", "P6\n", HeaderRule::SizeLineLength},
    {"cut_in_dimensions", "P6\n3 ", HeaderRule::SizeLineLength},
    // Zeros stand in for what follows the end, and a zero ends a line.
    {"cut_after_max_digits", "P6\n3 2\n255", HeaderRule::None, 3, 2, 255, 10},
};

class HeaderReader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderReader, AcceptsOrRejects) {
  const HeaderCase& expected = GetParam();
  Parsed parsed(expected.Input);
  // ASSERT stops the test on a wrong rule, so the field checks never compare values from a refused
  // header.
  ASSERT_EQ(parsed.Broken, expected.Broken);
  if (!parsed.Accepted) return;
  const TPPMFile& picture = parsed.Picture;
  EXPECT_EQ(picture.Width, expected.Width);
  EXPECT_EQ(picture.Height, expected.Height);
  EXPECT_EQ(picture.MaxValue, expected.MaxValue);
  EXPECT_EQ(picture.ImageSize, expected.Width * expected.Height * 3);
  // The cursor's distance from Data is where the pixel bytes begin.
  EXPECT_EQ(static_cast<size_t>(picture.Cursor - picture.Data), expected.PixelOffset);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeaderReader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HeaderReaderComment, KeepsTextWithoutMark) {
  // The mark is dropped, and the bytes 0x7F and 0xFF are kept as they are.
  Parsed parsed("P6\n# \x7F\xFF text\n3 2\n255\n");
  ASSERT_TRUE(parsed.Accepted);
  EXPECT_STREQ(parsed.Picture.Comment, " \x7F\xFF text");
}

TEST(HeaderReaderComment, EmptyWithoutCommentLine) {
  Parsed parsed("P6\n3 2\n255\n");
  ASSERT_TRUE(parsed.Accepted);
  EXPECT_STREQ(parsed.Picture.Comment, "");
}

struct CommentLengthCase {
  size_t Length;
  std::string After;
  bool Accepted;
};

class HeaderReaderCommentLength : public ::testing::TestWithParam<CommentLengthCase> {};

// A comment line keeps at most 1,023 bytes; its rest is read as the next line.
TEST_P(HeaderReaderCommentLength, CutsAfter1023Bytes) {
  const CommentLengthCase& c = GetParam();
  const std::string text = Repeat('c', c.Length - c.After.size()) + c.After;
  Parsed parsed("P6\n#" + text + "\n3 2\n255\n");
  ASSERT_EQ(parsed.Accepted, c.Accepted);
  if (c.Accepted) {
    EXPECT_EQ(std::string(parsed.Picture.Comment), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, HeaderReaderCommentLength,
                         ::testing::Values(CommentLengthCase{1022, "", true},
                                           CommentLengthCase{1023, "", false}));

TEST(HeaderReaderCommentLength, RestOfLongCommentIsDimensionsLine) {
  // The 1,023 c bytes fill the comment, and "3 2" after them on the same line becomes the
  // dimensions line.
  Parsed parsed("P6\n#" + Repeat('c', 1023) + "3 2\n255\n");
  ASSERT_TRUE(parsed.Accepted);
  EXPECT_EQ(parsed.Picture.Width, 3u);
  EXPECT_EQ(parsed.Picture.Height, 2u);
  EXPECT_EQ(std::string(parsed.Picture.Comment), Repeat('c', 1023));
}

// Where the reader found each line, which brindle's explanation of a refusal
// shows: its start, the bytes it kept, and whether it cut the line there.
// A line the reader did not come to starts at 0.
std::string Shown(const HeaderLine& line) {
  // For "P6\n# made by hand\n..." the comment line shows 4+13: it starts after "P6\n#" and keeps "
  // made by hand".
  return std::to_string(line.Start) + "+" + std::to_string(line.Length) + (line.Cut ? " cut" : "");
}

TEST(HeaderReaderLines, RecordsWhereEachLineLiesAndWhereItWasCut) {
  struct LinesCase {
    std::string Input;
    const char* Comment;
    const char* Size;
    const char* Maximum;
  };
  // For the 1,025-byte comment, 1,023 bytes are kept, the remaining "cc" is read as the dimensions
  // line starting at 4 + 1023 = 1027, and it is refused, so the maximum's line is never reached.
  const LinesCase cases[] = {
      {"P6\n# made by hand\n3 2\n255\n", "4+13", "18+3", "22+3"},
      {"P6\n3 2\n", "0+0", "3+3", "7+0"},  // the maximum's line starts at the end
      {"P6\n#" + Repeat('c', 1025) + "\n3 2\n255\n", "4+1023 cut", "1027+2", "0+0"},
      {"P6\n" + Repeat(' ', 40) + "\n3 2\n255\n", "0+0", "3+31 cut", "0+0"},
  };
  for (const LinesCase& c : cases) {
    const Parsed parsed(c.Input);
    EXPECT_EQ(Shown(parsed.Picture.CommentLine), c.Comment) << c.Input;
    EXPECT_EQ(Shown(parsed.Picture.SizeLine), c.Size) << c.Input;
    EXPECT_EQ(Shown(parsed.Picture.MaximumLine), c.Maximum) << c.Input;
  }
}

// The bytes behind the end would complete a valid header; they must not count.
TEST(HeaderReaderInputEnd, NeverReadsPastEnd) {
  const std::string whole = "P6\n3 2\n255\n";
  // "P6\n3 2\n" is 7 bytes; no prefix up to that length may be accepted, though the full 11 bytes
  // would be.
  const size_t beforeMaxValue = 7;
  for (size_t size = 0; size <= beforeMaxValue; ++size) {
    TPPMFile picture(reinterpret_cast<const BYTE*>(whole.data()), size);
    EXPECT_FALSE(picture.ReadHeader()) << "accepted with only " << size << " bytes";
    EXPECT_LE(picture.Cursor, picture.End);
  }
}

// Each case's first bytes are read alike whether the case goes on after
// them or zeros do, which is what the reader makes of its end.
TEST(HeaderReaderInputEnd, ReadsAlikeWhateverLiesPastTheEnd) {
  // The rule, the three lines and the cursor are joined into one string, so a single comparison
  // covers them all.
  const auto reading = [](const std::string& bytes, size_t size) {
    TPPMFile picture(reinterpret_cast<const BYTE*>(bytes.data()), size);
    const HeaderRule broken = picture.FirstBrokenRule();
    return std::to_string(static_cast<int>(broken)) + " " + Shown(picture.CommentLine) + " " +
           Shown(picture.SizeLine) + " " + Shown(picture.MaximumLine) + " " +
           std::to_string(picture.Cursor - picture.Data);
  };
  for (const HeaderCase& c : kHeaderCases) {
    for (size_t size = 0; size <= c.Input.size(); ++size) {
      // The copy is given the same size, so only the bytes past the end differ, and kHeaderReach
      // zeros cover all the reader could look at.
      const std::string zeroTailed = c.Input.substr(0, size) + std::string(kHeaderReach, '\0');
      EXPECT_EQ(reading(c.Input, size), reading(zeroTailed, size))
          << c.Name << ", first " << size << " bytes";
    }
  }
}

TEST(HeaderReaderInputEnd, LooksNoFurtherThanHeaderReach) {
  // The line lengths are 4 + 1022 + 1, then 24 + 1, then 12 + 1, which sums to 1,065: each line is
  // at its longest accepted length, and two bytes short of kHeaderReach.
  const std::string input =
      "P6\n#" + Repeat('c', 1022) + "\n" + "3 2" + Repeat(' ', 21) + "\n" + "000000000255" + "\n";
  ASSERT_EQ(input.size(), kHeaderReach - 2);
  Parsed parsed(input);
  ASSERT_TRUE(parsed.Accepted);
  // The cursor stands at the input's end, 1,065, the last pixel offset the fuzz target allows.
  EXPECT_EQ(static_cast<size_t>(parsed.Picture.Cursor - parsed.Picture.Data), input.size());
}

}  // namespace

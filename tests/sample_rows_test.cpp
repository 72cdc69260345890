// The bitmap builder with each set of sample loops this processor runs.
// A row's last pixels go through the vector loops again where the portable
// ones would take more than one; against the portable loops, for every
// width up to a few chunks, input that ends with the pixels, goes on or
// stops short. The input is a copy of exactly its size and the pixel
// block exactly the bitmap's, so a read or write past either shows up under
// AddressSanitizer.
#include <string>
#include <vector>

#include "loop_sets.h"
#include "ppm_file.h"
#include "support.h"

namespace {

constexpr unsigned kWidestRow = 23;  // four chunks and every tail
constexpr unsigned kHeights[] = {1, 3};
constexpr unsigned kMaxima[] = {255, 100, 15, 65535, 1023, 40000};
constexpr int kInputEnds[] = {0, 7, -5};  // bytes after the pixels; below 0, bytes missing

std::string PixelBlock(LoopSet loops, const std::string& input) {
  ChooseLoopSet(loops);
  const std::vector<BYTE> copy(input.begin(), input.end());
  TPPMFile picture(copy.data(), copy.size());
  EXPECT_TRUE(picture.ReadHeader());
  EXPECT_TRUE(picture.MakeBitmap());
  const Bitmap blocks{picture.hInfo, picture.hBits};
  ChooseLoopSet(BestLoopSet());
  return blocks.BitsBytes();
}

class RowsTest : public ::testing::TestWithParam<LoopSet> {
 protected:
  void SetUp() override { SkipUnlessRun(GetParam()); }
};

TEST_P(RowsTest, MatchPortableLoopsForEveryWidthAndInputEnd) {
  for (const unsigned maxValue : kMaxima) {
    for (const unsigned height : kHeights) {
      for (unsigned width = 1; width <= kWidestRow; ++width) {
        const std::string whole = PpmPictureWithAnySamples(width, height, maxValue);
        for (const int end : kInputEnds) {
          const std::string input = end >= 0
                                        ? whole + std::string(static_cast<size_t>(end), '\x5A')
                                        : whole.substr(0, whole.size() - static_cast<size_t>(-end));
          ASSERT_EQ(PixelBlock(GetParam(), input), PixelBlock(LoopSet::Portable, input))
              << LoopSetName(GetParam()) << ", " << width << "x" << height << " max " << maxValue
              << ", input end " << end;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachSet, RowsTest, EachVectorLoopSet(), LoopSetTestName);

}  // namespace

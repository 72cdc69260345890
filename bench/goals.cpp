#include "goals.h"

namespace {

constexpr unsigned kLargestByteMax = 255;
constexpr size_t kSmallPixels = 640 * 480;
constexpr size_t kGoalPixels = 1920 * 1080;

constexpr double kLargeCopyLimit = 1.10;  // maximum 255, 1920x1080 and larger
constexpr double kSmallCopyLimit = 1.25;  // maximum 255, 640x480
constexpr double kFileLimit = 1.10;       // maximum 255, 1920x1080 and larger, from files
constexpr double kWordLimit = 1.5;        // two-byte samples, 1920x1080
constexpr double kScaledLimit = 1.25;     // one-byte samples below 255, 1920x1080
constexpr double kSse2Limit = 2.0;        // the SSE2 loops, maximum 255, 1920x1080 and larger

double MemoryLimit(const PictureShape& shape, LoopSet loops) {
  if (loops == LoopSet::Portable) return 0;
  const size_t pixels = size_t{shape.Width} * shape.Height;
  if (shape.MaxValue == kLargestByteMax) {
    if (pixels >= kGoalPixels) return loops == LoopSet::Sse2 ? kSse2Limit : kLargeCopyLimit;
    return pixels == kSmallPixels && loops != LoopSet::Sse2 ? kSmallCopyLimit : 0;
  }
  if (pixels != kGoalPixels || loops == LoopSet::Sse2) return 0;
  return SampleBytes(shape) == 2 ? kWordLimit : kScaledLimit;
}

}  // namespace

double FloorLimit(const PictureShape& shape, GoalInput input, LoopSet loops) {
  if (input == GoalInput::kMemory) return MemoryLimit(shape, loops);
  const bool large = size_t{shape.Width} * shape.Height >= kGoalPixels;
  return shape.MaxValue == kLargestByteMax && large ? kFileLimit : 0;
}

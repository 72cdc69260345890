// The speed goals both benchmarks judge GetPicture by: the native one for
// each set of loops, the real module's under Wine for the set it chose.
#pragma once

#include <cstdint>
#include <ostream>

#include "bitmap_header.h"
#include "pictures.h"
#include "sample_loops.h"

enum class GoalInput { kMemory, kFile };

// The two goals that no floor judges, as the table and the verdicts name them.
constexpr char kFasterGoal[] = "faster than stb_image and libnetpbm";
constexpr char kPeakGoal[] = "peak ≤ bitmap + header + 1 MiB";

// What file input may hold beyond the bitmap's two blocks: its buffer, and
// the blocks' bookkeeping (headers, page rounding).
constexpr int64_t kFileBufferAllowance = 1024 * 1024;
constexpr int64_t kBookkeepingBytes = 16 * 1024;

// Whether a peak of blocks alive during one call meets kPeakGoal.
inline bool PeakMet(int64_t peak, int64_t bitmapBytes) {
  return peak <= bitmapBytes + static_cast<int64_t>(kBitmapHeaderBlockSize) + kFileBufferAllowance +
                     kBookkeepingBytes;
}

// The most times its reference's time GetPicture may take on a picture
// with this input and these loops, or 0 where no goal is set. Memory input
// is held to the floor (the larger of the input's and the bitmap's pixel
// bytes copied into a fresh block), file input to GetPicture with the same
// bytes in memory: what a host waits for beyond that is the file's reading.
double FloorLimit(const PictureShape& shape, GoalInput input, LoopSet loops);

// What each input's goal is judged against: "floor" or "memory input".
const char* ReferenceName(GoalInput input);

// The goals as a Markdown table: pictures, loops, input and goal.
void WriteGoals(std::ostream& out);

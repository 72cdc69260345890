// The speed goals both benchmarks judge GetPicture by: the native one for
// each set of loops, the real module's under Wine for the set it chose.
#pragma once

#include <ostream>

#include "pictures.h"
#include "sample_loops.h"

enum class GoalInput { kMemory, kFile };

// The two goals that no floor judges, as the table and the verdicts name them.
constexpr char kFasterGoal[] = "faster than stb_image and libnetpbm";
constexpr char kPeakGoal[] = "peak ≤ file + bitmap";

// The most times its floor's time GetPicture may take on a picture with
// this input and these loops, or 0 where no goal is set. Memory input is
// held to the floor (the larger of the input's and the bitmap's pixel
// bytes copied into a fresh block), file input to the floor for files (the
// file read into a zero-filled block as the platform places it, then the
// floor's copy).
double FloorLimit(const PictureShape& shape, GoalInput input, LoopSet loops);

// "floor" or "floor for files".
const char* FloorName(GoalInput input);

// The goals as a Markdown table: pictures, loops, input and goal.
void WriteGoals(std::ostream& out);

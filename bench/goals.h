// The speed goals both benchmarks judge GetPicture by: the native one for
// each set of loops, the real module's under Wine for the set it chose.
#pragma once

#include "pictures.h"
#include "sample_loops.h"

enum class GoalInput { kMemory, kFile };

// The most times the floor's time GetPicture may take on a picture with
// this input and these loops (for file input, the floor for files), or 0
// where no goal is set: the portable loops have none from memory.
double FloorLimit(const PictureShape& shape, GoalInput input, LoopSet loops);

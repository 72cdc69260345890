/*
 * Holds the benchmark's speed goals in one ordered table. Each entry gives an input kind, the
 * Markdown table's text, a time-ratio limit and a predicate over picture shape and loop set.
 * FloorLimit returns the limit of the first entry whose input matches and whose predicate holds,
 * so entry order decides overlaps. WriteGoals prints every entry, adds the peak goal under each
 * file entry, and ends with the goal of beating both decoders.
 */
#include "goals.h"

#include <cstdio>

#include "ppm_pictures.h"

namespace {

// These are 307200 and 2073600 pixels.
constexpr size_t kSmallPixels = 640 * 480;
constexpr size_t kGoalPixels = 1920 * 1080;

// The size_t keeps Width times Height from wrapping.
size_t Pixels(const PictureShape& shape) { return size_t{shape.Width} * shape.Height; }

// Which pictures and loops a goal is for.
bool LargeUnchanged(const PictureShape& shape, LoopSet loops) {
  return shape.MaxValue == kLargestByteMax && Pixels(shape) >= kGoalPixels &&
         loops != LoopSet::Sse2;
}
bool SmallUnchanged(const PictureShape& shape, LoopSet loops) {
  return shape.MaxValue == kLargestByteMax && Pixels(shape) == kSmallPixels &&
         loops != LoopSet::Sse2;
}
// The SSE2 loops get their own, looser limit on the same pictures.
bool LargeUnchangedBySse2(const PictureShape& shape, LoopSet loops) {
  return shape.MaxValue == kLargestByteMax && Pixels(shape) >= kGoalPixels &&
         loops == LoopSet::Sse2;
}
// Both ends of the range are inclusive, and the picture must have exactly 1920x1080 pixels.
bool Scaled(const PictureShape& shape, LoopSet loops, unsigned lowest, unsigned highest) {
  return shape.MaxValue >= lowest && shape.MaxValue <= highest && Pixels(shape) == kGoalPixels &&
         loops != LoopSet::Sse2;
}
// The three ranges split the maxima: only the largest word value, everything from one above the
// largest byte value up to one below that, and 1 up to one below the largest byte value.
bool FullWords(const PictureShape& shape, LoopSet loops) {
  return Scaled(shape, loops, kLargestWordMax, kLargestWordMax);
}
bool OtherWords(const PictureShape& shape, LoopSet loops) {
  return Scaled(shape, loops, kLargestByteMax + 1, kLargestWordMax - 1);
}
bool ScaledBytes(const PictureShape& shape, LoopSet loops) {
  return Scaled(shape, loops, 1, kLargestByteMax - 1);
}
// File goals ignore the loop set, because the module's own check picks it.
bool LargeUnchangedFromFiles(const PictureShape& shape, LoopSet) {
  return shape.MaxValue == kLargestByteMax && Pixels(shape) >= kGoalPixels;
}
bool FullWordsFromFiles(const PictureShape& shape, LoopSet) {
  return shape.MaxValue == kLargestWordMax && Pixels(shape) == kGoalPixels;
}

// Pictures and Loops are only text for the table, while Applies does the selecting.
struct SpeedGoal {
  GoalInput Input;
  const char* Pictures;
  const char* Loops;
  double Limit;
  bool (*Applies)(const PictureShape& shape, LoopSet loops);
};

// The portable loops have no goal; the first goal that applies counts.
const SpeedGoal kSpeedGoals[] = {
    {GoalInput::kMemory, "maximum 255, 1920x1080 and larger", "AVX2, SSSE3", 1.10, LargeUnchanged},
    {GoalInput::kMemory, "maximum 255, 640x480", "AVX2, SSSE3", 1.25, SmallUnchanged},
    {GoalInput::kMemory, "maximum 255, 1920x1080 and larger", "SSE2", 2.0, LargeUnchangedBySse2},
    {GoalInput::kMemory, "maximum 65535, 1920x1080", "AVX2, SSSE3", 1.5, FullWords},
    {GoalInput::kMemory, "maxima 256 to 65534, 1920x1080", "AVX2, SSSE3", 2.0, OtherWords},
    {GoalInput::kMemory, "maxima below 255, 1920x1080", "AVX2, SSSE3", 1.25, ScaledBytes},
    {GoalInput::kFile, "maximum 255, 1920x1080 and larger", "the plug-in's choice", 1.10,
     LargeUnchangedFromFiles},
    {GoalInput::kFile, "maximum 65535, 1920x1080", "the plug-in's choice", 1.15,
     FullWordsFromFiles},
};

}  // namespace

// Memory input is judged against the copy floor, and file input against GetPicture from memory.
const char* ReferenceName(GoalInput input) {
  return input == GoalInput::kMemory ? "floor" : "memory input";
}

double FloorLimit(const PictureShape& shape, GoalInput input, LoopSet loops) {
  // Only memory input is excluded here, because the file predicates ignore the loops. Example: a
  // 1920x1080 picture with maximum 255 and AVX2 loops on memory input matches the first entry and
  // gets 1.10.
  if (input == GoalInput::kMemory && loops == LoopSet::Portable) return 0;
  for (const SpeedGoal& goal : kSpeedGoals) {
    if (goal.Input == input && goal.Applies(shape, loops)) return goal.Limit;
  }
  return 0;
}

void WriteGoals(std::ostream& out) {
  out << "| Pictures | Loops | Input | Goal |\n|---|---|---|---|\n";
  for (const SpeedGoal& goal : kSpeedGoals) {
    char limit[64];
    // Gives, for example, "≤ 1.10 × floor". The symbols take several UTF-8 bytes each, which the
    // 64-byte buffer leaves room for.
    std::snprintf(limit, sizeof limit, "≤ %.2f × %s", goal.Limit, ReferenceName(goal.Input));
    const bool memory = goal.Input == GoalInput::kMemory;
    const char* row = memory ? "| memory | " : "| file | ";
    out << "| " << goal.Pictures << " | " << goal.Loops << " " << row << limit << " |\n";
    // The peak is judged wherever the file input's speed is.
    if (!memory)
      out << "| " << goal.Pictures << " | " << goal.Loops << " " << row << kPeakGoal << " |\n";
  }
  // This goal holds for every picture, so it gets a single row outside the table's loop.
  out << "| every picture | AVX2, SSSE3, SSE2 | memory | " << kFasterGoal << " |\n";
}

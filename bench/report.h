// The benchmark's contenders, its results as a Markdown table with the
// goals they meet or miss, and the data for the throughput chart.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pictures.h"
#include "rounds.h"
#include "sample_loops.h"

enum class ContenderKind {
  kMemoryInput,  // GetPicture, the file's bytes in memory
  kFileInput,    // GetPicture, the file by name
  kFloor,        // bench/goals.h
  kFileFloor,
  kEarlierFloor,  // the floor of earlier runs
  kStbImage,
  kNetpbm,
};

struct Contender {
  ContenderKind Kind;
  LoopSet Loops;  // the sample loops GetPicture is timed with

  std::string Name() const;
};

// The first contender of a kind; every list has one of each but GetPicture's.
size_t IndexOf(const std::vector<Contender>& contenders, ContenderKind kind);
// The contender of that kind and loops.
size_t IndexOf(const std::vector<Contender>& contenders, const Contender& contender);

struct Measurement {
  bool Correct = true;  // its bitmap equals GetPicture's (floors make none)
  Timings Time;
  int64_t PeakHeapBytes = 0;
};

struct PictureResults {
  PictureShape Shape;
  size_t FileBytes;
  std::vector<Measurement> Of;  // one for each contender, in their order
};

void WriteMarkdown(std::ostream& out, const std::vector<Contender>& contenders,
                   const std::vector<PictureResults>& results, const std::string& machine);

// One line per picture of maximum 255: its pixel bytes, then each
// contender's throughput in GB/s but the earlier floor's; a header line
// names the columns.
void WriteChartData(std::ostream& out, const std::vector<Contender>& contenders,
                    const std::vector<PictureResults>& results);

// The vector sets of sample loops, for tests that run once with each and
// hold it to the portable loops.
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "samples.h"

// Every set but the portable one, which comes first.
inline auto EachVectorLoopSet() {
  return ::testing::ValuesIn(std::next(std::begin(kLoopSets)), std::end(kLoopSets));
}

// A set this processor lacks is skipped by name, so a run shows what it left
// out; the loop choice test fails where the processor has a set but it is not run.
inline void SkipUnlessRun(LoopSet loops) {
  if (!ProcessorRuns(loops)) GTEST_SKIP() << LoopSetName(loops) << " loops: not on this processor";
}

inline std::string LoopSetTestName(const ::testing::TestParamInfo<LoopSet>& info) {
  return LoopSetName(info.param);
}

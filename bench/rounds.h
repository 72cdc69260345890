// Interleaved rounds: each round runs one batch of calls of every contender
// in turn, so whatever else the machine does at a time weighs on all of them
// alike, and ratios between contenders are taken within a round.
#pragma once

#include <functional>
#include <vector>

// One contender's time per call, one figure a round.
struct Timings {
  std::vector<double> Seconds;      // CPU time of the benchmark's thread
  std::vector<double> WallSeconds;  // wall-clock time
};

using Call = std::function<void()>;

// Runs the calls in rounds for about the given time, never fewer than a
// handful of rounds; each batch is as many calls as take a few milliseconds.
std::vector<Timings> TimeInRounds(const std::vector<Call>& calls, double seconds);

double MedianSeconds(const Timings& timings);
double MedianWallSeconds(const Timings& timings);

// The median over the rounds of a's time over b's in the same round; the
// second gives it by the wall clock.
double MedianRatio(const Timings& a, const Timings& b);
double MedianWallRatio(const Timings& a, const Timings& b);

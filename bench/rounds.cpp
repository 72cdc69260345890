#include "rounds.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBatchSeconds = 0.01;
constexpr double kMostBatchCalls = 1e6;
constexpr int kFewestRounds = 7;
constexpr int kMostRounds = 41;

double Clock(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Batch {
  int Calls;
  double Seconds;
  double WallSeconds;
};

Batch RunBatch(const Call& call, int calls) {
  const double wallStart = Clock(CLOCK_MONOTONIC);
  const double start = Clock(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < calls; ++i) call();
  return {calls, Clock(CLOCK_THREAD_CPUTIME_ID) - start, Clock(CLOCK_MONOTONIC) - wallStart};
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double MedianQuotient(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> quotients;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) quotients.push_back(a[i] / b[i]);
  return Median(quotients);
}

}  // namespace

std::vector<Timings> TimeInRounds(const std::vector<Call>& calls, double seconds) {
  // One call each to warm up, one to size the batches, by the wall clock,
  // which has the finer steps everywhere.
  std::vector<int> batchCalls;
  double roundSeconds = 0;
  for (const Call& call : calls) {
    RunBatch(call, 1);
    const double once = std::max(RunBatch(call, 1).WallSeconds, kBatchSeconds / kMostBatchCalls);
    batchCalls.push_back(std::max(1, static_cast<int>(kBatchSeconds / once)));
    roundSeconds += batchCalls.back() * once;
  }
  int rounds = static_cast<int>(seconds / roundSeconds) | 1;  // odd, for a middle value
  rounds = std::clamp(rounds, kFewestRounds, kMostRounds);

  std::vector<Timings> timings(calls.size());
  for (int round = 0; round < rounds; ++round) {
    // Each round starts with another contender, so none always follows the same one.
    for (size_t k = 0; k < calls.size(); ++k) {
      const size_t who = (k + static_cast<size_t>(round)) % calls.size();
      const Batch batch = RunBatch(calls[who], batchCalls[who]);
      timings[who].Seconds.push_back(batch.Seconds / batch.Calls);
      timings[who].WallSeconds.push_back(batch.WallSeconds / batch.Calls);
    }
  }
  return timings;
}

double MedianSeconds(const Timings& timings) { return Median(timings.Seconds); }

double MedianWallSeconds(const Timings& timings) { return Median(timings.WallSeconds); }

double MedianRatio(const Timings& a, const Timings& b) {
  return MedianQuotient(a.Seconds, b.Seconds);
}

double MedianWallRatio(const Timings& a, const Timings& b) {
  return MedianQuotient(a.WallSeconds, b.WallSeconds);
}

#include "rounds.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

constexpr double kBatchSeconds = 0.02;
constexpr int kSizingCalls = 3;
constexpr double kMostBatchCalls = 1e6;
constexpr int kFewestRounds = 7;
constexpr int kMostRounds = 41;
constexpr unsigned kOrderSeed = 12;  // the same orders every run

double Clock(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Batch {
  double Seconds;
  double WallSeconds;
};

Batch RunBatch(const Call& call, int calls) {
  const double wallStart = Clock(CLOCK_MONOTONIC);
  const double start = Clock(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < calls; ++i) call();
  return {Clock(CLOCK_THREAD_CPUTIME_ID) - start, Clock(CLOCK_MONOTONIC) - wallStart};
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
  // A call each to warm up, then the fastest of a few to size the batches
  // alike in time, by the wall clock, which has the finer steps everywhere:
  // whatever a batch pays once then weighs the same on every contender.
  for (const Call& call : calls) call();
  std::vector<int> batchCalls;
  double roundSeconds = 0;
  for (const Call& call : calls) {
    double once = kBatchSeconds;
    for (int i = 0; i < kSizingCalls; ++i) once = std::min(once, RunBatch(call, 1).WallSeconds);
    once = std::max(once, kBatchSeconds / kMostBatchCalls);
    batchCalls.push_back(std::max(1, static_cast<int>(kBatchSeconds / once)));
    roundSeconds += batchCalls.back() * once;
  }
  int rounds = static_cast<int>(seconds / roundSeconds) | 1;  // odd, for a middle value
  rounds = std::clamp(rounds, kFewestRounds, kMostRounds);

  // Each round takes the contenders in an order of its own, so none always
  // follows the same one, and each batch starts after an untimed call: the
  // one before may have left the caches full of other data (the decoders
  // compared hold several copies of a picture), which would weigh on
  // whichever contender always came next.
  std::vector<Timings> timings(calls.size());
  std::vector<size_t> order(calls.size());
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 shuffle(kOrderSeed);
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const size_t who : order) {
      calls[who]();
      const Batch batch = RunBatch(calls[who], batchCalls[who]);
      timings[who].Seconds.push_back(batch.Seconds / batchCalls[who]);
      timings[who].WallSeconds.push_back(batch.WallSeconds / batchCalls[who]);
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

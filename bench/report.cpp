/*
 * Turns the measurements of every picture into the Markdown report and the chart data.
 * WriteMarkdown walks each picture and contender through Verdicts twice: first to count the goals
 * met and list the ones missed, then to write one table row each through WriteRow. Which goals a
 * row gets depends on its kind. Memory input is judged against the floor and the two other
 * decoders. File input is judged against memory input with the same loops, and on its peak heap.
 * Each PictureResults's Of is read with the contenders' indices, found by IndexOf.
 */
#include "report.h"

#include <cstdio>

#include "goals.h"
#include "ppm_pictures.h"

namespace {

// Divisors that turn seconds and bytes into the units shown.
constexpr double kMillisecond = 1e-3;
constexpr double kGigabyte = 1e9;
constexpr double kKibibyte = 1024;
constexpr double kMebibyte = 1024 * 1024;

// snprintf cuts output longer than 63 characters and always ends the text; each pattern here
// formats one number.
std::string Format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Below 1 MiB the size is given in KiB, else in MiB: 512,000 bytes gives "500.0 KiB" and 1,572,864
// gives "1.5 MiB".
std::string ByteSize(double bytes) {
  return bytes < kMebibyte ? Format("%.1f KiB", bytes / kKibibyte)
                           : Format("%.1f MiB", bytes / kMebibyte);
}

// The file's pixel bytes over the median CPU seconds per call, in decimal GB/s: 6,220,800 pixel
// bytes in 2 ms gives 3.11.
double Throughput(const PictureResults& results, const Measurement& measurement) {
  return static_cast<double>(PixelDataBytes(results.Shape)) / MedianSeconds(measurement.Time) /
         kGigabyte;
}

// A goal's text and its outcome; WriteMarkdown counts an outcome as met only when it begins with
// "met".
struct Verdict {
  std::string Goal;
  std::string Outcome;
};

// Met when the ratio is at most the limit, and the ratio is shown to two places either way, so
// 1.204 against 1.2 reads "**missed** (1.20)".
Verdict RatioGoal(const std::string& goal, double ratio, double limit) {
  return {goal, Format(ratio <= limit ? "met (%.2f)" : "**missed** (%.2f)", ratio)};
}

// The goal text names the limit and the reference: a limit of 1.5 gives "≤ 1.50 × " followed by
// ReferenceName(input).
Verdict FloorGoal(GoalInput input, double ratio, double limit) {
  return RatioGoal(Format("≤ %.2f × ", limit) + ReferenceName(input), ratio, limit);
}

// The text shows the signed excess over the bitmap's size: a peak of 7,000,000 bytes against a
// bitmap of 6,220,800 reads "bitmap +779200 bytes"; PeakMet alone decides the outcome.
Verdict PeakGoal(const PictureResults& results, const Measurement& measurement) {
  const int64_t bitmap = static_cast<int64_t>(BitmapBytes(results.Shape));
  const std::string over =
      Format("bitmap %+.0f bytes", static_cast<double>(measurement.PeakHeapBytes - bitmap));
  return {kPeakGoal,
          (PeakMet(measurement.PeakHeapBytes, bitmap) ? "met (" : "**missed** (") + over + ")"};
}

// How many times as long the other two decoders take, each in its own rounds.
Verdict FasterGoal(const std::vector<Contender>& contenders, const PictureResults& results,
                   const Measurement& measured) {
  const Timings& stb = results.Of[IndexOf(contenders, ContenderKind::kStbImage)].Time;
  const Timings& netpbm = results.Of[IndexOf(contenders, ContenderKind::kNetpbm)].Time;
  // Each ratio is the other decoder's time over this contender's in the same round, so a value
  // above 1 means this one was faster in the median round.
  const double stbRatio = MedianRatio(stb, measured.Time);
  const double netpbmRatio = MedianRatio(netpbm, measured.Time);
  // Both decoders must be beaten; beating only one misses the goal.
  const bool met = stbRatio > 1 && netpbmRatio > 1;
  return {kFasterGoal, (met ? "met (" : "**missed** (") + Format("%.2f", stbRatio) + " and " +
                           Format("%.2f", netpbmRatio) + " × its time)"};
}

// Portable loops get no goals at all. For other loops the floor goal is added only when FloorLimit
// gives a positive limit, and the faster goal is always added.
std::vector<Verdict> MemoryInputVerdicts(const std::vector<Contender>& contenders,
                                         const PictureResults& results, size_t who) {
  const LoopSet loops = contenders[who].Loops;
  if (loops == LoopSet::Portable) return {};
  const Measurement& measured = results.Of[who];
  const PictureShape& shape = results.Shape;
  // This contender's time over the floor's in the same round, with the median taken over the
  // rounds.
  const double floor =
      MedianRatio(measured.Time, results.Of[IndexOf(contenders, ContenderKind::kFloor)].Time);
  std::vector<Verdict> verdicts;
  const double limit = FloorLimit(shape, GoalInput::kMemory, loops);
  if (limit > 0) verdicts.push_back(FloorGoal(GoalInput::kMemory, floor, limit));
  verdicts.push_back(FasterGoal(contenders, results, measured));
  return verdicts;
}

std::vector<Verdict> FileInputVerdicts(const std::vector<Contender>& contenders,
                                       const PictureResults& results, size_t who) {
  // A zero limit means this shape and these loops have no file goal, so neither the floor goal nor
  // the peak goal is judged.
  const double limit = FloorLimit(results.Shape, GoalInput::kFile, contenders[who].Loops);
  if (limit == 0) return {};
  const Measurement& measured = results.Of[who];
  // The reference is memory input with the same loops, found by the kind-and-loops overload of
  // IndexOf.
  const Timings& memory =
      results.Of[IndexOf(contenders, {ContenderKind::kMemoryInput, contenders[who].Loops})].Time;
  return {FloorGoal(GoalInput::kFile, MedianRatio(measured.Time, memory), limit),
          PeakGoal(results, measured)};
}

std::vector<Verdict> Verdicts(const std::vector<Contender>& contenders,
                              const PictureResults& results, size_t who) {
  // A wrong bitmap replaces every goal with one missed verdict, whatever the kind. Otherwise only
  // the two GetPicture kinds are judged.
  if (!results.Of[who].Correct) return {{"bitmap equals GetPicture's", "**missed**"}};
  switch (contenders[who].Kind) {
    case ContenderKind::kMemoryInput:
      return MemoryInputVerdicts(contenders, results, who);
    case ContenderKind::kFileInput:
      return FileInputVerdicts(contenders, results, who);
    default:
      return {};
  }
}

// The member pointer picks which field to join, and "<br>" lets several goals share one table
// cell.
std::string Joined(const std::vector<Verdict>& verdicts, std::string Verdict::*part) {
  std::string text;
  for (const Verdict& verdict : verdicts) {
    if (!text.empty()) text += "<br>";
    text += verdict.*part;
  }
  return text;
}

// A contender not timed because its bitmap is wrong has no figures.
void WriteRow(std::ostream& out, const std::vector<Contender>& contenders,
              const PictureResults& results, size_t who) {
  const Measurement& measured = results.Of[who];
  const Timings& floor = results.Of[IndexOf(contenders, ContenderKind::kFloor)].Time;
  const Timings& earlier = results.Of[IndexOf(contenders, ContenderKind::kEarlierFloor)].Time;
  const std::vector<Verdict> verdicts = Verdicts(contenders, results, who);
  // Every row starts with the picture and the contender's name, so rows of one picture stay
  // readable when sorted or filtered.
  out << "| " << PictureName(results.Shape) << " | " << contenders[who].Name() << " | ";
  // An empty Seconds marks a contender that was never timed; five empty cells keep the later
  // columns in place.
  if (!measured.Time.Seconds.empty()) {
    // ms is the median CPU time per call to three significant figures. Each ratio's median is
    // taken over per-round quotients, which is not the same as the quotient of the two medians.
    out << Format("%.3g", MedianSeconds(measured.Time) / kMillisecond) << " | "
        << Format("%.2f", Throughput(results, measured)) << " | "
        << Format("%.2f", MedianRatio(measured.Time, floor)) << " | "
        << Format("%.2f", MedianWallRatio(measured.Time, floor)) << " | "
        << Format("%.2f", MedianRatio(measured.Time, earlier)) << " | ";
  } else {
    out << "| | | | | ";
  }
  // Peak heap and the verdicts are written even for an untimed contender.
  out << ByteSize(static_cast<double>(measured.PeakHeapBytes)) << " | "
      << Joined(verdicts, &Verdict::Goal) << " | " << Joined(verdicts, &Verdict::Outcome) << " |\n";
}

// Written unchanged after the table. Its account of batches, ordering, floors and contenders is
// plain text, so a change to how they run does not change it.
constexpr char kHowMeasured[] = R"(
## How it is measured

- Each row is one contender turning one PPM file into a bottom-up BGR bitmap with
  padded rows. The contenders of a picture are timed in interleaved rounds: each
  round runs a batch of calls of every contender in turn (as many calls as take
  about 20 ms, after one untimed call, in an order of the round's own), so
  whatever else the machine does at a time weighs on all of them alike, and no
  contender always follows one that leaves the caches full of other data.
- ms is the median over the rounds of the benchmark thread's CPU time per call (which
  counts the kernel's work for it, such as reading the file and giving it fresh
  pages, but not time it waits while other programs run). × floor is the median over
  the rounds of the contender's time over the floor's in the same round; the next
  column gives the same by the wall clock, the one after it against the earlier
  floor. GB/s counts the file's pixel bytes. Peak heap is what the contender held
  from the C library's allocator at the height of one call.
- The pictures are made by the benchmark: samples up to the maximum, every value once
  and then without pattern.
- GetPicture, memory input: the export with input kind 1 over the whole file in
  memory, once for each set of sample loops this processor runs (named in turn, as
  a processor without the faster ones would use them); file input: input kind 0
  with the file in the page cache, with the loops the plug-in chooses here. Each
  call includes freeing the two blocks it hands over.
- Floor: the least any decoder does, reading every input pixel byte and writing
  every bitmap byte: a fresh block of the larger of the two sizes, a memcpy of the
  input's pixel bytes into it (the rest, where the bitmap is larger, zeroed) and its
  release. Two-byte samples are twice the bitmap's bytes, and all are copied. The
  goals for memory input are judged against it.
- Floor for files: the floor, with the input's bytes read from the file a piece
  at a time, as GetPicture reads them, into one buffer and copied from there: what reading the file adds
  to the least work. The goal for file input is judged against GetPicture with
  memory input and the same loops: a host that names a file should wait for little
  more than one that hands the bytes over.
- Earlier floor: the floor of earlier runs, kept so that their figures stay
  comparable: a fresh block of the bitmap's size and a memcpy of as many pixel
  bytes as it holds, which is the floor's work for one-byte samples and half the
  input for two-byte ones.
- stb_image: `stbi_load_from_memory` (`stbi_load_16_from_memory` for two-byte
  samples), then one loop into the bitmap. This version does not apply the
  maximum and hands two-byte samples over with their bytes swapped; the loop
  scales and swaps them back, so its bitmap is the right one.
- libnetpbm: `ppm_readppmrow` over the file in memory (`fmemopen`), each row
  scaled into its place in the bitmap.
- Before any timing, every contender's bitmap is compared with GetPicture's; a
  contender whose bitmap differs is not timed and misses its goal.
- Peak heap of GetPicture with file input may exceed the bitmap, its 44-byte header
  block and the 1 MiB that the goal allows for the file's buffer (one piece) by
  16 KiB of block bookkeeping (block headers, page rounding).
)";

}  // namespace

// Returns contenders.size() when no contender has the kind, so a caller that indexes Of with the
// result relies on the kind being in the list.
size_t IndexOf(const std::vector<Contender>& contenders, ContenderKind kind) {
  size_t i = 0;
  while (i < contenders.size() && contenders[i].Kind != kind) ++i;
  return i;
}

// Both kind and loops must match, and the first contender that matches wins.
size_t IndexOf(const std::vector<Contender>& contenders, const Contender& contender) {
  size_t i = 0;
  while (i < contenders.size() &&
         (contenders[i].Kind != contender.Kind || contenders[i].Loops != contender.Loops)) {
    ++i;
  }
  return i;
}

std::string Contender::Name() const {
  // Built for every kind, though only the two GetPicture names use it.
  const std::string loops = std::string(", ") + LoopSetName(Loops) + " loops";
  switch (Kind) {
    case ContenderKind::kMemoryInput:
      return "GetPicture, memory input" + loops;
    case ContenderKind::kFileInput:
      return "GetPicture, file input" + loops;
    case ContenderKind::kFloor:
      return "floor: memcpy, the larger of input and bitmap";
    case ContenderKind::kFileFloor:
      return "floor for files: floor, read in pieces";
    case ContenderKind::kEarlierFloor:
      return "earlier floor: memcpy into a fresh bitmap";
    case ContenderKind::kStbImage:
      return "stb_image (libstb-dev) + conversion";
    case ContenderKind::kNetpbm:
      return "libnetpbm (libnetpbm-dev) + conversion";
  }
  // Reached only for a value outside the listed enumerators.
  return std::string();
}

void WriteMarkdown(std::ostream& out, const std::vector<Contender>& contenders,
                   const std::vector<PictureResults>& results, const std::string& machine) {
  // The whole first pass only counts and collects, because the summary of missed goals is printed
  // before the table that holds them.
  int met = 0;
  std::string missed;
  int missedCount = 0;
  for (const PictureResults& picture : results) {
    for (size_t who = 0; who < contenders.size(); ++who) {
      for (const Verdict& verdict : Verdicts(contenders, picture, who)) {
        // rfind from position 0 tests for a prefix, so "**missed** (…)" and the wrong-bitmap
        // verdict both count as missed.
        if (verdict.Outcome.rfind("met", 0) == 0) {
          ++met;
        } else {
          ++missedCount;
          missed += "\n- " + PictureName(picture.Shape) + ", " + contenders[who].Name() + ": " +
                    verdict.Goal + ", " + verdict.Outcome;
        }
      }
    }
  }
  out << "# Benchmark\n\n"
      << "Made by `scripts/bench.sh` on " << machine << ".\n\n"
      << "Goals: " << met << " met, " << missedCount << " missed." << missed << "\n\n"
      << "The chart, [benchmark.png](benchmark.png), shows the pictures of maximum 255.\n\n"
      << "## Goals\n\n";
  // The goal list comes from goals.h, between the summary and the results table.
  WriteGoals(out);
  out << "\n## Results\n\n"
      << "| Picture | Contender | ms | GB/s | × floor | × floor, wall clock | × earlier floor "
         "| Peak heap | Goal | Result |\n"
      << "|---|---|--:|--:|--:|--:|--:|--:|---|---|\n";
  // Rows follow the order of the pictures, then the order of the contenders within each picture.
  for (const PictureResults& picture : results) {
    for (size_t who = 0; who < contenders.size(); ++who) WriteRow(out, contenders, picture, who);
  }
  out << kHowMeasured;
}

void WriteChartData(std::ostream& out, const std::vector<Contender>& contenders,
                    const std::vector<PictureResults>& results) {
  // At maximum 255 the earlier floor does the floor's work.
  const auto charted = [&contenders](size_t who) {
    return contenders[who].Kind != ContenderKind::kEarlierFloor;
  };
  // The header quotes each column name so that names with spaces stay one field.
  out << "\"pixel bytes\"";
  for (size_t who = 0; who < contenders.size(); ++who) {
    if (charted(who)) out << " \"" << contenders[who].Name() << "\"";
  }
  out << "\n";
  for (const PictureResults& picture : results) {
    // Only pictures with the largest one-byte maximum are charted, one line each.
    if (picture.Shape.MaxValue != kLargestByteMax) continue;
    out << PixelDataBytes(picture.Shape);
    for (size_t who = 0; who < contenders.size(); ++who) {
      if (!charted(who)) continue;
      const Measurement& measured = picture.Of[who];
      out << " "
          << (measured.Time.Seconds.empty() ? "NaN"
                                            : Format("%.4f", Throughput(picture, measured)));
    }
    out << "\n";
  }
}

// brindle_bench: GetPicture, with each set of sample loops this processor
// runs, against the memory floor and two independent decoders. Run through
// scripts/bench.sh, which also draws the chart:
//   brindle_bench [--pictures=TEXT] [--seconds=S] [--markdown=FILE] [--chart-data=FILE]
// --pictures keeps the pictures whose name holds TEXT (e.g. 1920x1080);
// --seconds is the timing per picture (default 4).
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "contenders.h"
#include "heap_counter.h"
#include "report.h"
#include "samples.h"

extern "C" {
#include <pm.h>
}

namespace {

constexpr char kPicturesFlag[] = "--pictures=";
constexpr char kSecondsFlag[] = "--seconds=";
constexpr char kMarkdownFlag[] = "--markdown=";
constexpr char kChartDataFlag[] = "--chart-data=";
constexpr double kDefaultSeconds = 4;

// The C library's allocator hands blocks below its largest mmap threshold out
// of its heap and gives larger ones fresh pages; left to itself, it moves
// that threshold as blocks come and go and gives the heap's free top back to
// the system, so whether a contender meets fresh pages, each costing a page
// fault, would depend on what ran before it. Fixed, every contender of a
// picture gets its memory the same way every time: pictures up to 32 MiB
// from recycled heap memory, larger ones in fresh pages.
constexpr int kHeapBlockLimit = 32 * 1024 * 1024;
constexpr int kNeverTrim = 1 << 30;

void FixAllocatorPolicy() {
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kNeverTrim);
}

std::vector<Contender> Contenders() {
  std::vector<Contender> contenders;
  // The fastest first: the sets run from the least the processor needs.
  for (auto loops = std::rbegin(kLoopSets); loops != std::rend(kLoopSets); ++loops) {
    if (ProcessorRuns(*loops)) contenders.push_back({ContenderKind::kMemoryInput, *loops});
  }
  const LoopSet best = BestLoopSet();
  for (const ContenderKind kind :
       {ContenderKind::kFileInput, ContenderKind::kFloor, ContenderKind::kFileFloor,
        ContenderKind::kEarlierFloor, ContenderKind::kStbImage, ContenderKind::kNetpbm}) {
    contenders.push_back({kind, best});
  }
  return contenders;
}

Decoded Decode(const Contender& contender, const BenchPicture& picture) {
  switch (contender.Kind) {
    case ContenderKind::kMemoryInput:
      ChooseLoopSet(contender.Loops);
      return GetPictureFromMemory(picture);
    case ContenderKind::kFileInput:
      ChooseLoopSet(contender.Loops);
      return GetPictureFromFile(picture);
    case ContenderKind::kFloor:
      return CopyPixelBytes(picture);
    case ContenderKind::kFileFloor:
      return ReadFileThenCopy(picture);
    case ContenderKind::kEarlierFloor:
      return CopyIntoBitmap(picture);
    case ContenderKind::kStbImage:
      return StbImageFromMemory(picture);
    case ContenderKind::kNetpbm:
      return NetpbmFromMemory(picture);
  }
  return Decoded(nullptr);
}

bool MakesBitmap(ContenderKind kind) {
  return kind != ContenderKind::kFloor && kind != ContenderKind::kFileFloor &&
         kind != ContenderKind::kEarlierFloor;
}

// One untimed decode of each contender: is its bitmap the portable loops'
// one, and how much heap did it hold at its peak.
void CheckOnce(const std::vector<Contender>& contenders, const BenchPicture& picture,
               PictureResults& results) {
  const size_t bytes = BitmapBytes(picture.Shape);
  ChooseLoopSet(LoopSet::Portable);
  const std::string expected = GetPictureFromMemory(picture).Pixels(bytes);
  for (size_t who = 0; who < contenders.size(); ++who) {
    ResetHeapPeak();
    const int64_t before = HeapBytesInUse();
    const Decoded decoded = Decode(contenders[who], picture);
    results.Of[who].PeakHeapBytes = HeapPeak() - before;
    results.Of[who].Correct =
        !MakesBitmap(contenders[who].Kind) || decoded.Pixels(bytes) == expected;
  }
}

void Measure(const std::vector<Contender>& contenders, const BenchPicture& picture, double seconds,
             PictureResults& results) {
  std::vector<Call> calls;
  std::vector<size_t> timed;
  for (size_t who = 0; who < contenders.size(); ++who) {
    if (!results.Of[who].Correct) continue;
    calls.push_back([&contenders, &picture, who] { Decode(contenders[who], picture); });
    timed.push_back(who);
  }
  const std::vector<Timings> timings = TimeInRounds(calls, seconds);
  for (size_t i = 0; i < timed.size(); ++i) results.Of[timed[i]].Time = timings[i];
}

void ShowResults(const std::vector<Contender>& contenders, const PictureResults& results) {
  const Timings& floor = results.Of[IndexOf(contenders, ContenderKind::kFloor)].Time;
  std::printf("%s (%zu rounds)\n", PictureName(results.Shape).c_str(), floor.Seconds.size());
  for (size_t who = 0; who < contenders.size(); ++who) {
    const Measurement& measured = results.Of[who];
    if (measured.Time.Seconds.empty()) {
      std::printf("  %-50s bitmap differs\n", contenders[who].Name().c_str());
      continue;
    }
    std::printf("  %-50s %9.3f ms  %5.2f x floor  %5.2f by the wall clock\n",
                contenders[who].Name().c_str(), MedianSeconds(measured.Time) * 1e3,
                MedianRatio(measured.Time, floor), MedianWallRatio(measured.Time, floor));
  }
  std::fflush(stdout);
}

std::string TakeFlag(int& argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
    const std::string value = argv[i] + std::strlen(flag);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return std::string();
}

std::string LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  std::string load = "unknown";
  loadavg >> load;
  return load;
}

std::string Machine(const std::string& loadAtStart) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  std::string model = "an unknown processor";
  int cores = 0;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    model = line.substr(line.find(':') + 2);
    ++cores;
  }
  return model + ", " + std::to_string(cores) + " cores, Linux, GCC " + __VERSION__ +
         ", best sample loops " + LoopSetName(BestLoopSet()) + "; load average " + loadAtStart +
         " as it began, " + LoadAverage() + " as it ended";
}

}  // namespace

int main(int argc, char** argv) {
  pm_init(argv[0], 0);
  FixAllocatorPolicy();
  const std::string loadAtStart = LoadAverage();
  const std::string only = TakeFlag(argc, argv, kPicturesFlag);
  const std::string secondsText = TakeFlag(argc, argv, kSecondsFlag);
  const std::string markdownPath = TakeFlag(argc, argv, kMarkdownFlag);
  const std::string chartDataPath = TakeFlag(argc, argv, kChartDataFlag);
  if (argc > 1) {
    std::cerr << "usage: brindle_bench [--pictures=TEXT] [--seconds=S] [--markdown=FILE] "
                 "[--chart-data=FILE]\n";
    return 2;
  }
  const double seconds = secondsText.empty() ? kDefaultSeconds : std::stod(secondsText);

  const std::vector<Contender> contenders = Contenders();
  std::vector<PictureResults> results;
  for (const PictureShape& shape : kBenchPictures) {
    if (PictureName(shape).find(only) == std::string::npos) continue;
    const BenchPicture picture(shape);
    results.push_back(PictureResults{shape, picture.File.size(), {}});
    results.back().Of.resize(contenders.size());
    CheckOnce(contenders, picture, results.back());
    Measure(contenders, picture, seconds, results.back());
    ShowResults(contenders, results.back());
  }

  if (!markdownPath.empty()) {
    std::ofstream markdown(markdownPath);
    WriteMarkdown(markdown, contenders, results, Machine(loadAtStart));
  }
  if (!chartDataPath.empty()) {
    std::ofstream chartData(chartDataPath);
    WriteChartData(chartData, contenders, results);
  }
  return 0;
}

// Differential fuzzing of the real module against the native build: one
// source, built natively over the linked library and as a Win32 program over
// brindle.spi under Wine. Each side runs the fuzz seeds and then mutations of
// them, made by the same deterministic generator, through the probe's two
// forms, GetPictureInfo and GetPicture with memory and file input, and prints
// one line per input: results, records and a hash of the pixel bytes. The
// two outputs must be equal. A host of the 64-bit interface also holds the
// wide-name forms' file input to the ANSI forms' and says so only when they
// differ.
//
//   module_fuzz SEED_DIRECTORY COUNT RANDOM_SEED SECONDS [MODULE]
//
// COUNT inputs in all, the seeds first in name order; stops early after
// SECONDS (0: no limit). The last line is "inputs N", N the inputs done.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_output.h"
#include "digest.h"
#include "plugin_api.h"
#include "record_text.h"
#include "scratch_folder.h"
#include "wide_text.h"

namespace {

constexpr uint64_t kLargestDecodedBitmap = 16u << 20;
constexpr int kMostMutationsPerInput = 4;
constexpr const char* kInterestingNumbers[] = {
    "0",        "1",          "2",          "15",   "255",  "256",
    "1023",     "65535",      "65536",      "8191", "8192", "8193",
    "67108863", "4294967295", "4294967296", "-1",   "+3",   "00000000000000000000001"};
constexpr char kInterestingBytes[] = {'\0', '\n', '\r', ' ', '\t', '#',    '+',
                                      '-',  '0',  '9',  'P', '6',  '\x7f', '\xff'};

using Bytes = std::string;

std::vector<Bytes> ReadSeeds(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());  // the same order on every system
  std::vector<Bytes> seeds;
  for (const std::string& name : names) {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

// ---- mutations ----

// A generator whose sequence is the same with every C++ library.
class Random {
 public:
  explicit Random(uint64_t seed) : State_(seed) {}
  uint64_t Next() {
    uint64_t z = (State_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }

 private:
  uint64_t State_;
};

// Most of what decides an answer lies in the header, so most changes go there.
size_t Position(Random& random, const Bytes& bytes) {
  const size_t headerish = std::min<size_t>(bytes.size(), 64);
  return random.Below(2) == 0 ? random.Below(headerish + 1) : random.Below(bytes.size() + 1);
}

void ReplaceNumber(Random& random, Bytes& bytes) {
  const size_t at = Position(random, bytes);
  size_t end = at;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  const std::string number = kInterestingNumbers[random.Below(std::size(kInterestingNumbers))];
  bytes.replace(std::min(at, bytes.size()), end - at, number);
}

void Mutate(Random& random, Bytes& bytes) {
  switch (random.Below(7)) {
    case 0:
      if (!bytes.empty())
        bytes[random.Below(bytes.size())] ^= static_cast<char>(1 << random.Below(8));
      break;
    case 1:
      if (!bytes.empty()) {
        bytes[Position(random, bytes) % bytes.size()] =
            kInterestingBytes[random.Below(sizeof kInterestingBytes)];
      }
      break;
    case 2:
      bytes.insert(Position(random, bytes), 1,
                   kInterestingBytes[random.Below(sizeof kInterestingBytes)]);
      break;
    case 3: {
      const size_t at = Position(random, bytes);
      bytes.erase(at, 1 + random.Below(8));
      break;
    }
    case 4:
      bytes.resize(random.Below(bytes.size() + 1));
      break;
    case 5:
      ReplaceNumber(random, bytes);
      break;
    default: {
      const size_t at = random.Below(bytes.size() + 1);
      const Bytes chunk = bytes.substr(at, 1 + random.Below(32));
      bytes.insert(Position(random, bytes), chunk);
      break;
    }
  }
}

Bytes Mutant(Random& random, const std::vector<Bytes>& seeds) {
  Bytes bytes = seeds[random.Below(seeds.size())];
  const size_t count = 1 + random.Below(kMostMutationsPerInput);
  for (size_t i = 0; i < count; ++i) Mutate(random, bytes);
  return bytes;
}

// ---- the calls ----

class Driver {
 public:
  Driver(const PluginApi& api, std::string scratch) : Api_(api), Scratch_(std::move(scratch)) {}

  // The bytes followed by zeros up to 2,048 bytes are what a host hands the
  // probe by address, and the file, so that GetPictureInfo's file input
  // reads them too.
  std::string Answers(const Bytes& bytes) {
    Bytes padded = bytes;
    padded.resize(std::max<size_t>(bytes.size(), kHeadBytes));
    std::ofstream(Scratch_, std::ios::binary | std::ios::trunc) << padded;
    const LONG size = static_cast<LONG>(bytes.size());
    std::string line = "probe " + ProbeAddress(padded) + ProbeHandle();
    PictureInfoRecord record;
    const int32_t info = Info(bytes.data(), size, kInputMemory, record);
    line += " | info memory " + std::to_string(info) + " " + RecordText(record);
    PictureInfoRecord fileRecord;
    const int32_t fileInfo = Info(Scratch_.c_str(), 0, kInputFile, fileRecord);
    line += " | info file " + std::to_string(fileInfo) + " " + RecordText(fileRecord);
    if (info == ResultSuccess && BitmapBytes(record) > kLargestDecodedBitmap) {
      return line + " | not decoded";
    }
    line += " | picture memory " + Picture(bytes.data(), size, kInputMemory);
    const std::string pictureFile = Picture(Scratch_.c_str(), 0, kInputFile);
    line += " | picture file " + pictureFile;
    if (Api_.GetPictureW != nullptr && !WideFormsAgree(fileInfo, fileRecord, pictureFile)) {
      line += " | the wide-name forms answer otherwise";
    }
    return line;
  }

 private:
  static uint64_t BitmapBytes(const PictureInfoRecord& record) {
    return (uint64_t{record.Width} * 3 + 3) / 4 * 4 * record.Height;
  }

  std::string ProbeAddress(const Bytes& padded) const {
    return std::to_string(Api_.IsSupported("fuzz.ppm", reinterpret_cast<UINT_PTR>(padded.data())));
  }

  std::string ProbeHandle() const {
    const HANDLE file = Api_.CreateFileA(Scratch_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return " unopened";
    const int32_t verdict = Api_.IsSupported("fuzz.ppm", reinterpret_cast<UINT_PTR>(file));
    Api_.CloseHandle(file);
    return " " + std::to_string(verdict);
  }

  int32_t Info(LPCSTR source, LONG offsetOrSize, UINT kind, PictureInfoRecord& record) const {
    std::memset(&record, kHostFill, sizeof record);
    return Api_.GetPictureInfo(source, offsetOrSize, kind, &record);
  }

  // A host of the 64-bit interface gets from the wide-name forms, for the
  // file's name widened, what the ANSI forms gave.
  bool WideFormsAgree(int32_t info, const PictureInfoRecord& record,
                      const std::string& picture) const {
    const WideText name = Widened(Scratch_);
    PictureInfoRecord wideRecord;
    std::memset(&wideRecord, 0xA5, sizeof wideRecord);
    if (Api_.GetPictureInfoW(name.c_str(), 0, kInputFile, &wideRecord) != info ||
        std::memcmp(&wideRecord, &record, sizeof record) != 0) {
      return false;
    }
    HGLOBAL infoBlock = nullptr;
    HGLOBAL bits = nullptr;
    const int32_t result = Api_.GetPictureW(name.c_str(), 0, kInputFile, &infoBlock, &bits, 0, 0);
    if (result != ResultSuccess) return std::to_string(result) == picture;
    return "0 " + Take(infoBlock) + " " + Take(bits) == picture;
  }

  std::string Picture(LPCSTR source, LONG offsetOrSize, UINT kind) const {
    HGLOBAL info = nullptr;
    HGLOBAL bits = nullptr;
    const int32_t result = Api_.GetPicture(source, offsetOrSize, kind, &info, &bits, 0, 0);
    if (result != ResultSuccess) return std::to_string(result);
    return "0 " + Take(info) + " " + Take(bits);
  }

  // Hashes a handed-over block and frees it.
  std::string Take(HGLOBAL block) const {
    const SIZE_T size = Api_.GlobalSize(block);
    const void* bytes = Api_.GlobalLock(block);
    const std::string shown = bytes != nullptr ? Digest(bytes, size) : "none";
    Api_.GlobalUnlock(block);
    Api_.GlobalFree(block);
    return std::to_string(size) + ":" + shown;
  }

  const PluginApi& Api_;
  const std::string Scratch_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::fprintf(stderr, "usage: module_fuzz SEED_DIRECTORY COUNT RANDOM_SEED SECONDS [MODULE]\n");
    return 2;
  }
  PluginApi api{};
  std::string problem;
  if (!LoadPlugin(argc == 6 ? argv[5] : "", api, problem)) {
    std::fprintf(stderr, "module_fuzz: %s\n", problem.c_str());
    return 1;
  }
  BinaryStandardOutput();
  const std::vector<Bytes> seeds = ReadSeeds(argv[1]);
  const unsigned long count = std::strtoul(argv[2], nullptr, 10);
  Random random(std::strtoull(argv[3], nullptr, 10));
  const long seconds = std::atol(argv[4]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const bool timed = seconds > 0;
  const ScratchFolder scratch("module_fuzz");
  Driver driver(api, scratch.PathOf("input.ppm"));
  unsigned long done = 0;
  for (; done < count && !seeds.empty(); ++done) {
    if (timed && std::chrono::steady_clock::now() > deadline) break;
    const Bytes input = done < seeds.size() ? seeds[done] : Mutant(random, seeds);
    std::printf("%lu %lu:%s %s\n", done, static_cast<unsigned long>(input.size()),
                Digest(input.data(), input.size()).c_str(), driver.Answers(input).c_str());
  }
  std::printf("inputs %lu\n", done);
  return 0;
}

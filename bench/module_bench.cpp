// module_bench: a real module, brindle.spi or brindle.sph as the program's
// width is, loaded as a host loads it, timed where it runs (under Wine
// through scripts/wine.sh, or on Windows), over the pictures of the native
// benchmark: GetPicture from memory and from a file, against the floors of
// bench/goals.h measured the same way there: GlobalAlloc of the larger of
// the input's and the bitmap's size, lock, memcpy, unlock, free, and for
// files the same with the bytes read from the file in pieces as GetPicture
// reads them; and the
// earlier floor beside them, GlobalAlloc of the bitmap's size and as many
// bytes copied as it holds. Interleaved rounds as in brindle_bench, by the
// wall clock: a thread's CPU time there moves in steps of the system's clock
// tick. The module's global blocks are counted (global_blocks.h) during one
// untimed call of each GetPicture. Prints a Markdown table that
// scripts/bench.sh adds to docs/benchmark.md; memory input is held to the
// floor, file input to memory input.
//   module_bench.exe MODULE [SECONDS_PER_PICTURE [TEXT]]
// TEXT keeps the pictures whose name holds it (e.g. 1920x1080).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "binary_output.h"
#include "brindle.h"
#include "global_blocks.h"
#include "goals.h"
#include "pictures.h"
#include "rounds.h"
#include "scratch_folder.h"

namespace {

using GetPictureEntry = decltype(&GetPicture);

constexpr double kDefaultSeconds = 3;
constexpr double kMillisecond = 1e-3;

enum Contender { kMemoryInput, kFileInput, kFloor, kFileFloor, kEarlierFloor, kContenders };
const char* const kContenderNames[kContenders] = {
    "GetPicture, memory input",
    "GetPicture, file input",
    "floor: GlobalAlloc of the larger of input and bitmap, lock, memcpy, free",
    "floor for files: floor, read in pieces",
    "earlier floor: GlobalAlloc of the bitmap, lock, memcpy, free",
};

struct Picture {
  PictureShape Shape;
  std::string File;
  std::string Path;
};

void FreeBlocks(HGLOBAL info, HGLOBAL bits) {
  if (info != nullptr) CountedGlobalFree(info);
  if (bits != nullptr) CountedGlobalFree(bits);
}

// A fresh block of the given size, as many pixel bytes copied into it from
// from as given and the rest zeroed.
void CopyIntoFreshBlock(const BYTE* from, size_t blockBytes, size_t copied) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
  BYTE* to = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(to, from, copied);
  std::memset(to + copied, 0, blockBytes - copied);
  GlobalUnlock(block);
  GlobalFree(block);
}

const BYTE* PixelBytes(const Picture& picture, const BYTE* file) {
  return file + picture.File.size() - PixelDataBytes(picture.Shape);
}

void Floor(const Picture& picture, const BYTE* file) {
  const size_t inBytes = PixelDataBytes(picture.Shape);
  CopyIntoFreshBlock(PixelBytes(picture, file), std::max(inBytes, BitmapBytes(picture.Shape)),
                     inBytes);
}

void EarlierFloor(const Picture& picture, const BYTE* file) {
  const size_t bitmapBytes = BitmapBytes(picture.Shape);
  CopyIntoFreshBlock(PixelBytes(picture, file), bitmapBytes,
                     std::min(bitmapBytes, PixelDataBytes(picture.Shape)));
}

void FileFloor(const Picture& picture) {
  const HANDLE file = CreateFileA(picture.Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  const size_t inBytes = PixelDataBytes(picture.Shape);
  const size_t headerBytes = picture.File.size() - inBytes;
  const size_t blockBytes = std::max(inBytes, BitmapBytes(picture.Shape));
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
  BYTE* to = static_cast<BYTE*>(GlobalLock(block));
  const HGLOBAL buffer = GlobalAlloc(GMEM_MOVEABLE, kFilePieceBytes);
  BYTE* piece = static_cast<BYTE*>(GlobalLock(buffer));
  DWORD read = 0;
  for (size_t fileAt = 0; ReadFile(file, piece, kFilePieceBytes, &read, nullptr) && read > 0;
       fileAt += read) {
    const size_t from = std::max(fileAt, headerBytes);
    const size_t end = std::min(fileAt + static_cast<size_t>(read), headerBytes + inBytes);
    if (from < end) std::memcpy(to + from - headerBytes, piece + from - fileAt, end - from);
  }
  CloseHandle(file);
  std::memset(to + inBytes, 0, blockBytes - inBytes);
  GlobalUnlock(buffer);
  GlobalFree(buffer);
  GlobalUnlock(block);
  GlobalFree(block);
}

// The most bytes of the module's global blocks alive during one call.
int64_t BlocksAlive(const Call& call) {
  ResetGlobalPeak();
  call();
  return GlobalPeak();
}

std::vector<Call> Calls(GetPictureEntry getPicture, const Picture& picture) {
  std::vector<Call> calls(kContenders);
  calls[kMemoryInput] = [getPicture, &picture] {
    HGLOBAL info = nullptr, bits = nullptr;
    getPicture(picture.File.data(), static_cast<LONG_PTR>(picture.File.size()), kInputMemory, &info,
               &bits, 0, 0);
    FreeBlocks(info, bits);
  };
  calls[kFileInput] = [getPicture, &picture] {
    HGLOBAL info = nullptr, bits = nullptr;
    getPicture(picture.Path.c_str(), 0, kInputFile, &info, &bits, 0, 0);
    FreeBlocks(info, bits);
  };
  const BYTE* file = reinterpret_cast<const BYTE*>(picture.File.data());
  calls[kFloor] = [&picture, file] { Floor(picture, file); };
  calls[kFileFloor] = [&picture] { FileFloor(picture); };
  calls[kEarlierFloor] = [&picture, file] { EarlierFloor(picture, file); };
  return calls;
}

}  // namespace

int main(int argc, char** argv) {
  BinaryStandardOutput();  // the table goes into a Markdown file as it is
  if (argc < 2) {
    std::fprintf(stderr, "usage: module_bench MODULE [SECONDS_PER_PICTURE [TEXT]]\n");
    return 2;
  }
  const HMODULE module = LoadLibraryA(argv[1]);
  // Through a plain function pointer: the export's own type is not FARPROC's.
  const auto getPicture =
      module != nullptr ? reinterpret_cast<GetPictureEntry>(
                              reinterpret_cast<void (*)()>(GetProcAddress(module, "GetPicture")))
                        : nullptr;
  if (getPicture == nullptr || !CountGlobalBlocks(module)) {
    std::fprintf(stderr, "module_bench: cannot load GetPicture from %s or count its blocks\n",
                 argv[1]);
    return 1;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : kDefaultSeconds;
  const std::string only = argc > 3 ? argv[3] : "";
  const ScratchFolder scratch("module_bench");
  if (!scratch.Made()) {
    std::fprintf(stderr, "module_bench: cannot make a scratch folder\n");
    return 1;
  }

  // The module converts with the loops that the same check, run here, finds best.
  std::printf("Processor: the module's check, the same code run here, chooses its %s loops.\n\n",
              LoopSetName(BestLoopSet()));
  std::printf(
      "Memory input is held to the floor, file input to memory input; blocks alive "
      "are the most bytes of the module's global blocks alive during one call.\n\n");
  std::printf(
      "| Picture | Contender | ms | × floor | × memory input | × earlier floor | "
      "Blocks alive | Goal | Result |\n");
  std::printf("|---|---|--:|--:|--:|--:|--:|---|---|\n");
  for (const PictureShape& shape : kBenchPictures) {
    if (PictureName(shape).find(only) == std::string::npos) continue;
    const std::string file = PpmFile(shape);
    const Picture picture{shape, file, scratch.Write(PictureName(shape) + ".ppm", file)};
    const std::vector<Call> calls = Calls(getPicture, picture);
    const int64_t alive[] = {BlocksAlive(calls[kMemoryInput]), BlocksAlive(calls[kFileInput])};
    const std::vector<Timings> timings = TimeInRounds(calls, seconds);
    for (int who = 0; who < kContenders; ++who) {
      std::printf("| %s | %s | %.3g | %.2f | %.2f | %.2f | ", PictureName(shape).c_str(),
                  kContenderNames[who], MedianWallSeconds(timings[who]) / kMillisecond,
                  MedianWallRatio(timings[who], timings[kFloor]),
                  MedianWallRatio(timings[who], timings[kMemoryInput]),
                  MedianWallRatio(timings[who], timings[kEarlierFloor]));
      if (who <= kFileInput) {
        std::printf("%.1f MiB ", static_cast<double>(alive[who]) / (1024 * 1024));
      }
      const GoalInput input = who == kFileInput ? GoalInput::kFile : GoalInput::kMemory;
      const double limit = who <= kFileInput ? FloorLimit(shape, input, BestLoopSet()) : 0;
      const double ratio =
          MedianWallRatio(timings[who], timings[input == GoalInput::kFile ? kMemoryInput : kFloor]);
      if (limit == 0) {
        std::printf("| | |\n");
        continue;
      }
      std::printf("| ≤ %.2f × %s", limit, ReferenceName(input));
      if (input == GoalInput::kFile) std::printf("<br>%s", kPeakGoal);
      std::printf(" | %s (%.2f)", ratio <= limit ? "met" : "**missed**", ratio);
      if (input == GoalInput::kFile) {
        const int64_t bitmap = static_cast<int64_t>(BitmapBytes(shape));
        std::printf("<br>%s (bitmap %+lld bytes)",
                    PeakMet(alive[who], bitmap) ? "met" : "**missed**",
                    static_cast<long long>(alive[who] - bitmap));
      }
      std::printf(" |\n");
    }
    std::fflush(stdout);
  }
  return 0;
}

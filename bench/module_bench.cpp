// module_bench: the real module, loaded as a host loads it, timed where it
// runs (under Wine through scripts/wine.sh, or on Windows): GetPicture from
// memory and from a file against a floor measured the same way there,
// GlobalAlloc of the bitmap's size, lock, memcpy, unlock, free, and for
// files the file read into a block of its size first. Interleaved rounds as
// in brindle_bench, by the wall clock: a thread's CPU time there moves in
// steps of the system's clock tick. Prints a Markdown table that
// scripts/bench.sh adds to docs/benchmark.md; file input is held to the
// floor for files, the rest to the floor.
//   module_bench.exe MODULE [SECONDS_PER_PICTURE]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "binary_output.h"
#include "brindle.h"
#include "goals.h"
#include "pictures.h"
#include "rounds.h"
#include "scratch_folder.h"

namespace {

using GetPictureEntry = decltype(&GetPicture);

const PictureShape kPictures[] = {
    {1920, 1080, 255},  {4096, 4096, 255}, {1920, 1080, 65535},
    {1920, 1080, 1023}, {1920, 1080, 15},  {1920, 1080, 100},
};

constexpr double kDefaultSeconds = 3;
constexpr double kMillisecond = 1e-3;

enum Contender { kMemoryInput, kFileInput, kFloor, kFileFloor, kContenders };
const char* const kContenderNames[kContenders] = {
    "GetPicture, memory input",
    "GetPicture, file input",
    "floor: GlobalAlloc, lock, memcpy, free",
    "floor for files: read file into a block + floor",
};

struct Picture {
  PictureShape Shape;
  std::string File;
  std::string Path;
};

void FreeBlocks(HGLOBAL info, HGLOBAL bits) {
  if (info != nullptr) GlobalFree(info);
  if (bits != nullptr) GlobalFree(bits);
}

// The floor's copy from the pixel bytes at from; only as many bytes as the
// bitmap holds.
void CopyIntoFreshBitmap(const Picture& picture, const BYTE* from) {
  const size_t bytes = BitmapBytes(picture.Shape);
  const HGLOBAL bitmap = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* to = GlobalLock(bitmap);
  std::memcpy(to, from, std::min(bytes, PixelDataBytes(picture.Shape)));
  GlobalUnlock(bitmap);
  GlobalFree(bitmap);
}

const BYTE* PixelBytes(const Picture& picture, const BYTE* file) {
  return file + picture.File.size() - PixelDataBytes(picture.Shape);
}

void ReadThenCopy(const Picture& picture) {
  const HANDLE file = CreateFileA(picture.Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  const DWORD size = GetFileSize(file, nullptr);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
  DWORD read = 0;
  ReadFile(file, bytes, size, &read, nullptr);
  CloseHandle(file);
  CopyIntoFreshBitmap(picture, PixelBytes(picture, bytes));
  GlobalUnlock(block);
  GlobalFree(block);
}

std::vector<Call> Calls(GetPictureEntry getPicture, const Picture& picture) {
  std::vector<Call> calls(kContenders);
  calls[kMemoryInput] = [getPicture, &picture] {
    HGLOBAL info = nullptr, bits = nullptr;
    getPicture(picture.File.data(), static_cast<LONG>(picture.File.size()), kInputMemory, &info,
               &bits, 0, 0);
    FreeBlocks(info, bits);
  };
  calls[kFileInput] = [getPicture, &picture] {
    HGLOBAL info = nullptr, bits = nullptr;
    getPicture(picture.Path.c_str(), 0, kInputFile, &info, &bits, 0, 0);
    FreeBlocks(info, bits);
  };
  calls[kFloor] = [&picture] {
    CopyIntoFreshBitmap(picture,
                        PixelBytes(picture, reinterpret_cast<const BYTE*>(picture.File.data())));
  };
  calls[kFileFloor] = [&picture] { ReadThenCopy(picture); };
  return calls;
}

// The goal of a contender on a picture, or none (0). The module converts
// with the loops that the same check, run here, finds best.
double Limit(const PictureShape& shape, Contender who) {
  if (who > kFileInput) return 0;
  return FloorLimit(shape, who == kFileInput ? GoalInput::kFile : GoalInput::kMemory,
                    BestLoopSet());
}

}  // namespace

int main(int argc, char** argv) {
  BinaryStandardOutput();  // the table goes into a Markdown file as it is
  if (argc < 2) {
    std::fprintf(stderr, "usage: module_bench MODULE [SECONDS_PER_PICTURE]\n");
    return 2;
  }
  const HMODULE module = LoadLibraryA(argv[1]);
  // Through a plain function pointer: the export's own type is not FARPROC's.
  const auto getPicture =
      module != nullptr ? reinterpret_cast<GetPictureEntry>(
                              reinterpret_cast<void (*)()>(GetProcAddress(module, "GetPicture")))
                        : nullptr;
  if (getPicture == nullptr) {
    std::fprintf(stderr, "module_bench: cannot load GetPicture from %s\n", argv[1]);
    return 1;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : kDefaultSeconds;
  const ScratchFolder scratch("module_bench");
  if (!scratch.Made()) {
    std::fprintf(stderr, "module_bench: cannot make a scratch folder\n");
    return 1;
  }

  std::printf("Processor: the module's check, the same code run here, chooses its %s loops.\n\n",
              LoopSetName(BestLoopSet()));
  std::printf("| Picture | Contender | ms | × floor | Goal | Result |\n");
  std::printf("|---|---|--:|--:|---|---|\n");
  for (const PictureShape& shape : kPictures) {
    const std::string file = PpmFile(shape);
    const Picture picture{shape, file, scratch.Write(PictureName(shape) + ".ppm", file)};
    const std::vector<Timings> timings = TimeInRounds(Calls(getPicture, picture), seconds);
    for (int who = 0; who < kContenders; ++who) {
      const Timings& floor = timings[who == kFileInput ? kFileFloor : kFloor];
      const double ratio = MedianWallRatio(timings[who], floor);
      const double limit = Limit(shape, static_cast<Contender>(who));
      std::printf("| %s | %s | %.3g | %.2f | ", PictureName(shape).c_str(), kContenderNames[who],
                  MedianWallSeconds(timings[who]) / kMillisecond, ratio);
      if (limit > 0) {
        std::printf("≤ %.2f × %s | %s (%.2f) |\n", limit,
                    who == kFileInput ? "floor for files" : "floor",
                    ratio <= limit ? "met" : "**missed**", ratio);
      } else {
        std::printf("| |\n");
      }
    }
    std::fflush(stdout);
  }
  return 0;
}

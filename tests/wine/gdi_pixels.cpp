// The real module's bitmaps as Windows displays them: for every picture of
// a corpus, GetPicture's header and pixel blocks go to GDI, drawn by
// SetDIBitsToDevice and by StretchDIBits into 32-bit DIB sections, and every
// pixel GDI shows must equal netpbm's 8-bit version of the same file
// (pamdepth 255, made beforehand on the Linux side).
//
//   gdi_pixels MODULE DIRECTORY
//
// DIRECTORY holds the corpus of tests/cli/ppm_corpus, its list "manifest"
// (name, width, height, maximum, pixel offset a line) and NAME.expected.ppm
// for each NAME.ppm. Every other picture goes in as memory input. One line
// for each failure, then "N passed, N failed"; exit status 1 on any failure.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "binary_output.h"
#include "plugin_api.h"

namespace {

constexpr int kBytesPerShownPixel = 4;  // blue, green, red, unused

struct Entry {
  std::string Name;
  int Width;
  int Height;
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The samples of a binary PPM with maximum 255, as pamdepth writes it.
bool ExpectedSamples(const std::string& path, const Entry& entry, std::string& samples) {
  const std::string bytes = FileBytes(path);
  std::istringstream header(bytes);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> width >> height >> maximum;
  if (!header || magic != "P6" || width != entry.Width || height != entry.Height ||
      maximum != 255) {
    return false;
  }
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  samples = bytes.substr(start);
  return samples.size() == static_cast<size_t>(width) * height * 3;
}

// A top-down 32-bit DIB section selected into a memory device context.
class Canvas {
 public:
  Canvas(int width, int height) : Context_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    Section_ = CreateDIBSection(Context_, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    Pixels_ = static_cast<const BYTE*>(pixels);
    if (Section_ != nullptr) Previous_ = SelectObject(Context_, Section_);
  }
  ~Canvas() {
    if (Section_ != nullptr) {
      SelectObject(Context_, Previous_);
      DeleteObject(Section_);
    }
    DeleteDC(Context_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Context() const { return Context_; }
  // Null when the section could not be made.
  const BYTE* Pixels() const {
    GdiFlush();
    return Pixels_;
  }

 private:
  HDC Context_;
  HBITMAP Section_ = nullptr;
  HGDIOBJ Previous_ = nullptr;
  const BYTE* Pixels_ = nullptr;
};

// The first pixel that differs from the expected samples, or "".
std::string FirstDifference(const BYTE* shown, const std::string& samples, const Entry& entry) {
  for (int y = 0; y < entry.Height; ++y) {
    for (int x = 0; x < entry.Width; ++x) {
      const BYTE* pixel = shown + (static_cast<size_t>(y) * entry.Width + x) * kBytesPerShownPixel;
      const BYTE* rgb = reinterpret_cast<const BYTE*>(samples.data()) +
                        (static_cast<size_t>(y) * entry.Width + x) * 3;
      if (pixel[2] != rgb[0] || pixel[1] != rgb[1] || pixel[0] != rgb[2]) {
        char text[128];
        std::snprintf(text, sizeof text, "pixel (%d, %d): GDI shows %d %d %d, netpbm %d %d %d", x,
                      y, pixel[2], pixel[1], pixel[0], rgb[0], rgb[1], rgb[2]);
        return text;
      }
    }
  }
  return "";
}

// Draws the bitmap both ways and compares each; "" when both show the
// expected pixels.
std::string CheckShown(const BITMAPINFO* info, const BYTE* bits, const std::string& samples,
                       const Entry& entry) {
  const Canvas direct(entry.Width, entry.Height);
  const Canvas stretched(entry.Width, entry.Height);
  if (direct.Pixels() == nullptr || stretched.Pixels() == nullptr) return "no DIB section";
  const int rows = SetDIBitsToDevice(direct.Context(), 0, 0, entry.Width, entry.Height, 0, 0, 0,
                                     entry.Height, bits, info, DIB_RGB_COLORS);
  if (rows != entry.Height) return "SetDIBitsToDevice drew " + std::to_string(rows) + " rows";
  const int drawn = StretchDIBits(stretched.Context(), 0, 0, entry.Width, entry.Height, 0, 0,
                                  entry.Width, entry.Height, bits, info, DIB_RGB_COLORS, SRCCOPY);
  if (drawn != entry.Height) return "StretchDIBits drew " + std::to_string(drawn) + " rows";
  const std::string first = FirstDifference(direct.Pixels(), samples, entry);
  if (!first.empty()) return "SetDIBitsToDevice, " + first;
  const std::string second = FirstDifference(stretched.Pixels(), samples, entry);
  return second.empty() ? "" : "StretchDIBits, " + second;
}

std::string Check(const PluginApi& api, const std::string& directory, const Entry& entry,
                  bool memory) {
  const std::string path = directory + "/" + entry.Name + ".ppm";
  std::string samples;
  if (!ExpectedSamples(directory + "/" + entry.Name + ".expected.ppm", entry, samples)) {
    return "no usable " + entry.Name + ".expected.ppm";
  }
  const std::string bytes = memory ? FileBytes(path) : "";
  HGLOBAL info = nullptr;
  HGLOBAL bits = nullptr;
  const int32_t result = memory ? api.GetPicture(bytes.data(), static_cast<LONG>(bytes.size()),
                                                 kInputMemory, &info, &bits, 0, 0)
                                : api.GetPicture(path.c_str(), 0, kInputFile, &info, &bits, 0, 0);
  if (result != ResultSuccess) return "GetPicture gave " + std::to_string(result);
  const auto* header = static_cast<const BITMAPINFO*>(api.GlobalLock(info));
  const auto* pixels = static_cast<const BYTE*>(api.GlobalLock(bits));
  const std::string problem = header != nullptr && pixels != nullptr
                                  ? CheckShown(header, pixels, samples, entry)
                                  : "a block cannot be locked";
  api.GlobalUnlock(info);
  api.GlobalUnlock(bits);
  api.GlobalFree(info);
  api.GlobalFree(bits);
  return problem;
}

}  // namespace

int main(int argc, char** argv) {
  BinaryStandardOutput();
  if (argc != 3) {
    std::fprintf(stderr, "usage: gdi_pixels MODULE DIRECTORY\n");
    return 2;
  }
  PluginApi api{};
  std::string problem;
  if (!LoadPlugin(argv[1], api, problem)) {
    std::fprintf(stderr, "gdi_pixels: %s\n", problem.c_str());
    return 1;
  }
  const std::string directory = argv[2];
  std::ifstream manifest(directory + "/manifest");
  int passed = 0;
  int failed = 0;
  Entry entry;
  int maximum = 0;
  size_t offset = 0;
  while (manifest >> entry.Name >> entry.Width >> entry.Height >> maximum >> offset) {
    const bool memory = (passed + failed) % 2 == 1;
    const std::string failure = Check(api, directory, entry, memory);
    if (failure.empty()) {
      ++passed;
    } else {
      std::printf("FAIL %s (%d x %d, maximum %d, %s input): %s\n", entry.Name.c_str(), entry.Width,
                  entry.Height, maximum, memory ? "memory" : "file", failure.c_str());
      ++failed;
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}

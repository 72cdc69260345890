// brindle decode's note on a picture whose pixel data ends early, as a user
// meets it: the plug-in decodes such a picture without a word, its missing
// bytes as zero, and brindle says how many it lacks without changing the
// exit status or the BMP.
#include <cstddef>
#include <string>
#include <vector>

#include "ppm_pictures.h"
#include "program_run.h"
#include "scratch_directory.h"

namespace {

constexpr size_t kTrailingBytes = 10;

struct Case {
  const char* Name;
  unsigned Width;
  unsigned Height;
  unsigned MaxValue;
  // The file's bytes from the header's end on: it ends there, or the given
  // number earlier (inside the header) or later.
  ptrdiff_t Kept;
  size_t PixelBytes;    // what the picture's header asks for
  const char* Missing;  // the note's count, or nullptr for no note
};

// 5 x 3 pads its rows; a maximum from 256 to 65535 takes two bytes a sample.
const Case kCases[] = {
    {"1080p cut to its first 100 bytes", 1920, 1080, 255, 83, 6220800,
     "6,220,717 of its 6,220,800"},
    {"no pixel byte", 5, 3, 255, 0, 45, "45 of its 45"},
    {"no line end after the maximum", 5, 3, 255, -1, 45, "45 of its 45"},
    {"cut inside a row", 5, 3, 255, 20, 45, "25 of its 45"},
    {"one byte short", 5, 3, 255, 44, 45, "1 of its 45"},
    {"whole", 5, 3, 255, 45, 45, nullptr},
    {"cut past the header reader's reach", 20, 20, 255, 1100, 1200, "100 of its 1,200"},
    {"whole past the header reader's reach", 20, 20, 255, 1200, 1200, nullptr},
    {"trailing bytes", 5, 3, 255, 45 + kTrailingBytes, 45, nullptr},
    {"two-byte samples, cut inside a sample", 5, 3, 65535, 31, 90, "59 of its 90"},
    {"two-byte samples from maximum 256", 5, 3, 256, 60, 90, "30 of its 90"},
    {"two-byte samples, whole", 5, 3, 65535, 90, 90, nullptr},
    {"one-byte samples above maximum 65535", 5, 3, 65536, 40, 45, "5 of its 45"},
};

// How brindle hands the plug-in the picture: by file name or in memory,
// from the file's start or from an offset past bytes of other data.
struct Route {
  const char* Name;
  bool Memory;
  size_t Offset;
};

const Route kRoutes[] = {
    {"file", false, 0},
    {"memory", true, 0},
    {"file at an offset", false, 7},
    {"memory at an offset", true, 7},
};

class MissingPixelsTest : public ScratchDirectory {
 protected:
  Outcome Decode(const std::string& picture, const Route& route) const {
    std::vector<std::string> arguments = {"decode", picture, "out.bmp",
                                          "--offset=" + std::to_string(route.Offset)};
    if (route.Memory) arguments.push_back("--memory");
    return RunBrindle(Directory(), arguments);
  }
};

// The picture's file as the case cuts it.
std::string CutPicture(const Case& c) {
  const std::string header = PpmHeader(c.Width, c.Height, c.MaxValue);
  const std::string whole =
      header + PpmSamples(c.Width, c.Height, c.MaxValue) + std::string(kTrailingBytes, 'x');
  return whole.substr(0, header.size() + c.Kept);
}

// The same picture with its pixel data made whole by zero bytes, or cut to
// its size, which the plug-in reads without any note.
std::string WholePicture(const Case& c, const std::string& cut) {
  const std::string header = PpmHeader(c.Width, c.Height, c.MaxValue);
  std::string pixels = cut.size() > header.size() ? cut.substr(header.size()) : "";
  pixels.resize(c.PixelBytes, '\0');
  return header + pixels;
}

TEST_F(MissingPixelsTest, ACutPictureDecodesAsBeforeWithANoteOfTheBytesItLacks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string cut = CutPicture(c);
    Write("whole.ppm", WholePicture(c, cut));
    const Outcome whole = RunBrindle(Directory(), {"decode", "whole.ppm", "whole.bmp"});
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    ASSERT_EQ(whole.Err, "");
    const std::string note =
        c.Missing == nullptr
            ? ""
            : std::string("brindle: cut.ppm: note: the pixel data is cut short: ") + c.Missing +
                  " bytes are missing, which the plug-in reads as zero (black)\n";
    for (const Route& route : kRoutes) {
      SCOPED_TRACE(route.Name);
      Write("cut.ppm", std::string(route.Offset, 'j') + cut);
      const Outcome outcome = Decode("cut.ppm", route);
      EXPECT_EQ(outcome.Status, 0);
      EXPECT_EQ(outcome.Out, "");
      EXPECT_EQ(outcome.Err, note);
      EXPECT_TRUE(Contents("out.bmp") == Contents("whole.bmp")) << "the BMP differs";
    }
  }
}

// The note is about a picture that was written: a BMP that cannot be
// written makes the one problem line.
TEST_F(MissingPixelsTest, NoNoteWhenTheBmpCannotBeWritten) {
  Write("cut.ppm", PpmHeader(5, 3));
  const Outcome outcome = RunBrindle(Directory(), {"decode", "cut.ppm", "no/such/dir/out.bmp"});
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Err,
            "brindle: no/such/dir/out.bmp: cannot write file (No such file or directory)\n");
}

}  // namespace

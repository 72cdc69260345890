// Writes the seed corpora of the fuzz targets into the directory named on
// the command line: pictures of every header shape the plug-in accepts, and
// near misses of each. Each target gets its own folder, in its input form.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ppm_pictures.h"

namespace {

// InputForms reuses this struct, where Name is the suffix of the form's file name.
struct Seed {
  const char* Name;
  std::string Bytes;
};

// A header of another layout followed by the one-byte samples it promises.
std::string Picture(const std::string& header, unsigned width, unsigned height) {
  return header + PpmSamples(width, height);
}

std::vector<Seed> Seeds() {
  // A comment of 1,022 bytes is the longest that header_reader_test accepts; near_long_comment
  // adds one byte to it, which is refused.
  const std::string longComment(1022, 'c');
  return {
      {"smallest", PpmPicture(1, 1)},
      {"three_by_two", PpmPicture(3, 2)},
      {"every_padding", PpmPicture(5, 3)},
      {"padding_two", PpmPicture(6, 2)},
      {"padding_three", PpmPicture(7, 2)},
      {"comment", Picture("P6\n# made by hand\n3 2\n255\n", 3, 2)},
      {"empty_comment", Picture("P6\n#\n4 4\n255\n", 4, 4)},
      {"longest_comment", Picture("P6\n#" + longComment + "\n2 2\n255\n", 2, 2)},
      {"comment_runs_into_dimensions", Picture("P6\n#" + longComment + "cc3 2\n255\n", 3, 2)},
      {"two_byte_samples", PpmPicture(3, 2, kLargestWordMax)},
      {"small_maximum", PpmPicture(3, 2, 15)},
      {"maximum_one", PpmPicture(2, 2, 1)},
      {"maximum_zero", PpmPicture(2, 2, 0)},
      {"maximum_unchanged_bytes", PpmPicture(2, 2, 4294967295u)},
      {"signed_numbers", Picture("P6\n+3 +2\n+255\n", 3, 2)},
      {"no_blank_before_sign", Picture("P6\n3+2\n255\n", 3, 2)},
      {"blanks_and_trailing_text", Picture("P6\n  3   2 x\n255 x\n", 3, 2)},
      {"longest_dimensions_line", Picture("P6\n3 2" + std::string(21, ' ') + "\n255\n", 3, 2)},
      {"wrapped_width", Picture("P6\n4294967299 2\n255\n", 3, 2)},
      {"crlf_after_maximum", Picture("P6\n3 2\n255\r\n", 3, 2)},
      {"larger_than_a_probe", PpmPicture(32, 32)},
      {"short_pixels", PpmHeader(8, 8) + PpmSamples(8, 8).substr(0, 100)},
      {"largest_header_only", PpmHeader(8192, 8191)},
      {"widest_header_only", PpmHeader(67108863, 1)},
      {"near_crlf_magic", "P6\r\n3 2\n255\n"},
      {"near_plain_magic", "P3\n3 2\n255\n"},
      {"near_lower_case", "p6\n3 2\n255\n"},
      {"near_leading_blank", " P6\n3 2\n255\n"},
      {"near_one_line", "P6 3 2 255\n"},
      {"near_two_comments", "P6\n# a\n# b\n3 2\n255\n"},
      {"near_long_comment", "P6\n#" + longComment + "c\n3 2\n255\n"},
      {"near_dimensions_on_two_lines", "P6\n640\n480\n255\n"},
      {"near_comma", "P6\n3,2\n255\n"},
      {"near_long_dimensions_line", "P6\n3 2" + std::string(22, ' ') + "\n255\n"},
      {"near_too_large", "P6\n8192 8192\n255\n"},
      {"near_too_wide", "P6\n67108864 1\n255\n"},
      {"near_zero_height", "P6\n640 0\n255\n"},
      {"near_minus_one", "P6\n-1 -1\n255\n"},
      {"near_wraps_above_limit", "P6\n1431655766 1\n255\n"},
      {"near_long_maximum", "P6\n3 2\n1234567890123\n"},
      {"near_empty_maximum", "P6\n3 2\n\n"},
      {"near_crlf_dimensions", "P6\n3 2\r\n255\n"},
      {"near_no_maximum", "P6\n3 2\n"},
      {"near_magic_only", "P6\n"},
  };
}

// Least significant byte first, matching how LeadingValue reads the first four input bytes: 512
// gives 00 02 00 00.
std::string LittleEndian(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// Returns false if the open, the write or the close fails; the file is closed even after a short
// write.
bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The memory target takes a byte count, the file target an offset and the
// pieces target the seed of its pieces' sizes in front of the bytes; each
// gets the plain form and a few others.
std::vector<Seed> InputForms(const Seed& seed, const std::string& target) {
  const uint32_t size = static_cast<uint32_t>(seed.Bytes.size());
  // A count of 0xFFFFFFFF reads as -1 through LeadingValue, and short_count gives half the
  // picture's bytes.
  if (target == "memory_input") {
    return {{"count", LittleEndian(size) + seed.Bytes},
            {"short_count", LittleEndian(size / 2) + seed.Bytes},
            {"negative_count", LittleEndian(0xFFFFFFFF) + seed.Bytes}};
  }
  if (target == "file_input") {
    // The 512 junk bytes put the picture exactly at the offset that offset_512 names.
    const std::string junk(512, '\x7f');
    return {{"offset_0", LittleEndian(0) + seed.Bytes},
            {"offset_512", LittleEndian(512) + junk + seed.Bytes},
            {"negative_offset", LittleEndian(0x80000000) + seed.Bytes}};
  }
  if (target == "pieces") {
    // The two seeds drive PieceSizes into different sequences of piece sizes.
    return {{"seed_1", LittleEndian(1) + seed.Bytes}, {"seed_7", LittleEndian(7) + seed.Bytes}};
  }
  // Targets without a leading value take the picture's bytes as they are.
  return {{"plain", seed.Bytes}};
}

}  // namespace

// Exits with 2 on wrong usage, 1 when a seed file cannot be written, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // The result is ignored so that an existing directory is reused; a real failure shows up when
  // the first file cannot be written.
  mkdir(root.c_str(), 0755);
  // The list is split on whitespace, one fuzz target name per word.
  std::istringstream targets(BRINDLE_FUZZ_TARGETS);  // tests/fuzz/CMakeLists.txt
  for (std::string target; targets >> target;) {
    const std::string folder = root + "/" + target;
    mkdir(folder.c_str(), 0755);
    for (const Seed& seed : Seeds()) {
      for (const Seed& form : InputForms(seed, target)) {
        // The file name joins seed and form, for example smallest.offset_512.
        if (!WriteFile(folder + "/" + seed.Name + "." + form.Name, form.Bytes)) {
          std::fprintf(stderr, "cannot write %s\n", folder.c_str());
          return 1;
        }
      }
    }
  }
  return 0;
}

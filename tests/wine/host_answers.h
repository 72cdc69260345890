// What the declared host asks the plug-in about each picture, and the lines
// it prints of the answers. The native build prints the same lines over the
// same pictures (linked_answers.cpp), so that every answer of the real
// module, called as the interface's hosts call it, is held to the native
// library's. Knows nothing of the plug-in's own declarations.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "digest.h"
#include "scratch_folder.h"
#include "transcript_pictures.h"

// The size of the buffer a host reads a file's first bytes into for the
// probe, and of the ones it gives GetPluginInfo.
constexpr size_t kHostHeadBytes = 2048;
constexpr int kHostTextBytes = 256;

struct PictureFile {
  std::string Label;
  std::string Path;
};

// The module transcript's pictures, written into scratch. Empty when one
// cannot be written.
inline std::vector<PictureFile> WriteTranscriptPictures(const ScratchFolder& scratch) {
  std::vector<PictureFile> pictures;
  for (const LabelledPicture& picture : TranscriptPictures()) {
    const std::string path = scratch.Write(picture.Label + ".ppm", picture.Bytes);
    if (path.empty()) return {};
    pictures.push_back({picture.Label, path});
  }
  return pictures;
}

// Adds the files that list names, one a line, relative to the list's
// folder. False when the list cannot be read.
inline bool AddListedPictures(const std::string& list, std::vector<PictureFile>& pictures) {
  std::ifstream names(list);
  if (!names) return false;
  const std::string folder = list.substr(0, list.find_last_of("/\\") + 1);
  for (std::string name; std::getline(names, name);) {
    if (!name.empty()) pictures.push_back({name, folder + name});
  }
  return true;
}

// The identification texts as a host lists them: the interface tag (0) and
// the title (1), then filter and description pairs from 2 on until
// GetPluginInfo answers 0.
template <typename GetPluginInfoFunction>
std::string PluginListing(GetPluginInfoFunction getPluginInfo) {
  constexpr int kMostPairs = 16;
  char text[kHostTextBytes];
  const auto Text = [&](int number) {
    return getPluginInfo(number, text, kHostTextBytes) > 0 ? std::string(text) : "(none)";
  };
  std::string line = "plug-in " + Text(0) + " " + Text(1);
  for (int number = 2; number < 2 + 2 * kMostPairs; number += 2) {
    if (getPluginInfo(number, text, kHostTextBytes) <= 0) return line;
    const std::string filter = text;
    line += " | " + filter + " " + Text(number + 1);
  }
  return line + " | more pairs than any plug-in has";
}

inline std::string ProbeAnswer(int byAddress, int byHandle, unsigned long positionAfter) {
  return " | probe " + std::to_string(byAddress) + ", by handle " + std::to_string(byHandle) +
         " at " + std::to_string(positionAfter);
}

// The record's fields in the order hosts declare them.
struct RecordFields {
  long Left, Top, Width, Height;
  unsigned XDensity, YDensity;
  int Depth;
};

inline std::string InfoAnswer(const char* input, int result, const RecordFields& record) {
  std::string line = " | info " + std::string(input) + " " + std::to_string(result);
  if (result != 0) return line;
  for (long field :
       {record.Left, record.Top, record.Width, record.Height, static_cast<long>(record.XDensity),
        static_cast<long>(record.YDensity), static_cast<long>(record.Depth)}) {
    line += " " + std::to_string(field);
  }
  return line;
}

// A decoded picture's blocks: the header block in hex, the pixel block by
// its size and hash.
inline std::string PictureAnswer(const char* input, int result, const unsigned char* header,
                                 size_t headerSize, const unsigned char* bits, size_t bitsSize) {
  std::string line = " | picture " + std::string(input) + " " + std::to_string(result);
  if (result != 0) return line;
  return line + " header " + Hex(header, headerSize) + " bits " + std::to_string(bitsSize) + ":" +
         Digest(bits, bitsSize);
}

// The pictures the module transcript drives the plug-in over, which the
// declared host under Wine decodes too: pictures of every sample width and
// row padding, and header shapes accepted and refused.
#pragma once

#include <string>
#include <vector>

#include "ppm_pictures.h"

// Builds the list of labelled pictures that the transcript runs over. LabelledPpm names each
// generated PPM by its width, height and maximum sample. TranscriptPictures lists twelve such
// generated pictures first, then appends the hand-written header shapes in the order they are
// written.
struct LabelledPicture {
  std::string Label;
  std::string Bytes;
};

inline LabelledPicture LabelledPpm(unsigned width, unsigned height, unsigned maxValue) {
  // For 640, 480 and 255, the label reads "640x480-max255".
  const std::string label =
      std::to_string(width) + "x" + std::to_string(height) + "-max" + std::to_string(maxValue);
  return {label, PpmPicture(width, height, maxValue)};
}

inline std::vector<LabelledPicture> TranscriptPictures() {
  std::vector<LabelledPicture> corpus = {
      LabelledPpm(1, 1, 255),     LabelledPpm(3, 2, 255),     LabelledPpm(2, 2, 15),
      LabelledPpm(5, 3, 65535),   LabelledPpm(4, 1, 256),     LabelledPpm(6, 4, 1),
      LabelledPpm(3, 3, 0),       LabelledPpm(2, 2, 70000),   LabelledPpm(7, 5, 100),
      LabelledPpm(640, 480, 255), LabelledPpm(333, 77, 1023), LabelledPpm(1, 300, 255),
  };
  // The same samples follow most of the hand-written headers below, so those shapes differ in
  // their headers alone. The exceptions are short-pixels, which keeps only the first 10 bytes, and
  // header-only and too-large, which have no pixels.
  const std::string pixels = PpmSamples(4, 3);
  const std::vector<LabelledPicture> shapes = {
      {"samples-above-maximum", PpmPictureWithAnySamples(37, 5, 100)},
      {"word-samples-above-maximum", PpmPictureWithAnySamples(37, 5, 1023)},
      {"comment", "P6\n# made by hand\n4 3\n255\n" + pixels},
      {"two-comments", "P6\n#a\n#b\n4 3\n255\n" + pixels},
      {"signs-and-blanks", "P6\n  +4   3 \n 255\n" + pixels},
      {"negative-width", "P6\n-4 3\n255\n" + pixels},
      {"wrapping-width", "P6\n4294967300 3\n255\n" + pixels},
      {"crlf", "P6\r\n4 3\r\n255\r\n" + pixels},
      {"third-number", "P6\n4 3 9\n255\n" + pixels},
      {"short-pixels", "P6\n4 3\n255\n" + pixels.substr(0, 10)},
      {"header-only", "P6\n4 3\n255\n"},
      {"zero-size", "P6\n0 3\n255\n" + pixels},
      {"too-large", "P6\n8192 8192\n255\n"},
      {"long-comment", "P6\n#" + std::string(1500, 'c') + "\n4 3\n255\n" + pixels},
      {"long-dimensions", "P6\n0000000000000000000004 3\n255\n" + pixels},
      {"other-magic", "P5\n4 3\n255\n" + pixels},
      {"no-line-feed", "P6 4 3 255 " + pixels},
      {"text", "hello, world\n"},
      {"empty", ""},
  };
  // Appending keeps every generated picture ahead of every shape.
  corpus.insert(corpus.end(), shapes.begin(), shapes.end());
  return corpus;
}

/*
 * Compares the pixel bytes the plug-in's header promises with those left after that header, and
 * words any shortfall.
 */
#include "missing_pixels.h"

#include "number_text.h"

std::string MissingPixelsNote(const PictureHead& head) {
  TPPMFile reading(head.Bytes, head.Size);
  if (!reading.ReadHeader()) return "";
  const uint64_t headerBytes = static_cast<uint64_t>(reading.Cursor - reading.Data);
  const uint64_t pixelBytes = uint64_t{reading.ImageSize} * SampleBytesOf(reading.MaxValue);
  // head.Total counts from the picture's start, so the header's own bytes come off it.
  const uint64_t present = head.Total - headerBytes;
  if (present >= pixelBytes) return "";
  return "note: the pixel data is cut short: " + Grouped(pixelBytes - present) + " of its " +
         Grouped(pixelBytes) + " bytes are missing, which the plug-in reads as zero (black)";
}

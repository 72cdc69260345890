// GetPictureInfo's record as the programs print it whose output must equal
// that of a build of another pointer width, where the text-information
// handle has another size and place.
#pragma once

#include <cstddef>
#include <string>

#include "brindle.h"

// The fields before the handle, at the same offsets in every host's record:
// offsets 0 to 21.
constexpr size_t kRecordFieldBytes = offsetof(PictureInfoRecord, BitsPerPixel) + sizeof(uint16_t);

// "untouched" while every byte of the record still holds the host's fill;
// else its field bytes in hex and whether the handle is null.
inline std::string RecordText(const PictureInfoRecord& record, unsigned char hostFill) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  bool untouched = true;
  for (size_t i = 0; i < sizeof record; ++i) untouched = untouched && bytes[i] == hostFill;
  if (untouched) return "untouched";
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < kRecordFieldBytes; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text + (record.hTextInfo == nullptr ? " null handle" : " a handle");
}

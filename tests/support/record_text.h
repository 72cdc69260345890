// GetPictureInfo's record as the programs print it whose output must equal
// that of a build of another pointer width, where the text-information
// handle has another size and place.
#pragma once

#include <cstddef>
#include <string>

#include "brindle.h"
#include "digest.h"

// The fields before the handle, at the same offsets in every host's record:
// offsets 0 to 21.
constexpr size_t kRecordFieldBytes = offsetof(PictureInfoRecord, BitsPerPixel) + sizeof(uint16_t);

// What a host leaves in its records before a call, in the programs that
// print them.
constexpr unsigned char kHostFill = 0xA5;

// "untouched" while every byte of the record still holds kHostFill;
// else its field bytes in hex and whether the handle is null.
inline std::string RecordText(const PictureInfoRecord& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  bool untouched = true;
  for (size_t i = 0; i < sizeof record; ++i) untouched = untouched && bytes[i] == kHostFill;
  if (untouched) return "untouched";
  return Hex(bytes, kRecordFieldBytes) +
         (record.hTextInfo == nullptr ? " null handle" : " a handle");
}

// Bytes in hex and a short fingerprint of a block of bytes, for programs that
// print what a call gave so that two builds' answers can be compared line by
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// FNV-1a, 64 bits, as 16 hex digits: enough to tell two pixel blocks apart.
inline std::string Digest(const void* data, size_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  uint64_t hash = 0xcbf29ce484222325u;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The bytes as two lower-case hex digits each.
inline std::string Hex(const void* data, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

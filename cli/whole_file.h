// Files written whole or not at all, and files read into memory.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

struct ByteSpan {
  const BYTE* Bytes;
  size_t Size;
};

// Writes the parts one after another to a new file in path's directory and
// renames it to path, so an existing file is replaced whole or kept as it
// was. False, with the reason in problem, when that cannot be done; no
// temporary file is left behind.
bool ReplaceFile(const std::string& path, const std::vector<ByteSpan>& parts, std::string& problem);

// The file's first bytes, at most count of them.
bool ReadFileHead(const std::string& path, size_t count, std::vector<BYTE>& bytes,
                  std::string& problem);

// At most count bytes from offset on, and in remaining how many the file
// holds from offset on (for a file that is not a regular one, those read).
bool ReadFilePart(const std::string& path, uint64_t offset, size_t count, std::vector<BYTE>& bytes,
                  uint64_t& remaining, std::string& problem);

// Why the system cannot open the file or read from it, in its own words
// (such as "No such file or directory"); empty when it can.
std::string WhyUnreadable(const std::string& path);

// The whole file; one that holds more than limit bytes is refused.
bool ReadWholeFile(const std::string& path, size_t limit, std::vector<BYTE>& bytes,
                   std::string& problem);

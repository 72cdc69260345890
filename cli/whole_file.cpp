// 64-bit file offsets and sizes on every build: mingw's are 32-bit unless
// asked, which would cut the size of a file past 2 GiB and seek no further.
#define _FILE_OFFSET_BITS 64

#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

// Holds the define above to its effect: a build whose off_t stays 32-bit stops here.
static_assert(sizeof(off_t) == 8, "file offsets past 2 GiB");

namespace {

constexpr char kTemporarySuffix[] = ".XXXXXX";  // mkstemp fills in the X's
constexpr size_t kReadChunk = 64 * 1024;

// Reads errno when called, so it must come right after the failing call.
std::string Because(const char* what) {
  return std::string(what) + " (" + std::strerror(errno) + ")";
}

#ifdef _WIN32
// Windows files have no mode bits to set.
bool SetNewFileMode(int) { return true; }

// rename never replaces an existing file on Windows.
bool MoveOver(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // MoveFileExA reports through GetLastError, but Because reads errno, so access denied becomes
  // EACCES and anything else EIO.
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}
#else
// mkstemp makes its file for the owner only; this mode, less the umask, gives the replacement the
// mode any newly created file gets.
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file

mode_t CurrentUmask() {
  // The umask can only be read by setting it, so it is set and at once put back.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool SetNewFileMode(int descriptor) {
  return fchmod(descriptor, kNewFileMode & ~CurrentUmask()) == 0;
}

bool MoveOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

bool WriteAll(int descriptor, const ByteSpan& part) {
  for (size_t done = 0; done < part.Size;) {
    const ssize_t written = write(descriptor, part.Bytes + done, part.Size - done);
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped; one
    // broken by a signal is retried, any other error ends it.
    if (written < 0 && errno != EINTR) return false;
    if (written > 0) done += static_cast<size_t>(written);
  }
  return true;
}

bool WriteParts(int descriptor, const std::vector<ByteSpan>& parts) {
  for (const ByteSpan& part : parts) {
    if (!WriteAll(descriptor, part)) return false;
  }
  return true;
}

// Writes the parts into the temporary file and closes it.
bool FillTemporary(int descriptor, const std::vector<ByteSpan>& parts, std::string& problem) {
  const bool written = SetNewFileMode(descriptor) && WriteParts(descriptor, parts);
  if (!written) problem = Because("cannot write file");
  // The descriptor is closed on every path; a close error counts only after a good write, so the
  // first failure's reason stays in problem.
  if (close(descriptor) != 0 && written) {
    problem = Because("cannot write file");
    return false;
  }
  return written;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

// Reads until the end of the file or until count bytes are in.
bool ReadAtMost(std::FILE* file, size_t count, std::vector<BYTE>& bytes, std::string& problem) {
  bytes.clear();
  while (bytes.size() < count) {
    const size_t start = bytes.size();
    // Growing by chunks rather than reserving count means a large limit costs memory only for
    // bytes the file has; a short fread ends the loop at end of file or error, told apart by
    // ferror.
    const size_t wanted = std::min(kReadChunk, count - start);
    bytes.resize(start + wanted);
    const size_t read = std::fread(bytes.data() + start, 1, wanted, file);
    bytes.resize(start + read);
    if (read < wanted) break;
  }
  if (!std::ferror(file)) return true;
  problem = Because("cannot read file");
  return false;
}

OpenedFile OpenForReading(const std::string& path, std::string& problem) {
  OpenedFile file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) problem = Because("cannot open file");
  return file;
}

// A regular file's size; false for anything else (a pipe, a device), whose
// size only reading tells.
bool RegularFileSize(FILE* file, uint64_t& size) {
  struct stat status;
  // A pipe or device gives false, and callers fall back on the bytes read.
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

std::string TooLarge(size_t limit) {
  return "file too large: more than " + std::to_string(limit) + " bytes";
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::vector<ByteSpan>& parts,
                 std::string& problem) {
  // The temporary sits beside path, on the same file system, so the move needs no copy.
  std::string temporary = path + kTemporarySuffix;
  // mkstemp fills in the X's in place, so temporary then holds the real name for the move and the
  // unlink.
  const int descriptor = mkstemp(&temporary[0]);
  if (descriptor < 0) {
    problem = Because("cannot write file");
    return false;
  }
  if (FillTemporary(descriptor, parts, problem)) {
    if (MoveOver(temporary, path)) return true;
    problem = Because("cannot write file");
  }
  // Any failure after mkstemp removes the temporary and leaves path as it was.
  unlink(temporary.c_str());
  return false;
}

bool ReadFileHead(const std::string& path, size_t count, std::vector<BYTE>& bytes,
                  std::string& problem) {
  const OpenedFile file = OpenForReading(path, problem);
  return file != nullptr && ReadAtMost(file.get(), count, bytes, problem);
}

bool ReadFilePart(const std::string& path, uint64_t offset, size_t count, std::vector<BYTE>& bytes,
                  uint64_t& remaining, std::string& problem) {
  const OpenedFile file = OpenForReading(path, problem);
  if (file == nullptr) return false;
  // Seeking past the end is no error: the read then yields no bytes and remaining is 0.
  if (fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    problem = Because("cannot read file");
    return false;
  }
  if (!ReadAtMost(file.get(), count, bytes, problem)) return false;
  uint64_t size = 0;
  // For a regular file remaining counts every byte from offset to the end, even beyond count; for
  // a pipe only the bytes read are known.
  remaining =
      RegularFileSize(file.get(), size) ? (size > offset ? size - offset : 0) : bytes.size();
  return true;
}

std::string WhyUnreadable(const std::string& path) {
  const OpenedFile file(std::fopen(path.c_str(), "rb"));
  BYTE byte = 0;
  // A failed open, or an error on the first read, gives the system's reason; a readable file, even
  // an empty one, gives "".
  if (file == nullptr || (std::fread(&byte, 1, 1, file.get()) == 0 && std::ferror(file.get()))) {
    return std::strerror(errno);
  }
  return "";
}

bool ReadWholeFile(const std::string& path, size_t limit, std::vector<BYTE>& bytes,
                   std::string& problem) {
  const OpenedFile file = OpenForReading(path, problem);
  if (file == nullptr) return false;
  uint64_t size = 0;
  // A regular file's size rules it out unread. Otherwise limit + 1 bytes are asked for, so with
  // limit 100 a 101-byte read proves the file too large.
  const bool knownTooLarge = RegularFileSize(file.get(), size) && size > limit;
  if (!knownTooLarge && !ReadAtMost(file.get(), limit + 1, bytes, problem)) return false;
  if (!knownTooLarge && bytes.size() <= limit) return true;
  problem = TooLarge(limit);
  return false;
}

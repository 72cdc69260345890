/*
 * Implements the shared test helpers: temporary files made with mkstemp, copies of global memory
 * blocks, bitmap blocks freed with their owner, a GetPicture wrapper that checks a failed call
 * leaves the host's handle variables alone, and a fixture that compares live platform resource
 * counts with none before and after each test. The fixture calls PlatformFailCall(0) at both ends,
 * so no test inherits or leaves behind an armed fault injection.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

const char* AsSource(const std::string& bytes) { return bytes.data(); }

TempFile::TempFile(const std::string& contents) {
  const char* directory = std::getenv("TMPDIR");
  // TMPDIR is used when set; mkstemp replaces the six X's in place, which is why the pattern is a
  // mutable string.
  std::string pattern = std::string(directory != nullptr ? directory : "/tmp") + "/brindle-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  const bool written =
      write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  // The descriptor is closed before the write result is acted on, so a short write leaves no
  // descriptor open.
  close(fd);
  Path_ = pattern;
  if (!written) throw std::runtime_error("cannot write a temporary file");
}

TempFile::~TempFile() { std::remove(Path_.c_str()); }

std::string BlockBytes(HGLOBAL block) {
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  if (bytes == nullptr) return {};
  // GlobalSize gives the block's whole size, and the copy takes all of it.
  std::string copy(bytes, GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

Bitmap::~Bitmap() {
  if (Info != nullptr) GlobalFree(Info);
  if (Bits != nullptr) GlobalFree(Bits);
}

Decoded::Decoded(LPCSTR source, LONG_PTR offsetOrSize, UINT flags) {
  // Both variables start at kHostValue so that a failed call which wrote either one shows; they
  // are then nulled so that Bitmap's destructor frees only blocks the call gave.
  Blocks.Info = Blocks.Bits = kHostValue;
  Result = GetPicture(source, offsetOrSize, flags, &Blocks.Info, &Blocks.Bits, 0, 0);
  if (Result == ResultSuccess) return;
  EXPECT_EQ(Blocks.Info, kHostValue);
  EXPECT_EQ(Blocks.Bits, kHostValue);
  Blocks.Info = Blocks.Bits = nullptr;
}

bool operator==(const PlatformResources& a, const PlatformResources& b) {
  return a.Blocks == b.Blocks && a.Locks == b.Locks && a.Files == b.Files;
}

void PrintTo(const PlatformResources& resources, std::ostream* out) {
  *out << "{blocks " << resources.Blocks << ", locks " << resources.Locks << ", files "
       << resources.Files << "}";
}

void ReleasesEverything::SetUp() {
  PlatformFailCall(0);
  ASSERT_EQ(PlatformLiveResources(), kNothingHeld) << "held before the test began";
}

void ReleasesEverything::TearDown() {
  PlatformFailCall(0);
  EXPECT_EQ(PlatformLiveResources(), kNothingHeld) << "a block, lock or file was not released";
}

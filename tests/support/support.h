// Shared test helpers: temporary files, reading the blocks the plug-in hands
// over, and a fixture that proves every call releases what it obtained. The
// pictures come from ppm_pictures.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "brindle.h"
#include "platform_testing.h"
#include "ppm_file.h"
#include "ppm_pictures.h"

// What the host leaves in a handle variable; a failed call must keep it.
inline const HGLOBAL kHostValue = reinterpret_cast<HGLOBAL>(UINT_PTR{0x5A5A});

// The extreme byte counts a host can pass with memory input.
constexpr LONG kLeastCount = std::numeric_limits<LONG>::min();
constexpr LONG kMostCount = std::numeric_limits<LONG>::max();

const char* AsSource(const std::string& bytes);

// A file in the temporary directory holding the given bytes, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& contents);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const char* Path() const { return Path_.c_str(); }

 private:
  std::string Path_;
};

// The bytes of a global memory block, read through a lock of its own.
std::string BlockBytes(HGLOBAL block);

// The two blocks of a decoded picture, freed with the object.
struct Bitmap {
  HGLOBAL Info = nullptr;
  HGLOBAL Bits = nullptr;
  ~Bitmap();
  std::string InfoBytes() const { return BlockBytes(Info); }
  std::string BitsBytes() const { return BlockBytes(Bits); }
};

// The record a host hands GetPictureInfo and the bytes the host keeps after
// it, all filled with the host's own bytes so that any byte the plug-in
// writes shows.
struct InfoRecord {
  static constexpr unsigned char kHostByte = 0xFF;

  InfoRecord() {
    std::memset(&Record, kHostByte, sizeof Record);
    std::memset(After, kHostByte, sizeof After);
  }

  bool Untouched() const { return HostBytes(0, sizeof *this); }

  void ExpectFilled(uint32_t width, uint32_t height) const {
    EXPECT_EQ(Record.Reserved1, 0);
    EXPECT_EQ(Record.Reserved2, 0);
    EXPECT_EQ(Record.Width, width);
    EXPECT_EQ(Record.Height, height);
    EXPECT_EQ(Record.Reserved3, 0);
    EXPECT_EQ(Record.Reserved4, 0);
    EXPECT_EQ(Record.BitsPerPixel, 24);
#if UINTPTR_MAX > 0xFFFFFFFFu
    EXPECT_EQ(Record.Padding, 0);
#endif
    EXPECT_EQ(Record.hTextInfo, nullptr) << "a host frees a handle that is not null";
    EXPECT_TRUE(HostBytes(sizeof Record, sizeof *this)) << "written past the record";
  }

  bool HostBytes(size_t from, size_t to) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    for (size_t i = from; i < to; ++i) {
      if (bytes[i] != kHostByte) return false;
    }
    return true;
  }

  PictureInfoRecord Record;
  unsigned char After[8];
};
static_assert(offsetof(InfoRecord, After) == sizeof(PictureInfoRecord), "no gap after the record");

// GetPicture's answer: the blocks of a success, freed with the object; on
// any failure the host's handle variables are checked to be untouched.
struct Decoded {
  Decoded(LPCSTR source, LONG_PTR offsetOrSize, UINT flags);
  int32_t Result;
  Bitmap Blocks;
};

bool operator==(const PlatformResources& a, const PlatformResources& b);
void PrintTo(const PlatformResources& resources, std::ostream* out);

constexpr PlatformResources kNothingHeld = {0, 0, 0};

// Tests on this fixture fail when a block, lock or file is held before or
// after the test, and never leave a fault injection armed. The counts are
// absolute: a stand-in that miscounts shows here too.
class ReleasesEverything : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

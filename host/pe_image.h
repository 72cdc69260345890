// A Windows DLL for 32-bit or 64-bit x86 (PE32 or PE32+) read from its
// file: its headers, its image laid out as the Windows loader lays it out
// before relocating and binding it (each section at its address, the rest
// zero), and the tables read from that image. Our PE loader maps and runs a
// 32-bit one; the real modules' layout test reads both. Strict: a table
// that reaches outside the file or the image is an error, never a read past
// either.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// What is wrong with the file, in a few words.
struct PeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PeDirectory {
  uint32_t Address;
  uint32_t Size;
};

// The header fields a loader or a check of the layout reads.
struct PeHeaders {
  uint16_t Machine;
  uint16_t Characteristics;
  uint32_t TimeStamp;
  uint16_t Magic;
  uint16_t DllCharacteristics;
  uint32_t EntryPoint;
  uint64_t ImageBase;
  uint32_t SectionAlignment;
  uint32_t ImageSize;
  uint32_t HeadersSize;
  std::vector<PeDirectory> Directories;  // as many as the file has
};

// The kinds of file PeImage reads: these in Machine and Magic, and this flag
// in Characteristics.
constexpr uint16_t kPeMachineI386 = 0x014C;
constexpr uint16_t kPeMachineAmd64 = 0x8664;
constexpr uint16_t kPe32Magic = 0x010B;
constexpr uint16_t kPe32PlusMagic = 0x020B;
constexpr uint16_t kPeDllFlag = 0x2000;

// Indexes into PeHeaders::Directories.
constexpr size_t kPeExportDirectory = 0;
constexpr size_t kPeImportDirectory = 1;
constexpr size_t kPeResourceDirectory = 2;
constexpr size_t kPeRelocationDirectory = 5;
constexpr size_t kPeThreadStorageDirectory = 9;

struct PeSection {
  uint32_t Address;
  uint32_t Size;
  uint32_t Characteristics;
};

constexpr uint32_t kPeExecutableSection = 0x20000000;
constexpr uint32_t kPeWritableSection = 0x80000000;

struct PeImportedFunction {
  std::string Library;
  std::string Function;
  uint32_t Slot;  // the address of the word (4 or 8 bytes) the loader binds to the function
};

struct PeExportedFunction {
  std::string Name;
  uint32_t Ordinal;
  uint32_t Address;
};

struct PeExports {
  std::string ModuleName;  // the export directory's name field
  uint32_t OrdinalBase;
  std::vector<PeExportedFunction> Named;
};

// One block of a version resource: its key, its value (a text's characters
// in UTF-8, or the bytes of a binary value) and the blocks inside it.
struct PeVersionBlock {
  std::string Key;
  std::string Value;
  std::vector<PeVersionBlock> Children;

  // The child of that key; PeError when there is none.
  const PeVersionBlock& Child(const std::string& key) const;
};

// The fixed part of a version resource (VS_FIXEDFILEINFO): each version is
// two words, the more significant first.
struct PeFixedVersion {
  uint32_t Signature;
  uint32_t FileVersion[2];
  uint32_t ProductVersion[2];
  uint32_t FileOs;
  uint32_t FileType;
};

struct PeVersionResource {
  uint32_t Language;
  PeFixedVersion Fixed;
  PeVersionBlock Root;  // VS_VERSION_INFO
};

class PeImage {
 public:
  // Reads the file at path: a PE32 or PE32+ DLL for x86, or PeError.
  explicit PeImage(const std::string& path);

  const PeHeaders& Headers() const { return Headers_; }
  const std::vector<uint8_t>& Image() const { return Image_; }
  const std::vector<PeSection>& Sections() const { return Sections_; }

  // The address of every word the base relocations adjust: 32-bit words in
  // a PE32 image, 64-bit ones in a PE32+ one.
  std::vector<uint32_t> RelocatedWords() const;
  // Every function imported, by name, in the order of the import tables.
  std::vector<PeImportedFunction> Imports() const;
  PeExports Exports() const;
  // The version resource (the first, in its first language).
  PeVersionResource Version() const;

 private:
  PeHeaders Headers_;
  std::vector<PeSection> Sections_;
  std::vector<uint8_t> Image_;
};

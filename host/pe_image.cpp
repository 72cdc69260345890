/*
 * Reads a PE32 or PE32+ x86 DLL from disk into memory. ReadHeaders checks the DOS and PE
 * signatures, the machine, the DLL flag and the optional header's magic, then collects the header
 * fields and data directories. LayOut builds a zero-filled image of ImageSize bytes and copies the
 * headers and each section's raw bytes to their addresses. The constructor runs both in that
 * order, and every later query (relocations, imports, exports, version) reads only that laid-out
 * image, so table addresses are image offsets, not file offsets. PeFormat holds what differs
 * between PE32 and PE32+, and any read out of range throws PeError.
 */
#include "pe_image.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
// The DOS header's 32-bit field at this offset gives the file offset of the PE signature; the COFF
// file header follows the signature's four bytes.
constexpr size_t kNewHeaderField = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kDirectoryEntrySize = 8;

// Fields of the COFF file header and the optional header, by offset; where
// PE32+ has 64-bit fields, the later ones lie further on.
constexpr size_t kSectionCountField = 2;
constexpr size_t kTimeStampField = 4;
constexpr size_t kOptionalHeaderSizeField = 16;
constexpr size_t kCharacteristicsField = 18;
// From here on the offsets are into the optional header, not the file header; these coincide in
// PE32 and PE32+, unlike the ones PeFormat holds.
constexpr size_t kEntryPointField = 16;
constexpr size_t kSectionAlignmentField = 32;
constexpr size_t kImageSizeField = 56;
constexpr size_t kHeadersSizeField = 60;
constexpr size_t kDllCharacteristicsField = 70;

// What differs between PE32 and PE32+: where the image base and the data
// directories lie, how wide an address in the image is (the base, an
// import table's entry, a relocated word), and the relocation of such a
// word.
struct PeFormat {
  size_t ImageBaseField;
  size_t DirectoryCountField;
  size_t DirectoriesField;
  size_t AddressBytes;
  uint16_t AddressRelocation;  // IMAGE_REL_BASED_HIGHLOW or _DIR64
};
// Offsets into the optional header: in PE32+ the 8-byte image base starts 4 bytes earlier, and the
// directory count and directories lie 16 bytes later, e.g. the count at optional+108 instead of
// optional+92.
constexpr PeFormat kPe32 = {28, 92, 96, 4, 3};
constexpr PeFormat kPe32Plus = {24, 108, 112, 8, 10};

// Any magic other than PE32+'s is read as PE32; ReadHeaders has already rejected magics that are
// neither before the first call.
const PeFormat& FormatOf(const PeHeaders& headers) {
  return headers.Magic == kPe32PlusMagic ? kPe32Plus : kPe32;
}

// An entry of this type only pads a block to a 32-bit multiple and is skipped.
constexpr uint16_t kRelocationPadding = 0;
// Each relocation block starts with its page's address and its own size in bytes, header included,
// followed by 16-bit entries.
constexpr size_t kRelocationBlockHeader = 8;
// An import descriptor has its lookup table at offset 0, its library name at 12 and its
// bound-address table at 16; a descriptor whose name field is 0 ends the list.
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kImportHintSize = 2;
constexpr size_t kExportDirectoryHeader = 40;

constexpr uint32_t kVersionResourceType = 16;  // RT_VERSION
// A sentinel id for ResourceEntry: take a table's first entry whatever its id.
constexpr uint32_t kAnyResource = 0xFFFFFFFF;
// The high bit of an entry's target marks a subdirectory; the remaining bits are an offset from
// the tree's root.
constexpr uint32_t kResourceSubdirectory = 0x80000000;
constexpr size_t kResourceTableHeader = 16;
constexpr size_t kResourceEntrySize = 8;
// A version block's kind: 1 means text, whose value length counts UTF-16 characters; anything else
// is binary, counted in bytes.
constexpr uint16_t kVersionTextValue = 1;
// Three 16-bit fields (total length, value length, kind); the key starts at offset 6.
constexpr size_t kVersionBlockHeader = 6;
// The root block's binary value must be exactly this size to be read as the fixed version info.
constexpr size_t kFixedVersionSize = 52;

// Little-endian reads from a range of bytes; anything outside it is an error
// in the file, never a read past the range.
class ByteRange {
 public:
  // Holds no copy: the bytes must outlive the range, which is why each method builds its ranges
  // over Image_ or over a vector alive through the call. What names the range in the error
  // messages.
  ByteRange(const uint8_t* data, size_t size, const char* what)
      : Data_(data), Size_(size), What_(what) {}

  const uint8_t* At(size_t offset, size_t count) const {
    // Two comparisons, so offset + count cannot overflow: with Size_ 100, offset 98 and count 4, 4
    // > 2 throws; offset 100 with count 0 passes and points just past the end.
    if (offset > Size_ || count > Size_ - offset)
      throw PeError(std::string(What_) + " is cut short");
    return Data_ + offset;
  }
  uint16_t U16(size_t offset) const {
    const uint8_t* p = At(offset, 2);
    // Bytes are assembled one by one, so the result depends on neither the host's byte order nor
    // alignment.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  uint32_t U32(size_t offset) const {
    const uint8_t* p = At(offset, 4);
    // The top byte is widened to unsigned before the shift, so a high bit of 1 does not land in an
    // int's sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  // Two 32-bit reads, low word first; the second checks offset + 4, so the whole 8 bytes must lie
  // inside.
  uint64_t U64(size_t offset) const { return U32(offset) | uint64_t{U32(offset + 4)} << 32; }
  // An address of the image's width: 4 bytes in PE32, 8 in PE32+.
  uint64_t Address(size_t offset, const PeFormat& format) const {
    return format.AddressBytes == 8 ? U64(offset) : U32(offset);
  }
  std::string String(size_t offset) const {
    // At with count 0 only checks that offset is at most Size_; the search for the zero then
    // covers just the rest of the range, so a name left unterminated inside it throws.
    const char* start = reinterpret_cast<const char*>(At(offset, 0));
    const void* end = std::memchr(start, 0, Size_ - offset);
    if (end == nullptr) throw PeError(std::string(What_) + " has an unterminated name");
    return std::string(start, static_cast<const char*>(end));
  }
  // Only the bounds check, for callers that later access those bytes through another pointer.
  void Require(size_t offset, size_t count) const { At(offset, count); }
  std::string Bytes(size_t offset, size_t count) const {
    return std::string(reinterpret_cast<const char*>(At(offset, count)), count);
  }

 private:
  const uint8_t* Data_;
  size_t Size_;
  const char* What_;
};

// A file that cannot be opened throws; an empty one yields an empty vector, which the first header
// read rejects.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PeError("cannot open " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

PeHeaders ReadHeaders(const ByteRange& file, size_t& sectionTable, uint16_t& sectionCount) {
  // Every field read here goes through ByteRange, so a truncated file throws "the file is cut
  // short" at the first field past its end.
  if (file.U16(0) != kDosMagic) throw PeError("not an executable file (no MZ header)");
  // The PE header's file offset comes from the file itself; a value beyond the file fails the
  // bounds check of the next read.
  const size_t pe = file.U32(kNewHeaderField);
  if (file.U32(pe) != kPeSignature) throw PeError("no PE header");
  const size_t fileHeader = pe + 4;
  const size_t optional = fileHeader + kFileHeaderSize;
  PeHeaders headers{};
  headers.Machine = file.U16(fileHeader);
  headers.Characteristics = file.U16(fileHeader + kCharacteristicsField);
  headers.TimeStamp = file.U32(fileHeader + kTimeStampField);
  headers.Magic = file.U16(optional);
  if (headers.Machine != kPeMachineI386 && headers.Machine != kPeMachineAmd64) {
    throw PeError("made for neither 32-bit nor 64-bit x86");
  }
  if ((headers.Characteristics & kPeDllFlag) == 0) throw PeError("not a DLL");
  if (headers.Magic != kPe32Magic && headers.Magic != kPe32PlusMagic) {
    throw PeError("neither a PE32 nor a PE32+ image");
  }
  // The width-dependent fields can be located only once the magic has been read and checked.
  const PeFormat& format = FormatOf(headers);
  headers.DllCharacteristics = file.U16(optional + kDllCharacteristicsField);
  headers.EntryPoint = file.U32(optional + kEntryPointField);
  headers.ImageBase = file.Address(optional + format.ImageBaseField, format);
  headers.SectionAlignment = file.U32(optional + kSectionAlignmentField);
  headers.ImageSize = file.U32(optional + kImageSizeField);
  headers.HeadersSize = file.U32(optional + kHeadersSizeField);
  // The count comes from the file, and each entry is bounds-checked, so a count larger than the
  // file holds throws instead of reading past it.
  const uint32_t directoryCount = file.U32(optional + format.DirectoryCountField);
  for (uint32_t i = 0; i < directoryCount; ++i) {
    const size_t at = optional + format.DirectoriesField + i * kDirectoryEntrySize;
    headers.Directories.push_back({file.U32(at), file.U32(at + 4)});
  }
  // The section table follows the optional header at the size the file header gives, not a fixed
  // size, so any number of directories still places it right.
  sectionTable = optional + file.U16(fileHeader + kOptionalHeaderSizeField);
  sectionCount = file.U16(fileHeader + kSectionCountField);
  return headers;
}

// A file may declare fewer directories than the index needs; a missing one reads as address 0 and
// size 0, which callers treat as absent.
PeDirectory DirectoryOf(const PeHeaders& headers, size_t index) {
  return index < headers.Directories.size() ? headers.Directories[index] : PeDirectory{0, 0};
}

// The same overflow-free test as ByteRange::At, against the image being laid out.
void RequireInImage(const std::vector<uint8_t>& image, size_t at, size_t count) {
  if (at > image.size() || count > image.size() - at)
    throw PeError("a section lies outside the image");
}

// Copies the headers and each section's bytes into an image of the size
// the headers give; the rest stays zero, as the Windows loader leaves it.
std::vector<PeSection> LayOut(const ByteRange& file, size_t sectionTable, uint16_t sectionCount,
                              const PeHeaders& headers, std::vector<uint8_t>& image) {
  // Zero-filling first leaves zero the gaps between sections and the bytes past each section's raw
  // data, such as a section whose raw size is 0.
  image.assign(headers.ImageSize, 0);
  // The headers go at image offset 0 and must fit both the file and the image.
  RequireInImage(image, 0, headers.HeadersSize);
  std::memcpy(image.data(), file.At(0, headers.HeadersSize), headers.HeadersSize);
  std::vector<PeSection> sections;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const size_t at = sectionTable + i * kSectionHeaderSize;
    const uint32_t virtualSize = file.U32(at + 8);
    const uint32_t address = file.U32(at + 12);
    const uint32_t rawSize = file.U32(at + 16);
    const uint32_t rawOffset = file.U32(at + 20);
    // A virtual size of 0 falls back to the raw size; only the smaller of the two is copied. With
    // virtual 0x1200 and raw 0x1000, the last 0x200 bytes stay zero; with virtual 0x800 and raw
    // 0x1000, only 0x800 bytes come from the file.
    const uint32_t size = virtualSize != 0 ? virtualSize : rawSize;
    const uint32_t copied = size < rawSize ? size : rawSize;
    // The whole virtual extent must lie within ImageSize before any byte is copied.
    RequireInImage(image, address, size);
    std::memcpy(image.data() + address, file.At(rawOffset, copied), copied);
    // Offset 36 of a section header holds its characteristics, which the loader turns into page
    // protection.
    sections.push_back({address, size, file.U32(at + 36)});
  }
  return sections;
}

// Rounds up to a multiple of 4: 13 becomes 16, 16 stays 16.
size_t AlignedToWord(size_t offset) { return (offset + 3) & ~size_t{3}; }

// UTF-16 text as UTF-8; characters outside the first plane do not occur in
// the texts of a version resource.
std::string Utf8(const std::u16string& text) {
  std::string utf8;
  for (const char16_t c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// A zero-terminated UTF-16 text at offset; end is set past its zero.
std::u16string Utf16At(const ByteRange& bytes, size_t offset, size_t& end) {
  std::u16string text;
  // Reads 16-bit units up to a zero unit; each read is bounds-checked, so a missing terminator
  // throws.
  for (end = offset; bytes.U16(end) != 0; end += 2) text += static_cast<char16_t>(bytes.U16(end));
  // end passes the terminator, so AlignedToWord(end) gives where the next field starts.
  end += 2;
  return text;
}

// One block of a version resource and the blocks inside it. Each block
// begins on a 32-bit boundary: its length, its value's length (characters
// for a text, bytes otherwise), its kind, its key; then its value and its
// children, each on a 32-bit boundary too.
PeVersionBlock ReadVersionBlock(const ByteRange& resource, size_t at) {
  // at is relative to resource; end is the first byte past the block, from its 16-bit length.
  const size_t end = at + resource.U16(at);
  const size_t valueLength = resource.U16(at + 2);
  const bool text = resource.U16(at + 4) == kVersionTextValue;
  if (end < at + kVersionBlockHeader) throw PeError("a version block is shorter than its header");
  // A nested range bounded by this block's own length, so a key, value or child running past it
  // throws even when the enclosing resource has more bytes. The offsets below are relative to the
  // block.
  const ByteRange block(resource.At(at, end - at), end - at, "a version block");
  PeVersionBlock read;
  size_t keyEnd = 0;
  // The key starts after the 6-byte header and the value at the next 4-byte boundary after it: the
  // key "VS_VERSION_INFO" (15 units plus a zero) ends at 6 + 32 = 38, so the value starts at 40.
  read.Key = Utf8(Utf16At(block, kVersionBlockHeader, keyEnd));
  const size_t valueAt = AlignedToWord(keyEnd);
  const size_t valueBytes = text ? 2 * valueLength : valueLength;
  // A non-empty text is read up to its zero; an empty text and a binary value are read as
  // valueBytes raw bytes, which for the empty text is an empty string.
  if (text && valueLength > 0) {
    size_t textEnd = 0;
    read.Value = Utf8(Utf16At(block, valueAt, textEnd));
  } else {
    read.Value = block.Bytes(valueAt, valueBytes);
  }
  // Children follow the value, each on a 4-byte boundary; each step adds the child's own length
  // until the parent's length is used up.
  for (size_t child = AlignedToWord(valueAt + valueBytes); child < end - at;
       child = AlignedToWord(child + block.U16(child))) {
    // The child is read within this block's range, so it can never claim bytes beyond its parent.
    read.Children.push_back(ReadVersionBlock(block, child));
  }
  return read;
}

PeFixedVersion ReadFixedVersion(const std::string& value) {
  if (value.size() != kFixedVersionSize) throw PeError("the fixed version is not 52 bytes");
  const ByteRange fixed(reinterpret_cast<const uint8_t*>(value.data()), value.size(),
                        "the fixed version");
  // Signature at 0, file version at 8 and 12, product version at 16 and 20, OS at 32, type at 36;
  // the structure version at 4 and the flag fields at 24 and 28 are not kept.
  return {fixed.U32(0),
          {fixed.U32(8), fixed.U32(12)},
          {fixed.U32(16), fixed.U32(20)},
          fixed.U32(32),
          fixed.U32(36)};
}

// The entry of a resource table with that id; with kAnyResource, its first.
size_t ResourceEntry(const ByteRange& image, size_t table, uint32_t id) {
  // A table's 16-byte header ends with two 16-bit counts, named entries then id entries; all
  // entries follow it, 8 bytes each, and are searched together.
  const size_t count = size_t{image.U16(table + 12)} + image.U16(table + 14);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = table + kResourceTableHeader + i * kResourceEntrySize;
    // An entry's first field is compared with id; with kAnyResource the first entry is returned
    // whatever it holds.
    if (id == kAnyResource || image.U32(entry) == id) return entry;
  }
  // Also reached when a name or language table has no entries.
  throw PeError("no version resource");
}

// Where an entry of the resource tree leads, from the tree's root: a table
// of the next level, or (past the last level) the resource's data entry.
size_t ResourceTarget(const ByteRange& image, size_t entry, bool table) {
  // An entry's second field is its target: an offset from the root, with the subdirectory bit
  // marking a table.
  const uint32_t target = image.U32(entry + 4);
  // The caller says which kind it expects (a table at the type and name levels, a data entry at
  // the language level); any other shape throws.
  if (((target & kResourceSubdirectory) != 0) != table) {
    throw PeError("the resource tree is not three levels deep");
  }
  return target & ~kResourceSubdirectory;
}

}  // namespace

// A linear search; when keys repeat, the first child with the key wins.
const PeVersionBlock& PeVersionBlock::Child(const std::string& key) const {
  for (const PeVersionBlock& child : Children) {
    if (child.Key == key) return child;
  }
  throw PeError("the version block " + Key + " holds no " + key);
}

// bytes is needed only while laying out: Image_ holds its own copy of everything later reads use.
PeImage::PeImage(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  const ByteRange file(bytes.data(), bytes.size(), "the file");
  size_t sectionTable = 0;
  uint16_t sectionCount = 0;
  Headers_ = ReadHeaders(file, sectionTable, sectionCount);
  Sections_ = LayOut(file, sectionTable, sectionCount, Headers_, Image_);
}

std::vector<uint32_t> PeImage::RelocatedWords() const {
  const ByteRange image(Image_.data(), Image_.size(), "the image");
  const PeFormat& format = FormatOf(Headers_);
  // An absent relocation directory gives address 0 and size 0, so the loop does not run and the
  // list is empty.
  const PeDirectory relocations = DirectoryOf(Headers_, kPeRelocationDirectory);
  std::vector<uint32_t> words;
  // The sum of the two 32-bit fields is taken in size_t, so it does not wrap.
  const size_t end = size_t{relocations.Address} + relocations.Size;
  // Blocks are walked by their own sizes; a size below the 8-byte header throws, so a size of 0
  // cannot stall the walk.
  for (size_t block = relocations.Address; block < end;) {
    const uint32_t page = image.U32(block);
    const uint32_t blockSize = image.U32(block + 4);
    if (blockSize < kRelocationBlockHeader) throw PeError("broken base relocation block");
    for (size_t entry = block + kRelocationBlockHeader; entry < block + blockSize; entry += 2) {
      const uint16_t fixup = image.U16(entry);
      // The top 4 bits of an entry are its type and the low 12 its offset in the block's page:
      // entry 0x3A10 in a PE32 block for page 0x2000 names the word at 0x2A10.
      const uint16_t type = fixup >> 12;
      if (type == kRelocationPadding) continue;
      // Only the single word-sized type of the image's format is accepted.
      if (type != format.AddressRelocation) throw PeError("unsupported base relocation type");
      const uint32_t word = page + (fixup & 0x0FFFu);
      // The whole word, 4 or 8 bytes, must lie in the image, so the loader can write it without a
      // check of its own.
      image.Require(word, format.AddressBytes);
      words.push_back(word);
    }
    block += blockSize;
  }
  return words;
}

std::vector<PeImportedFunction> PeImage::Imports() const {
  const ByteRange image(Image_.data(), Image_.size(), "the image");
  const PeFormat& format = FormatOf(Headers_);
  const size_t entryBytes = format.AddressBytes;
  // The top bit of a lookup entry marks import by ordinal: bit 31 of a 4-byte entry, bit 63 of an
  // 8-byte one.
  const uint64_t byOrdinal = uint64_t{1} << (8 * entryBytes - 1);
  const PeDirectory imports = DirectoryOf(Headers_, kPeImportDirectory);
  std::vector<PeImportedFunction> functions;
  if (imports.Size == 0) return functions;
  // Descriptors run until one whose name field is 0.
  for (size_t descriptor = imports.Address; image.U32(descriptor + 12) != 0;
       descriptor += kImportDescriptorSize) {
    const std::string library = image.String(image.U32(descriptor + 12));
    const uint32_t bound = image.U32(descriptor + 16);
    // The lookup table is preferred; when its field is 0, the entries are read from the bound
    // table instead.
    const uint32_t lookup = image.U32(descriptor) != 0 ? image.U32(descriptor) : bound;
    // Each table ends with a zero entry.
    for (size_t i = 0; image.Address(lookup + entryBytes * i, format) != 0; ++i) {
      const uint64_t entry = image.Address(lookup + entryBytes * i, format);
      if (entry & byOrdinal) throw PeError("imports by ordinal");
      // In PE32+ an entry is 64 bits, but a name entry must still be a 32-bit image offset.
      if (entry > UINT32_MAX) throw PeError("an import's name lies outside the image");
      // The slot is the entry at the same index in the bound table, which the loader overwrites
      // with the function's address.
      const uint32_t slot = static_cast<uint32_t>(bound + entryBytes * i);
      image.Require(slot, entryBytes);
      // A name entry points at a 2-byte hint, followed by the zero-terminated name.
      functions.push_back({library, image.String(entry + kImportHintSize), slot});
    }
  }
  return functions;
}

PeExports PeImage::Exports() const {
  const ByteRange image(Image_.data(), Image_.size(), "the image");
  const PeDirectory directory = DirectoryOf(Headers_, kPeExportDirectory);
  // A directory too small for its 40-byte header, including an absent one of size 0, counts as no
  // exports.
  if (directory.Size < kExportDirectoryHeader) return {"", 0, {}};
  const size_t at = directory.Address;
  // Name at 12, ordinal base at 16, function count at 20, name count at 24; the tables of function
  // addresses, names and ordinal indexes are at 28, 32 and 36.
  PeExports exports{image.String(image.U32(at + 12)), image.U32(at + 16), {}};
  const uint32_t functionCount = image.U32(at + 20);
  const uint32_t nameCount = image.U32(at + 24);
  for (uint32_t i = 0; i < nameCount; ++i) {
    // Only named exports are listed: the i-th name pairs with the i-th 16-bit index, which selects
    // the function's address.
    const std::string name = image.String(image.U32(image.U32(at + 32) + 4 * i));
    const uint16_t index = image.U16(image.U32(at + 36) + 2 * i);
    if (index >= functionCount) throw PeError("export " + name + " has no function");
    const uint32_t address = image.U32(image.U32(at + 28) + 4 * index);
    // An address inside the export directory is a forwarder string rather than code, and it is
    // rejected.
    if (address >= at && address < at + directory.Size) throw PeError(name + " is forwarded");
    image.Require(address, 0);
    // The ordinal is the index plus the base: with base 1, index 3 gives ordinal 4.
    exports.Named.push_back({name, exports.OrdinalBase + index, address});
  }
  return exports;
}

// The resource tree: the type (a version resource), its name, its language.
PeVersionResource PeImage::Version() const {
  const ByteRange image(Image_.data(), Image_.size(), "the image");
  // An absent resource directory reads as address 0, which counts as no resources.
  const size_t root = DirectoryOf(Headers_, kPeResourceDirectory).Address;
  if (root == 0) throw PeError("no resources");
  // Three levels down from the root: the version type's entry, then the first name, then that
  // name's first language, whose target is a data entry rather than a table.
  const size_t type = ResourceEntry(image, root, kVersionResourceType);
  const size_t name = ResourceEntry(image, root + ResourceTarget(image, type, true), kAnyResource);
  const size_t language =
      ResourceEntry(image, root + ResourceTarget(image, name, true), kAnyResource);
  const size_t data = root + ResourceTarget(image, language, false);
  // A data entry holds the data's image offset and size; the whole resource must lie in the image.
  const uint32_t size = image.U32(data + 4);
  const ByteRange resource(image.At(image.U32(data), size), size, "the version resource");
  // Language is the id of the language entry; the root block's value is then parsed as the fixed
  // version info.
  PeVersionResource version{image.U32(language), {}, ReadVersionBlock(resource, 0)};
  version.Fixed = ReadFixedVersion(version.Root.Value);
  return version;
}

// The real module as the 32-bit host loads it: its exports by name at their
// ordinals, the counter calls around its entry routine, the argument count
// of every export, and a loader that refuses what it cannot load faithfully.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "export_list.h"
#include "pe_plugin.h"
#include "stdcall_call.h"

namespace {

constexpr char kModulePath[] = BRINDLE_MODULE;
constexpr uint32_t kCounterAfterLoad = 0xFFFFFFFF;  // -1

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Offsets of the 32-bit words that differ between two snapshots.
std::vector<size_t> ChangedWords(const std::string& before, const std::string& after) {
  std::vector<size_t> changed;
  for (size_t at = 0; at + 4 <= before.size() && at + 4 <= after.size(); at += 4) {
    if (before.compare(at, 4, after, at, 4) != 0) changed.push_back(at);
  }
  return changed;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

uint16_t HalfWordAt(const std::string& bytes, size_t at) {
  uint16_t half;
  std::memcpy(&half, bytes.data() + at, sizeof half);
  return half;
}

std::string WordBytes(uint32_t word) { return std::string(reinterpret_cast<char*>(&word), 4); }

// Where the module's file puts its headers, and its sections as the section
// table gives them, so that a test can change the bytes behind a field.
struct FileSection {
  uint32_t VirtualSize;
  uint32_t Address;
  uint32_t RawSize;
  uint32_t RawOffset;
};

struct FileLayout {
  explicit FileLayout(const std::string& module)
      : FileHeader(WordAt(module, 0x3C) + 4), OptionalHeader(FileHeader + 20) {
    const size_t table = OptionalHeader + HalfWordAt(module, FileHeader + 16);
    for (size_t i = 0; i < HalfWordAt(module, FileHeader + 2); ++i) {
      const size_t at = table + 40 * i;
      Sections.push_back({WordAt(module, at + 8), WordAt(module, at + 12), WordAt(module, at + 16),
                          WordAt(module, at + 20)});
    }
  }

  // The file offset of the byte at an image address, or npos.
  size_t FileOffset(uint32_t address) const {
    for (const FileSection& section : Sections) {
      if (address >= section.Address && address - section.Address < section.RawSize) {
        return section.RawOffset + (address - section.Address);
      }
    }
    return std::string::npos;
  }

  size_t FileHeader;
  size_t OptionalHeader;
  std::vector<FileSection> Sections;
};

class RealModule : public ::testing::Test {
 protected:
  void SetUp() override {
    Module = PeModule::Load(kModulePath, StandInKernel(), Problem);
    ASSERT_NE(Module, nullptr) << Problem;
  }

  StdcallOutcome Call(const char* name, const std::vector<uint32_t>& arguments) const {
    const void* address = Module->Export(name).Address;
    EXPECT_NE(address, nullptr) << name;
    return CallStdcall(address, arguments.data(), arguments.size());
  }

  std::unique_ptr<PeModule> Module;
  std::string Problem;
};

TEST_F(RealModule, FindsEachExportByNameAtItsOrdinal) {
  for (const ExportEntry& entry : kExports) {
    const PeExport found = Module->Export(entry.Name);
    EXPECT_EQ(found.Ordinal, entry.Ordinal32) << entry.Name;
    EXPECT_EQ(found.Address != nullptr, entry.Ordinal32 != 0) << entry.Name;
  }
  for (const char* inner : {"Spi_main_C4_4", "_GetPicture@28", "GetPicture@28", "DllMain"}) {
    EXPECT_EQ(Module->Export(inner).Address, nullptr) << inner;
  }
}

TEST_F(RealModule, RunsRelocatedAwayFromItsPreferredBase) {
  EXPECT_NE(Module->Base(), Module->PreferredBase());
  ASSERT_TRUE(Module->Attach(Problem)) << Problem;
  char text[8] = {};
  const uint32_t arguments[] = {0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)),
                                sizeof text};
  const StdcallOutcome outcome =
      CallStdcall(Module->Export("GetPluginInfo").Address, arguments, std::size(arguments));
  EXPECT_EQ(outcome.Result, 5u);
  EXPECT_STREQ(text, "00IN");
}

// Loading moves the private counter from 0 to -1 before the entry routine
// runs, unloading back to 0 after it; the counter entries move it too.
TEST_F(RealModule, CounterCallsBracketTheEntryRoutine) {
  const std::string loaded = Module->WritableBytes();
  ASSERT_TRUE(Module->Attach(Problem)) << Problem;
  const std::string attached = Module->WritableBytes();
  const std::vector<size_t> changed = ChangedWords(loaded, attached);
  ASSERT_EQ(changed.size(), 1u) << "attaching should move the counter alone";
  const size_t counter = changed[0];
  EXPECT_EQ(WordAt(loaded, counter), 0u);
  EXPECT_EQ(WordAt(attached, counter), kCounterAfterLoad);

  EXPECT_TRUE(Balanced(Call("@Spi_main@C4_5", {})));
  EXPECT_EQ(WordAt(Module->WritableBytes(), counter), 0u);
  EXPECT_TRUE(Balanced(Call("@Spi_main@C4_4", {})));
  EXPECT_EQ(WordAt(Module->WritableBytes(), counter), kCounterAfterLoad);

  ASSERT_TRUE(Module->Detach(Problem)) << Problem;
  EXPECT_EQ(Module->WritableBytes(), loaded);
}

TEST_F(RealModule, EntryRoutineReturnsOneForEveryReason) {
  for (uint32_t reason : {0u, 1u, 2u, 3u}) {
    const uint32_t arguments[] = {Module->Base(), reason, 0};
    const StdcallOutcome outcome = CallStdcall(Module->EntryRoutine(), arguments, 3);
    EXPECT_TRUE(Balanced(outcome)) << "reason " << reason;
    EXPECT_EQ(outcome.Result, 1u) << "reason " << reason;
  }
}

// Each export, called with the arguments export_list.h gives it, removes
// exactly those and keeps the registers a caller relies on. Every argument
// is 2, which makes each answer at once: an information number whose text
// does not fit in 2 bytes, a handle that is not open, an unknown input kind.
TEST_F(RealModule, EveryExportRemovesExactlyItsArguments) {
  constexpr uint32_t kEveryArgument = 2;
  constexpr uint32_t kNotAccepted = 2;
  constexpr uint32_t kNotImplemented = 0xFFFFFFFF;
  const std::map<std::string, uint32_t> answers = {{"GetPluginInfo", 0},
                                                   {"IsSupported", 0},
                                                   {"GetPictureInfo", kNotAccepted},
                                                   {"GetPicture", kNotAccepted},
                                                   {"GetPreview", kNotImplemented},
                                                   {"GetArchiveInfo", kNotImplemented},
                                                   {"GetFileInfo", kNotImplemented},
                                                   {"GetFile", kNotImplemented}};
  for (const ExportEntry& entry : kExports) {
    if (entry.Ordinal32 == 0) continue;
    const std::vector<uint32_t> arguments(entry.ArgumentBytes / 4, kEveryArgument);
    const StdcallOutcome outcome = Call(entry.Name, arguments);
    EXPECT_TRUE(Balanced(outcome)) << entry.Name << " moved the stack by " << outcome.StackDrift;
    const auto answer = answers.find(entry.Name);
    if (answer != answers.end()) {
      EXPECT_EQ(outcome.Result, answer->second) << entry.Name;
    }
  }
}

TEST_F(RealModule, StackCheckCatchesAWrongArgumentCount) {
  EXPECT_EQ(Call("GetPicture", {0, 0, 2, 0, 0, 0}).StackDrift, 4);
  EXPECT_EQ(Call("GetPicture", {0, 0, 2, 0, 0, 0, 0, 0}).StackDrift, -4);
  EXPECT_EQ(Call("@Spi_main@C4_5", {0}).StackDrift, -4);
}

// A loader that shrugged these off would prove nothing about the module.
TEST(PeLoader, RefusesWhatItCannotLoadFaithfully) {
  const std::string module = FileBytes(kModulePath);
  ASSERT_GT(module.size(), 0x40u);
  const FileLayout layout(module);
  const size_t machine = layout.FileHeader;
  // The first entry of the export address table made to point into the
  // export directory, which makes it a forwarder, a name in another module.
  const uint32_t exportDirectory = WordAt(module, layout.OptionalHeader + 96);
  const size_t directoryAt = layout.FileOffset(exportDirectory);
  ASSERT_NE(directoryAt, std::string::npos);
  const size_t addressTable = layout.FileOffset(WordAt(module, directoryAt + 28));
  const struct {
    const char* Label;
    size_t At;
    std::string Bytes;  // written over the module's bytes at At
    std::string Reason;
  } cases[] = {
      {"no MZ header", 0, "XX", "no MZ header"},
      {"64-bit machine", machine, std::string("\x64\x86", 2), "not made for 32-bit x86"},
      {"other library", module.find("KERNEL32.dll"), "MSVCRT32.dll", "imports from MSVCRT32.dll"},
      {"unknown function", module.find("lstrlenA"), "lstrlenW", "imports lstrlenW"},
      {"forwarded export", addressTable, WordBytes(exportDirectory), "is forwarded"},
  };
  const std::string path = ::testing::TempDir() + "broken.spi";
  for (const auto& c : cases) {
    ASSERT_NE(c.At, std::string::npos) << c.Label;
    std::string broken = module;
    broken.replace(c.At, c.Bytes.size(), c.Bytes);
    std::ofstream(path, std::ios::binary) << broken;
    std::string problem;
    EXPECT_EQ(PeModule::Load(path, StandInKernel(), problem), nullptr) << c.Label;
    EXPECT_NE(problem.find(c.Reason), std::string::npos) << c.Label << ": " << problem;
  }
  std::ofstream(path, std::ios::binary) << module.substr(0, 0x100);
  std::string problem;
  EXPECT_EQ(PeModule::Load(path, StandInKernel(), problem), nullptr);
  EXPECT_NE(problem.find("cut short"), std::string::npos) << problem;
  std::remove(path.c_str());
}

// Windows maps no more of a section's file bytes than its virtual size; the
// rest of its pages is zero, whatever the file holds there.
TEST(PeLoader, LeavesZerosPastASectionsVirtualSize) {
  std::string module = FileBytes(kModulePath);
  ASSERT_GT(module.size(), 0x40u);
  const FileLayout layout(module);
  const auto padded = std::find_if(
      layout.Sections.begin(), layout.Sections.end(),
      [](const FileSection& section) { return section.VirtualSize < section.RawSize; });
  ASSERT_NE(padded, layout.Sections.end()) << "no section has file bytes past its virtual size";
  const size_t tail = padded->RawSize - padded->VirtualSize;
  module.replace(padded->RawOffset + padded->VirtualSize, tail, std::string(tail, '\xCC'));
  const std::string path = ::testing::TempDir() + "padded.spi";
  std::ofstream(path, std::ios::binary) << module;
  std::string problem;
  const std::unique_ptr<PeModule> loaded = PeModule::Load(path, StandInKernel(), problem);
  std::remove(path.c_str());
  ASSERT_NE(loaded, nullptr) << problem;
  const char* image = reinterpret_cast<const char*>(uintptr_t{loaded->Base()});
  EXPECT_EQ(std::string(image + padded->Address + padded->VirtualSize, tail),
            std::string(tail, '\0'));
}

}  // namespace

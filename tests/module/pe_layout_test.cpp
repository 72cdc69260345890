// A real module's file as hosts and Windows rely on it, read with our own
// PE reader: a DLL of the width its name's extension says (brindle.spi, a
// PE32 DLL for i386; brindle.sph, a PE32+ DLL for x86-64) with no time
// stamp, randomisable and non-executable data, no thread-local storage,
// base relocations, only KERNEL32 imports, the exports of export_list.h at
// that module's ordinals, and a version block whose versions are the title
// text's. A native program, so that the modules' builds can check their
// files:
//
//   pe_layout_test MODULE [GoogleTest options]
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "export_list.h"
#include "pe_image.h"
#include "version.h"

namespace {

const char* modulePath = nullptr;  // from the command line

// What the module's width decides, which its file name tells.
struct Width {
  ModuleWidth Module;
  const char* FileName;
  uint16_t Machine;
  uint16_t Magic;
  uint16_t DllCharacteristics;
};

constexpr uint16_t kHighEntropyAddresses = 0x0020;
constexpr uint16_t kDynamicBase = 0x0040;
constexpr uint16_t kNxCompatible = 0x0100;

const Width kWidths[] = {
    {ModuleWidth::Bits32, BRINDLE_MODULE_FILE_32, kPeMachineI386, kPe32Magic,
     kDynamicBase | kNxCompatible},
    {ModuleWidth::Bits64, BRINDLE_MODULE_FILE_64, kPeMachineAmd64, kPe32PlusMagic,
     kHighEntropyAddresses | kDynamicBase | kNxCompatible},
};

const Width& WidthOf(const std::string& path) {
  for (const Width& width : kWidths) {
    const std::string extension = std::strrchr(width.FileName, '.');
    if (path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0) {
      return width;
    }
  }
  throw std::invalid_argument(path + " is named neither .spi nor .sph");
}

constexpr char kKernel[] = "KERNEL32.dll";

// The KERNEL32 functions the module of that width imports (platform.h's
// list), in byte order.
std::vector<std::string> KernelImports(ModuleWidth width) {
#define BRINDLE_IMPORT_NAME(Column, Function) BRINDLE_IF_##Column(#Function, )
#define BRINDLE_IMPORT_32(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IMPORT_NAME(Module32, Function)
#define BRINDLE_IMPORT_64(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  BRINDLE_IMPORT_NAME(Module64, Function)
  std::vector<std::string> names =
      width == ModuleWidth::Bits64 ? std::vector<std::string>{BRINDLE_KERNEL32(BRINDLE_IMPORT_64)}
                                   : std::vector<std::string>{BRINDLE_KERNEL32(BRINDLE_IMPORT_32)};
#undef BRINDLE_IMPORT_64
#undef BRINDLE_IMPORT_32
#undef BRINDLE_IMPORT_NAME
  std::sort(names.begin(), names.end());
  return names;
}

constexpr uint16_t kUsEnglish = 0x0409;
constexpr uint16_t kUnicodeCodePage = 1200;
constexpr uint32_t kFixedVersionSignature = 0xFEEF04BD;
constexpr uint32_t kWindowsNt32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr uint32_t kDllFileType = 2;           // VFT_DLL

class ModuleLayout : public ::testing::Test {
 protected:
  const PeImage Module{modulePath};
  const Width& Its = WidthOf(modulePath);
};

TEST_F(ModuleLayout, IsADllOfItsWidthWithoutTimeStamp) {
  const PeHeaders& headers = Module.Headers();
  EXPECT_EQ(headers.Machine, Its.Machine);
  EXPECT_EQ(headers.Magic, Its.Magic);
  EXPECT_NE(headers.Characteristics & kPeDllFlag, 0) << "not a DLL";
  EXPECT_EQ(headers.TimeStamp, 0u) << "two builds would differ";
}

// Windows may load it anywhere (in a 64-bit process, anywhere in its whole
// address space) and keeps its data from running: it must carry its base
// relocations. No runtime start-up code means no TLS.
TEST_F(ModuleLayout, MovableNonExecutableDataNoThreadStorage) {
  const PeHeaders& headers = Module.Headers();
  EXPECT_EQ(headers.DllCharacteristics, Its.DllCharacteristics);
  ASSERT_GT(headers.Directories.size(), kPeThreadStorageDirectory);
  EXPECT_NE(headers.Directories[kPeRelocationDirectory].Size, 0u) << "no base relocations";
  EXPECT_FALSE(Module.RelocatedWords().empty());
  EXPECT_EQ(headers.Directories[kPeThreadStorageDirectory].Size, 0u) << "thread-local storage";
}

TEST_F(ModuleLayout, ImportsOnlyFromKernel32) {
  std::vector<std::string> functions;
  for (const PeImportedFunction& import : Module.Imports()) {
    EXPECT_EQ(import.Library, kKernel) << import.Function;
    functions.push_back(import.Function);
  }
  std::sort(functions.begin(), functions.end());
  EXPECT_EQ(functions, KernelImports(Its.Module));
}

TEST_F(ModuleLayout, ExportsTheListAtItsOrdinals) {
  const PeExports exports = Module.Exports();
  EXPECT_EQ(exports.ModuleName, Its.FileName);
  EXPECT_EQ(exports.OrdinalBase, 1u);
  std::vector<std::pair<std::string, uint32_t>> found, listed;
  for (const PeExportedFunction& function : exports.Named) {
    found.emplace_back(function.Name, function.Ordinal);
  }
  for (const ExportEntry& entry : kExports) {
    if (entry.OrdinalIn(Its.Module) != 0)
      listed.emplace_back(entry.Name, entry.OrdinalIn(Its.Module));
  }
  EXPECT_EQ(found, listed);
}

// A version's more significant word as the title text shows it: "0.00"
// for major 0, minor 0.
std::string TitleForm(uint32_t mostSignificant) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%02u", mostSignificant >> 16, mostSignificant & 0xFFFF);
  return text;
}

// Two 16-bit words as a binary value holds them.
std::string Words(uint16_t first, uint16_t second) {
  return {static_cast<char>(first & 0xFF), static_cast<char>(first >> 8),
          static_cast<char>(second & 0xFF), static_cast<char>(second >> 8)};
}

// The title text, "Brindle Ver. 0.00", ends in the version text, "0.00".
TEST_F(ModuleLayout, VersionBlockShowsTheTitlesVersion) {
  const std::string image(Module.Image().begin(), Module.Image().end());
  ASSERT_NE(image.find(BRINDLE_TITLE_TEXT + std::string(1, '\0')), std::string::npos)
      << "the module lacks its title text";
  const std::string titleVersion = BRINDLE_VERSION_TEXT;

  const PeVersionResource version = Module.Version();
  EXPECT_EQ(version.Language, kUsEnglish);
  EXPECT_EQ(version.Root.Key, "VS_VERSION_INFO");
  EXPECT_EQ(version.Fixed.Signature, kFixedVersionSignature);
  for (const uint32_t* fixed : {version.Fixed.FileVersion, version.Fixed.ProductVersion}) {
    EXPECT_EQ(TitleForm(fixed[0]), titleVersion);
    EXPECT_EQ(fixed[1], 0u) << "the lower two parts of a version";
  }
  EXPECT_EQ(version.Fixed.FileOs, kWindowsNt32);
  EXPECT_EQ(version.Fixed.FileType, kDllFileType);

  const PeVersionBlock& table = version.Root.Child("StringFileInfo").Child("040904B0");
  const std::pair<const char*, std::string> texts[] = {
      {"FileDescription", "Brindle: binary PPM (P6) image import plug-in"},
      {"FileVersion", titleVersion},
      {"InternalName", "brindle"},
      {"OriginalFilename", Its.FileName},
      {"ProductName", "Brindle"},
      {"ProductVersion", titleVersion},
  };
  ASSERT_EQ(table.Children.size(), std::size(texts));
  for (const auto& [key, text] : texts) EXPECT_EQ(table.Child(key).Value, text) << key;
  EXPECT_EQ(version.Root.Child("VarFileInfo").Child("Translation").Value,
            Words(kUsEnglish, kUnicodeCodePage));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: pe_layout_test MODULE [GoogleTest options]\n");
    return 2;
  }
  modulePath = argv[1];
  return RUN_ALL_TESTS();
}

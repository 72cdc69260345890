// The real modules' exports, listed once. Each row gives the field of a
// host's table that holds the export, the function brindle.h declares for
// it, the name hosts look it up by, its ordinal in each module and the
// bytes of arguments a 32-bit caller pushes for it. The hosts' tables and
// their checked calls are made from this list, and so is each module's
// brindle.def, the module definitions its linker takes, which
// plugin/CMakeLists.txt writes from the rows (one to a line); the modules'
// layout check holds each built module to it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "brindle.h"

// X(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes), in the byte
// order of the names. Each module numbers its exports from 1 in that order:
// Ordinal32 in brindle.spi, Ordinal64 in brindle.sph. The wide-name forms
// belong to the 64-bit interface alone; their Ordinal32 is 0.
#define BRINDLE_EXPORTS(X)                                          \
  X(CounterDown, Spi_main_C4_4, "@Spi_main@C4_4", 1, 1, 0)          \
  X(CounterUp, Spi_main_C4_5, "@Spi_main@C4_5", 2, 2, 0)            \
  X(GetArchiveInfo, GetArchiveInfo, "GetArchiveInfo", 3, 3, 16)     \
  X(GetArchiveInfoW, GetArchiveInfoW, "GetArchiveInfoW", 0, 4, 16)  \
  X(GetFile, GetFile, "GetFile", 4, 5, 24)                          \
  X(GetFileInfo, GetFileInfo, "GetFileInfo", 5, 6, 20)              \
  X(GetFileInfoW, GetFileInfoW, "GetFileInfoW", 0, 7, 20)           \
  X(GetFileW, GetFileW, "GetFileW", 0, 8, 24)                       \
  X(GetPicture, GetPicture, "GetPicture", 6, 9, 28)                 \
  X(GetPictureInfo, GetPictureInfo, "GetPictureInfo", 7, 10, 16)    \
  X(GetPictureInfoW, GetPictureInfoW, "GetPictureInfoW", 0, 11, 16) \
  X(GetPictureW, GetPictureW, "GetPictureW", 0, 12, 28)             \
  X(GetPluginInfo, GetPluginInfo, "GetPluginInfo", 8, 13, 12)       \
  X(GetPluginInfoW, GetPluginInfoW, "GetPluginInfoW", 0, 14, 12)    \
  X(GetPreview, GetPreview, "GetPreview", 9, 15, 28)                \
  X(GetPreviewW, GetPreviewW, "GetPreviewW", 0, 16, 28)             \
  X(IsSupported, IsSupported, "IsSupported", 10, 17, 8)             \
  X(IsSupportedW, IsSupportedW, "IsSupportedW", 0, 18, 8)

// A module of either width: brindle.spi for 32-bit hosts, brindle.sph for
// 64-bit ones.
enum class ModuleWidth { Bits32, Bits64 };

// The module a host of this build loads, the 64-bit one where pointers are
// 8 bytes: the native library has its exports too.
constexpr ModuleWidth kHostModule = sizeof(void*) == 8 ? ModuleWidth::Bits64 : ModuleWidth::Bits32;

struct ExportEntry {
  const char* Name;
  const char* Symbol;
  uint32_t Ordinal32;
  uint32_t Ordinal64;
  uint32_t ArgumentBytes;

  // Its ordinal in the module of that width; 0 when that module lacks it.
  constexpr uint32_t OrdinalIn(ModuleWidth width) const {
    return width == ModuleWidth::Bits64 ? Ordinal64 : Ordinal32;
  }
};

#define BRINDLE_EXPORT_ENTRY(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  {Name, #Symbol, Ordinal32, Ordinal64, ArgumentBytes},
inline constexpr ExportEntry kExports[] = {BRINDLE_EXPORTS(BRINDLE_EXPORT_ENTRY)};
#undef BRINDLE_EXPORT_ENTRY

// The bytes a 32-bit caller pushes for a function of this type: one 32-bit
// word for each argument.
template <typename Function>
struct ArgumentBytesOf;

template <typename Result, typename... Arguments>
struct ArgumentBytesOf<Result(WINAPI*)(Arguments...)>
    : std::integral_constant<uint32_t, 4 * sizeof...(Arguments)> {};

#define BRINDLE_CHECK_ARGUMENT_BYTES(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes) \
  static_assert(ArgumentBytesOf<decltype(&::Symbol)>::value == ArgumentBytes,                  \
                Name " takes another count of arguments in brindle.h");
BRINDLE_EXPORTS(BRINDLE_CHECK_ARGUMENT_BYTES)
#undef BRINDLE_CHECK_ARGUMENT_BYTES

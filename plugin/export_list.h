// The real module's ten exports, listed once. Each row gives the field of a
// host's table that holds the export, the function brindle.h declares for
// it, the name hosts look it up by, its ordinal and the bytes of arguments
// it removes from the stack. The hosts' tables and their checked calls are
// made from this list, and so is brindle.def, the module definitions its
// linker takes, which plugin/CMakeLists.txt writes from the rows (one to a
// line); the module's layout check holds the built module to it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "brindle.h"

// X(Field, Symbol, Name, Ordinal, ArgumentBytes), in ordinal order: the byte
// order of the names.
#define BRINDLE_EXPORTS(X)                                   \
  X(CounterDown, Spi_main_C4_4, "@Spi_main@C4_4", 1, 0)      \
  X(CounterUp, Spi_main_C4_5, "@Spi_main@C4_5", 2, 0)        \
  X(GetArchiveInfo, GetArchiveInfo, "GetArchiveInfo", 3, 16) \
  X(GetFile, GetFile, "GetFile", 4, 24)                      \
  X(GetFileInfo, GetFileInfo, "GetFileInfo", 5, 20)          \
  X(GetPicture, GetPicture, "GetPicture", 6, 28)             \
  X(GetPictureInfo, GetPictureInfo, "GetPictureInfo", 7, 16) \
  X(GetPluginInfo, GetPluginInfo, "GetPluginInfo", 8, 12)    \
  X(GetPreview, GetPreview, "GetPreview", 9, 28)             \
  X(IsSupported, IsSupported, "IsSupported", 10, 8)

struct ExportEntry {
  const char* Name;
  const char* Symbol;
  uint32_t Ordinal;
  uint32_t ArgumentBytes;
};

#define BRINDLE_EXPORT_ENTRY(Field, Symbol, Name, Ordinal, ArgumentBytes) \
  {Name, #Symbol, Ordinal, ArgumentBytes},
inline constexpr ExportEntry kExports[] = {BRINDLE_EXPORTS(BRINDLE_EXPORT_ENTRY)};
#undef BRINDLE_EXPORT_ENTRY

// The bytes a 32-bit caller pushes for a function of this type: one 32-bit
// word for each argument.
template <typename Function>
struct ArgumentBytesOf;

template <typename Result, typename... Arguments>
struct ArgumentBytesOf<Result(WINAPI*)(Arguments...)>
    : std::integral_constant<uint32_t, 4 * sizeof...(Arguments)> {};

#define BRINDLE_CHECK_ARGUMENT_BYTES(Field, Symbol, Name, Ordinal, ArgumentBytes) \
  static_assert(ArgumentBytesOf<decltype(&::Symbol)>::value == ArgumentBytes,     \
                Name " takes another count of arguments in brindle.h");
BRINDLE_EXPORTS(BRINDLE_CHECK_ARGUMENT_BYTES)
#undef BRINDLE_CHECK_ARGUMENT_BYTES

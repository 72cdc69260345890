// The plug-in's interface as a host sees it: the exported functions, the
// picture-information record and the result codes. Byte counts, offsets and
// the host's values are pointer-sized (LONG_PTR): 32 bits wide for a 32-bit
// host, 64 bits for a 64-bit one.
#pragma once

#include "platform.h"

#ifdef _WIN32
#define BRINDLE_API extern "C"
#else
#define BRINDLE_API extern "C" __attribute__((visibility("default")))
#endif

// Result of GetPictureInfo, GetPicture and the functions not implemented.
enum ResultCode : int32_t {
  ResultSuccess = 0,
  ResultNotAccepted = 2,  // not a header this plug-in reads, or an unknown input kind
  ResultNoMemory = 4,     // a block cannot be placed or locked, or the file is empty
  ResultFileError = 6,    // the file cannot be opened or read
  ResultNotImplemented = -1,
};

// Input kinds, the low three bits of the flags argument.
constexpr UINT kInputKindMask = 7;
constexpr UINT kInputFile = 0;    // source names a file, offsetOrSize is the picture's offset
constexpr UINT kInputMemory = 1;  // source holds the bytes, offsetOrSize is their count

// Filled by GetPictureInfo on success, whole; a failure writes no byte of it.
// Hosts declare it with byte packing: where pointers are 4 bytes, the handle
// follows the depth directly at offset 22 and the record is 26 bytes, not the
// 28 of a naturally aligned record (a gap at 22, the handle at 24); where
// they are 8 bytes, hosts declare two bytes of padding before the handle,
// which puts it at 24 and makes the record 32 bytes.
#pragma pack(push, 1)
struct PictureInfoRecord {
  int32_t Reserved1;  // to a host, the picture's left position: 0
  int32_t Reserved2;  // its top position: 0
  uint32_t Width;
  uint32_t Height;
  uint16_t Reserved3;  // horizontal density: 0
  uint16_t Reserved4;  // vertical density: 0
  uint16_t BitsPerPixel;
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint16_t Padding;  // 0
#endif
  // The local-memory handle of the picture's text information, which a
  // host frees when it is not null: none here, so null.
  HANDLE hTextInfo;
};
#pragma pack(pop)
static_assert(offsetof(PictureInfoRecord, Width) == 8 &&
                  offsetof(PictureInfoRecord, Height) == 12 &&
                  offsetof(PictureInfoRecord, Reserved3) == 16 &&
                  offsetof(PictureInfoRecord, BitsPerPixel) == 20,
              "the fields where every host has them");
static_assert(offsetof(PictureInfoRecord, hTextInfo) == (sizeof(void*) == 4 ? 22 : 24) &&
                  sizeof(PictureInfoRecord) == (sizeof(void*) == 4 ? 26 : 32),
              "the handle and the size as hosts of this pointer width declare them");

// A buffer this long holds any of GetPluginInfo's texts with its zero.
constexpr int32_t kInfoTextBufferSize = 128;

// How much of a file the plug-in reads to judge or measure a picture: the
// probe's handle form reads up to this much, GetPictureInfo's file input
// exactly this much. Hosts hand the probe's address form as much.
constexpr DWORD kHeadBytes = 2048;

// GetPicture reads a file a piece this long at a time into one buffer.
// Under 64-bit Wine, at 1920x1080 maximum 255, the file route took
// 1.10-1.12 times the memory route with 64 or 128 KiB, 1.14-1.16 with
// 256 KiB (a smaller buffer stays in the cache beside the bitmap's writes)
// and more with 1 MiB (Wine's heap gives a block that large fresh pages at
// every call). Natively 128 KiB costs up to a tenth of a millisecond more
// there than 256 KiB (twice the reads), and 64 KiB more again.
constexpr DWORD kFilePieceBytes = 128 * 1024;

// A value of head up to this one is a file handle; above it, an address.
constexpr UINT_PTR kLargestProbeHandle = 0xFFFF;

BRINDLE_API int32_t WINAPI GetPluginInfo(int32_t infoNumber, LPSTR buffer, int32_t bufferLength);
BRINDLE_API int32_t WINAPI IsSupported(LPCSTR fileName, UINT_PTR head);
BRINDLE_API int32_t WINAPI GetPictureInfo(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                          PictureInfoRecord* info);
BRINDLE_API int32_t WINAPI GetPicture(LPCSTR source, LONG_PTR offsetOrSize, UINT flags,
                                      HGLOBAL* infoHandle, HGLOBAL* bitsHandle, LONG_PTR unused6,
                                      LONG_PTR unused7);

// Not implemented: each returns ResultNotImplemented and looks at nothing,
// in its ANSI form (identification.cpp) and its wide-name form (Name##W,
// wide_names.cpp). X(Name, Parameters).
#define BRINDLE_NOT_IMPLEMENTED(X)                                                      \
  X(GetPreview, (LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR)) \
  X(GetArchiveInfo, (LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR))                           \
  X(GetFileInfo, (LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR))                    \
  X(GetFile, (LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR))

#define BRINDLE_DECLARE_NOT_IMPLEMENTED(Name, Parameters) \
  BRINDLE_API int32_t WINAPI Name Parameters;             \
  BRINDLE_API int32_t WINAPI Name##W Parameters;
BRINDLE_NOT_IMPLEMENTED(BRINDLE_DECLARE_NOT_IMPLEMENTED)
#undef BRINDLE_DECLARE_NOT_IMPLEMENTED

// The wide-name forms, which only the 64-bit interface has: the same
// functions with a file name in UTF-16, so that a name in any script opens.
// GetPluginInfoW counts and copies wide characters. (The forms not
// implemented are declared above.)
BRINDLE_API int32_t WINAPI GetPluginInfoW(int32_t infoNumber, LPWSTR buffer, int32_t bufferLength);
BRINDLE_API int32_t WINAPI IsSupportedW(LPCWSTR fileName, UINT_PTR head);
BRINDLE_API int32_t WINAPI GetPictureInfoW(LPCWSTR source, LONG_PTR offsetOrSize, UINT flags,
                                           PictureInfoRecord* info);
BRINDLE_API int32_t WINAPI GetPictureW(LPCWSTR source, LONG_PTR offsetOrSize, UINT flags,
                                       HGLOBAL* infoHandle, HGLOBAL* bitsHandle, LONG_PTR unused6,
                                       LONG_PTR unused7);

// The two counter entries, exported as "@Spi_main@C4_4" and "@Spi_main@C4_5"
// from the Windows module; ELF reads "@" as a version mark, so the native
// library exports them under these names.
BRINDLE_API void WINAPI Spi_main_C4_4(void);
BRINDLE_API void WINAPI Spi_main_C4_5(void);

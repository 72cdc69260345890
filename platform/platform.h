// The Windows functions and types the plug-in calls. On Windows they come
// from the system; everywhere else from our own stand-in (platform.cpp),
// which behaves the way the plug-in relies on; the tests' copy of it also
// injects faults (platform_testing.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The KERNEL32 functions of the plug-in's world, listed once: those the
// plug-in calls, which the real modules import, and those a host calls to
// hand it a file and to take over the blocks it hands back. The stand-in's
// declarations below, the hosts' tables and loaders (host/plugin_api.h)
// and the modules' import check (tests/module/pe_layout_test.cpp) are made
// from this list.
//
// X(Function, Module32, Module64, Host, Fails, Result, Parameters): Module32
// is yes where brindle.spi imports the function, Module64 where brindle.sph
// does (its wide-name forms open files with CreateFileW), Host where a host
// calls it, Fails where the tests' stand-in can make it fail as the real one
// does (platform_testing.h). A use keeps the rows of a column with
// BRINDLE_IF_##Column(...), which BRINDLE_IF_yes and BRINDLE_IF_no below
// expand to their arguments or to nothing.
#define BRINDLE_KERNEL32(X)                                                                      \
  X(GlobalAlloc, yes, yes, no, yes, HGLOBAL, (UINT flags, SIZE_T bytes))                         \
  X(GlobalLock, yes, yes, yes, yes, LPVOID, (HGLOBAL block))                                     \
  X(GlobalUnlock, yes, yes, yes, no, BOOL, (HGLOBAL block))                                      \
  X(GlobalFree, yes, yes, yes, no, HGLOBAL, (HGLOBAL block))                                     \
  X(GlobalSize, no, no, yes, no, SIZE_T, (HGLOBAL block))                                        \
  X(CreateFileA, yes, yes, yes, yes, HANDLE,                                                     \
    (LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD creation, DWORD attributes,  \
     HANDLE templateFile))                                                                       \
  X(CreateFileW, no, yes, no, yes, HANDLE,                                                       \
    (LPCWSTR name, DWORD access, DWORD share, LPVOID security, DWORD creation, DWORD attributes, \
     HANDLE templateFile))                                                                       \
  X(GetFileSize, yes, yes, no, yes, DWORD, (HANDLE file, LPDWORD sizeHigh))                      \
  X(SetFilePointer, yes, yes, no, yes, DWORD,                                                    \
    (HANDLE file, LONG distance, PLONG distanceHigh, DWORD method))                              \
  X(ReadFile, yes, yes, no, yes, BOOL,                                                           \
    (HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped))                 \
  X(CloseHandle, yes, yes, yes, no, BOOL, (HANDLE object))                                       \
  X(lstrcpyA, yes, yes, no, no, LPSTR, (LPSTR destination, LPCSTR source))                       \
  X(lstrlenA, yes, yes, no, no, int, (LPCSTR text))

#define BRINDLE_IF_yes(...) __VA_ARGS__
#define BRINDLE_IF_no(...)

#ifdef _WIN32
#include <windows.h>
#else

// 32-bit x86 keeps the Windows convention so a 32-bit host can bind the real
// module's imports straight to these functions.
#if defined(__i386__)
#define WINAPI __attribute__((stdcall))
#else
#define WINAPI
#endif

#define PLATFORM_API extern "C" __attribute__((visibility("default")))

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef size_t SIZE_T;
typedef void* HANDLE;
typedef void* HGLOBAL;
typedef void* HINSTANCE;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char16_t WCHAR;  // UTF-16, as on Windows
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;

#define TRUE 1
#define FALSE 0

#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define OPEN_EXISTING 3u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

#define BRINDLE_DECLARE_STAND_IN(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  PLATFORM_API Result WINAPI Function Parameters;
BRINDLE_KERNEL32(BRINDLE_DECLARE_STAND_IN)
#undef BRINDLE_DECLARE_STAND_IN

#endif  // _WIN32

// Test hooks of the stand-in platform: fault injection, resource counts and
// the fill of fresh blocks. Only the tests' copy of the stand-in has them
// (brindle_platform_testing, CMakeLists.txt), natively and in the real
// module's 32-bit host; the libbrindle.so and brindle that ship have none,
// and under Windows the module calls KERNEL32 itself. Each hook's name
// begins with "Platform", by which the packaged library's check finds any
// that leaks (tests/cli/relocated_install.sh).
#pragma once

#include "platform.h"

// Live resources obtained through the stand-in and not yet released.
struct PlatformResources {
  long Blocks;  // placed and not freed
  long Locks;   // locks not matched by an unlock
  long Files;   // opened and not closed
};

PLATFORM_API PlatformResources PlatformLiveResources(void);

// How many files the stand-in holds open at once, and the step between its
// handle values, the first of which is one step: they stay below 0x10000.
constexpr int kPlatformFileSlots = 4096;
constexpr uintptr_t kPlatformHandleStep = 4;

// The calls that can fail are those the KERNEL32 list (platform.h) marks
// Fails; each one made is counted. PlatformFailCall(n) makes the nth such
// call from now fail as the real function fails (n counts from 1; 0 fails
// none). Not for use while other threads call the platform.
PLATFORM_API void PlatformFailCall(unsigned long n);
PLATFORM_API unsigned long PlatformFailableCalls(void);

// Name of the call that PlatformFailCall made fail, or null if none failed.
PLATFORM_API const char* PlatformFailedCall(void);

// A block placed without GMEM_ZEROINIT is filled with a pattern that fresh
// memory never holds (platform.cpp says which and why), so tests see a read
// of bytes the plug-in never wrote.

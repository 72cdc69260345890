// Which vector loops an x86 processor runs, asked of the processor itself:
// the module has no start-up code that could do it.
#include "sample_loops.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>

#include <atomic>

namespace {

constexpr unsigned kXmmAndYmmState = 0x6;  // bits of XCR0 the system must save

// AVX2, with the system saving the wide registers on a task switch. What it
// saves is asked with xgetbv, an illegal instruction unless OSXSAVE is set.
bool HasAvx2(unsigned features) {
  if ((features & bit_OSXSAVE) == 0 || (features & bit_AVX) == 0) return false;
  unsigned savedLow, savedHigh;
  asm("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
  if ((savedLow & kXmmAndYmmState) != kXmmAndYmmState) return false;
  unsigned eax, ebx, ecx, edx;
  return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0;
}

LoopSet AskProcessor() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return LoopSet::Portable;
  if (HasAvx2(ecx)) return LoopSet::Avx2;
  if ((ecx & bit_SSSE3) != 0) return LoopSet::Ssse3;
  if ((edx & bit_SSE2) != 0) return LoopSet::Sse2;
  return LoopSet::Portable;
}

// Asking the processor costs tens of microseconds in a virtual machine, and
// the answer never changes: it is asked once. Threads that race to ask first
// store the same answer.
constexpr int kNotAsked = -1;
std::atomic<int> bestLoopSet{kNotAsked};

}  // namespace

LoopSet BestLoopSet() {
  int best = bestLoopSet.load(std::memory_order_relaxed);
  if (best == kNotAsked) {
    best = static_cast<int>(AskProcessor());
    bestLoopSet.store(best, std::memory_order_relaxed);
  }
  return static_cast<LoopSet>(best);
}

const ConvertLoops* LoopsOf(LoopSet set) {
  switch (set) {
    case LoopSet::Avx2:
      return &kAvx2Loops;
    case LoopSet::Ssse3:
      return &kSsse3Loops;
    case LoopSet::Sse2:
      return &kSse2Loops;
    default:
      return &kPortableLoops;
  }
}

#else

LoopSet BestLoopSet() { return LoopSet::Portable; }

const ConvertLoops* LoopsOf(LoopSet set) {
  return set == LoopSet::Portable ? &kPortableLoops : nullptr;
}

#endif

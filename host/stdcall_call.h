// Calls a function of the real module the way a Windows host does, and
// reports whether the callee kept the stack and registers as the convention
// demands. CallStdcall is for 32-bit x86; CallExport calls with typed
// arguments on either width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct StdcallOutcome {
  uint32_t Result;
  // Stack pointer after the call minus before the arguments were pushed: 0
  // when the callee removed exactly its own arguments.
  int32_t StackDrift;
  // Whether ebx, esi and edi came back as they went in.
  uint32_t RegistersKept;
};

inline bool Balanced(const StdcallOutcome& outcome) {
  return outcome.StackDrift == 0 && outcome.RegistersKept != 0;
}

#if defined(__i386__)

// Pushes count 32-bit arguments right to left, with the stack aligned to
// 4 bytes only (all Windows promises), and calls function.
StdcallOutcome CallStdcall(const void* function, const uint32_t* arguments, size_t count);

// An argument as the 32-bit word a caller pushes.
template <typename Argument>
uint32_t StdcallWord(Argument argument) {
  if constexpr (std::is_pointer_v<Argument>) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
  } else {
    return static_cast<uint32_t>(argument);
  }
}

#endif

// Calls function as a function of these arguments returning Result. On
// 32-bit x86 through CallStdcall, each argument a 32-bit word. x86-64 has
// one calling convention, in which the caller removes the arguments and
// the compiler keeps the registers: a plain call, always balanced.
template <typename Result, typename... Arguments>
StdcallOutcome CallExport(const void* function, Arguments... arguments) {
#if defined(__i386__)
  const uint32_t words[] = {0, StdcallWord(arguments)...};
  return CallStdcall(function, words + 1, sizeof...(Arguments));
#else
  const auto call = reinterpret_cast<Result (*)(Arguments...)>(const_cast<void*>(function));
  if constexpr (std::is_void_v<Result>) {
    call(arguments...);
    return {0, 0, 1};
  } else {
    return {static_cast<uint32_t>(call(arguments...)), 0, 1};
  }
#endif
}

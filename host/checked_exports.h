// The module's exports bound into a PluginApi so that every call goes
// through CallExport: the export's address and name, and a function of the
// table's own type that calls the export and, on 32-bit x86, checks that it
// removed exactly its own arguments and kept ebx, esi and edi. A Windows
// host would go on with a corrupted stack, so an unbalanced call ends the
// program. Shared by every loader of the real modules.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "plugin_api.h"
#include "stdcall_call.h"

namespace checked_exports {

template <int Slot, typename Function>
struct CheckedExport;

template <int Slot, typename Result, typename... Arguments>
struct CheckedExport<Slot, Result(WINAPI*)(Arguments...)> {
  static inline const void* Address = nullptr;
  static inline const char* Name = nullptr;

  static Result WINAPI Call(Arguments... arguments) {
    const StdcallOutcome outcome = CallExport<Result>(Address, arguments...);
    if (!Balanced(outcome)) {
      std::fprintf(stderr, "%s took %u arguments and moved the stack by %d bytes%s\n", Name,
                   static_cast<unsigned>(sizeof...(Arguments)),
                   static_cast<int>(outcome.StackDrift),
                   outcome.RegistersKept ? "" : " and changed ebx, esi or edi");
      std::abort();
    }
    if constexpr (!std::is_void_v<Result>) return static_cast<Result>(outcome.Result);
  }
};

template <int Slot, typename Function, typename Lookup>
bool Bind(const Lookup& lookup, const char* name, Function& entry, std::string& problem) {
  using Checked = CheckedExport<Slot, Function>;
  Checked::Address = lookup(name);
  Checked::Name = name;
  entry = &Checked::Call;
  if (Checked::Address == nullptr) problem = "the module has no export " + std::string(name);
  return Checked::Address != nullptr;
}

}  // namespace checked_exports

// Binds the exports of api that the module of this host's width has, each to
// the name export_list.h gives it; lookup(name) gives an export's address,
// or null when the module has none of that name. False, with the missing
// name in problem, when one is missing. The other fields stay null.
template <typename Lookup>
bool BindCheckedExports(const Lookup& lookup, PluginApi& api, std::string& problem) {
  using checked_exports::Bind;
#define BRINDLE_BIND_CHECKED(Field, Symbol, Name, Ordinal32, Ordinal64, ArgumentBytes)            \
  (ExportEntry{Name, #Symbol, Ordinal32, Ordinal64, ArgumentBytes}.OrdinalIn(kHostModule) == 0 || \
   Bind<Ordinal64>(lookup, Name, api.Field, problem))&&
  return BRINDLE_EXPORTS(BRINDLE_BIND_CHECKED) true;
#undef BRINDLE_BIND_CHECKED
}

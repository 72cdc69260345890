/*
 * Measures the global memory a loaded module holds by redirecting its imported GlobalAlloc and
 * GlobalFree to counting wrappers in its import address table. The wrappers keep a running total
 * of live bytes (taken from GlobalSize, so rounding is counted) and the highest total seen.
 * ResetGlobalPeak sets the baseline to the current total, so GlobalPeak reports the rise during
 * the calls that follow. CountGlobalBlocks must run before those calls, and blocks the module
 * hands out must be freed through CountedGlobalFree.
 */
#include "global_blocks.h"

#include <cstring>

namespace {

// These are the live bytes, the most seen, and the live bytes at the last reset.
int64_t alive = 0;
int64_t peak = 0;
int64_t base = 0;

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes) {
  const HGLOBAL block = GlobalAlloc(flags, bytes);
  if (block != nullptr) {
    // A failed allocation adds nothing to the count.
    alive += static_cast<int64_t>(GlobalSize(block));
    if (alive > peak) peak = alive;
  }
  return block;
}

template <typename T>
T* At(HMODULE module, DWORD offset) {
  // Turns a relative virtual address in the loaded image into a pointer.
  return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// Points the import address table's entry of the named KERNEL32 function
// at the counting form.
bool Bind(HMODULE module, const char* name, void* counting) {
  const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
  const auto* nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The import descriptors end with one whose Name is 0.
  for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(At<char>(module, library->Name), "KERNEL32.dll") != 0) continue;
    // OriginalFirstThunk holds the import names, and FirstThunk holds the bound addresses at the
    // same index, so both are walked in step.
    auto* names = At<IMAGE_THUNK_DATA>(module, library->OriginalFirstThunk);
    auto* bound = At<IMAGE_THUNK_DATA>(module, library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++bound) {
      // Imports by ordinal carry no name, so they are skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD was = 0;
      // The table may be read-only, so it is made writable for one write and its old protection is
      // then restored.
      if (!VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, PAGE_READWRITE, &was)) {
        return false;
      }
      bound->u1.Function = reinterpret_cast<ULONG_PTR>(counting);
      VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, was, &was);
      return true;
    }
  }
  return false;
}

}  // namespace

HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block) {
  // The size is read before freeing, since it cannot be asked of a freed block.
  if (block != nullptr) alive -= static_cast<int64_t>(GlobalSize(block));
  return GlobalFree(block);
}

bool CountGlobalBlocks(HMODULE module) {
  // If GlobalAlloc cannot be bound, GlobalFree is not tried.
  return Bind(module, "GlobalAlloc", reinterpret_cast<void*>(&CountedGlobalAlloc)) &&
         Bind(module, "GlobalFree", reinterpret_cast<void*>(&CountedGlobalFree));
}

void ResetGlobalPeak() { peak = base = alive; }

int64_t GlobalPeak() { return peak - base; }

// The real module's global blocks, counted where it runs: its imports of
// GlobalAlloc and GlobalFree are bound to counting forms, so the benchmark
// sees the most bytes of blocks alive during one call, as a host would have
// to find room for them.
#pragma once

#include <windows.h>

#include <cstdint>

// Binds the module's imports of GlobalAlloc and GlobalFree to the counting
// forms; false when it imports either under another form.
bool CountGlobalBlocks(HMODULE module);

// The host frees what the module hands over through this, so the count holds.
HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block);

// The most bytes alive at once since the last reset, above those alive then.
void ResetGlobalPeak();
int64_t GlobalPeak();

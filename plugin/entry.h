// What the module does as it is loaded and unloaded. The linker's entry is
// ModuleStart (identification.cpp), which brackets DllMain with the counter
// entries at process attach and detach. DllMain, called for process and
// thread attach and detach, sets up nothing and returns 1 every time. The
// native library makes the same calls as it is loaded and unloaded.
#pragma once

#include "platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

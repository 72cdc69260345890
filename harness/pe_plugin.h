// LoadPlugin of the 32-bit Linux host: the real Windows module, loaded by our
// own PE loader with the stand-in platform as its KERNEL32, stays attached
// for the program's life. Every call through the table checks that the
// module removed exactly its own arguments from the stack.
#pragma once

#include <string>

#include "pe_loader.h"
#include "plugin_api.h"

// The KERNEL32 functions this host supplies: the stand-in platform's.
std::vector<PeImport> StandInKernel();

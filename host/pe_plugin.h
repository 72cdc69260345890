// The 32-bit Linux host's loader of the real module (pe_plugin.cpp gives its
// LoadPlugin): our own PE loader, with the stand-in platform as KERNEL32.
#pragma once

#include <vector>

#include "pe_loader.h"

// The KERNEL32 functions this host supplies, those brindle.spi imports
// (platform.h's list): the stand-in platform's.
std::vector<PeImport> StandInKernel();

// The shell command that rewrites a picture the plug-in refuses, with netpbm
// programs, into a file beside it in the layout the plug-in takes.
#pragma once

#include <cstdint>
#include <string>

// chain holds netpbm programs joined by " | ", each reading standard input
// and writing standard output. The command feeds them the picture that
// begins offset bytes into file and writes photo-fixed.ppm for photo.ppm;
// each name is one word for a POSIX shell, and none is taken for an option.
std::string FixCommand(const std::string& chain, const std::string& file, uint64_t offset);

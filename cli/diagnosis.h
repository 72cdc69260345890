// Why the plug-in refused a picture, in words for a person, and the netpbm
// command that makes a file it reads, where one exists. The plug-in's own
// header reader (decoder/ppm_file.h) names the rule broken and the line it
// refuses, the header's Netpbm reading (netpbm_header.h) names the cause,
// and fix_command.h words the fix. The plug-in's own verdict always stands.
#pragma once

#include <string>

#include "netpbm_header.h"
#include "platform.h"

// Where the refused picture lies, for the command that fixes it.
struct PictureSource {
  std::string File;
  LONG Offset;
};

// One line: what the picture is and the first header rule of the plug-in it
// breaks, then either the command that rewrites it into a file the plug-in
// reads or why Netpbm cannot do that either. Empty for a header that the
// plug-in's rules take: there is no refusal to explain.
std::string ExplainRefusal(const PictureHead& head, const PictureSource& source);

// What the plug-in does without a word: a picture whose pixel data ends
// early decodes, its missing bytes read as zero. brindle says so in a note.
#pragma once

#include <string>

#include "netpbm_header.h"
#include "ppm_file.h"

// The note for a picture that lacks pixel bytes: how many of how many,
// counted from the end of the header the plug-in's header reader reads to
// the end of the picture's own bytes (head.Total). Empty for a header it
// does not accept and for pixel data that is whole; bytes after the picture
// get no note, as netpbm's programs take them without one. head holds the
// picture's first kHeaderReach bytes, or all of them where it has fewer.
std::string MissingPixelsNote(const PictureHead& head);

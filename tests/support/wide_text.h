// A text as the wide-name exports take it. The tests' names and paths are
// ASCII, so each character widens as it is.
#pragma once

#include <string>

#include "platform.h"

using WideText = std::basic_string<WCHAR>;

inline WideText Widened(const std::string& ascii) { return WideText(ascii.begin(), ascii.end()); }

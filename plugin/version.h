// The plug-in's version, kept here alone: the title text, the version resource
// (brindle.rc) and the release package's name (scripts/release.sh) all take it
// from these two numbers. Plain preprocessor lines, since windres reads them too.
#pragma once

#define BRINDLE_VERSION_MAJOR 0
#define BRINDLE_VERSION_MINOR 0  // 0 to 99, shown with two digits

#define BRINDLE_STRINGIFY_(x) #x
#define BRINDLE_STRINGIFY(x) BRINDLE_STRINGIFY_(x)

#if BRINDLE_VERSION_MINOR < 10
#define BRINDLE_VERSION_TEXT \
  BRINDLE_STRINGIFY(BRINDLE_VERSION_MAJOR) ".0" BRINDLE_STRINGIFY(BRINDLE_VERSION_MINOR)
#else
#define BRINDLE_VERSION_TEXT \
  BRINDLE_STRINGIFY(BRINDLE_VERSION_MAJOR) "." BRINDLE_STRINGIFY(BRINDLE_VERSION_MINOR)
#endif

#define BRINDLE_TITLE_TEXT "Brindle Ver. " BRINDLE_VERSION_TEXT

// The real modules' file names, as their version resources and their loaders
// know them: the module for 32-bit hosts and the one for 64-bit hosts. A
// Windows build makes the one of its width.
#define BRINDLE_MODULE_FILE_32 "brindle.spi"
#define BRINDLE_MODULE_FILE_64 "brindle.sph"
#ifdef _WIN64
#define BRINDLE_MODULE_FILE BRINDLE_MODULE_FILE_64
#else
#define BRINDLE_MODULE_FILE BRINDLE_MODULE_FILE_32
#endif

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

// The real module's file name, as the version resource and its loaders know it.
#define BRINDLE_MODULE_FILE "brindle.spi"

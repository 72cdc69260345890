// plugin/brindle.def, which names the real module's exports to its linker,
// against the list that the hosts' tables are made from: each export's
// name, the function it runs with that function's argument bytes, and its
// ordinal, in order; and the module's file name. And the list's own order.
#include "export_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "version.h"

namespace {

constexpr char kDefinitionFile[] = BRINDLE_MODULE_DEFINITIONS;

struct Definitions {
  std::string Library;
  std::vector<std::string> Exports;  // "NAME = SYMBOL@BYTES @ORDINAL"
};

// The LIBRARY line and the export lines, each export in one plain form.
Definitions ReadDefinitions() {
  static const std::regex kLibrary(R"re(LIBRARY\s+"([^"]+)"\s*)re");
  static const std::regex kExport(R"re(\s+"?([^"\s]+)"?\s*=\s*(\S+)\s+@(\d+)\s*)re");
  std::ifstream file(kDefinitionFile);
  Definitions definitions;
  std::smatch match;
  for (std::string line; std::getline(file, line);) {
    if (std::regex_match(line, match, kLibrary)) definitions.Library = match[1];
    if (std::regex_match(line, match, kExport)) {
      definitions.Exports.push_back(match[1].str() + " = " + match[2].str() + " @" +
                                    match[3].str());
    }
  }
  return definitions;
}

TEST(ExportList, IsWhatTheModuleDefinitionsGiveTheLinker) {
  const Definitions definitions = ReadDefinitions();
  EXPECT_EQ(definitions.Library, BRINDLE_MODULE_FILE);
  std::vector<std::string> listed;
  for (const ExportEntry& entry : kExports) {
    listed.push_back(std::string(entry.Name) + " = " + entry.Symbol + "@" +
                     std::to_string(entry.ArgumentBytes) + " @" + std::to_string(entry.Ordinal));
  }
  EXPECT_EQ(definitions.Exports, listed) << kDefinitionFile;
}

// As Windows looks names up: ordinals from 1, in the byte order of the names.
TEST(ExportList, NumbersTheNamesFromOneInTheirByteOrder) {
  for (size_t i = 0; i < std::size(kExports); ++i) {
    EXPECT_EQ(kExports[i].Ordinal, i + 1) << kExports[i].Name;
    if (i > 0) {
      EXPECT_LT(std::strcmp(kExports[i - 1].Name, kExports[i].Name), 0) << kExports[i].Name;
    }
  }
}

}  // namespace

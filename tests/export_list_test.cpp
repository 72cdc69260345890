// plugin/brindle.def, which names the real module's exports to its linker,
// against the list that the hosts' tables are made from: each export's
// name, the function it runs with that function's argument bytes, and its
// ordinal, in order; and the module's file name. And the list's own order.
#include "export_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "version.h"

namespace {

constexpr char kDefinitionFile[] = BRINDLE_MODULE_DEFINITIONS;

struct Definitions {
  std::string Library;
  std::vector<std::string> Exports;  // "NAME = SYMBOL@BYTES @ORDINAL"
};

// A line's words, without the quotes around names.
std::vector<std::string> WordsOf(std::string line) {
  line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
  std::istringstream words(line);
  return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// The LIBRARY line and the export lines, each export in one plain form.
Definitions ReadDefinitions() {
  std::ifstream file(kDefinitionFile);
  Definitions definitions;
  for (std::string line; std::getline(file, line);) {
    const std::vector<std::string> words = WordsOf(line);
    if (words.size() == 2 && words[0] == "LIBRARY") definitions.Library = words[1];
    if (words.size() == 4 && words[1] == "=") {
      definitions.Exports.push_back(words[0] + " = " + words[2] + " " + words[3]);
    }
  }
  return definitions;
}

TEST(ExportList, IsWhatTheModuleDefinitionsGiveTheLinker) {
  const Definitions definitions = ReadDefinitions();
  EXPECT_EQ(definitions.Library, BRINDLE_MODULE_FILE_32);
  std::vector<std::string> listed;
  for (const ExportEntry& entry : kExports) {
    if (entry.Ordinal32 == 0) continue;
    listed.push_back(std::string(entry.Name) + " = " + entry.Symbol + "@" +
                     std::to_string(entry.ArgumentBytes) + " @" + std::to_string(entry.Ordinal32));
  }
  EXPECT_EQ(definitions.Exports, listed) << kDefinitionFile;
}

// As Windows looks names up: in each module, ordinals from 1 in the byte
// order of the names.
TEST(ExportList, NumbersEachModulesNamesFromOneInTheirByteOrder) {
  for (size_t i = 1; i < std::size(kExports); ++i) {
    EXPECT_LT(std::strcmp(kExports[i - 1].Name, kExports[i].Name), 0) << kExports[i].Name;
  }
  for (const ModuleWidth width : {ModuleWidth::Bits32, ModuleWidth::Bits64}) {
    uint32_t next = 1;
    for (const ExportEntry& entry : kExports) {
      if (entry.OrdinalIn(width) != 0) {
        EXPECT_EQ(entry.OrdinalIn(width), next++) << entry.Name;
      }
    }
  }
}

}  // namespace

// The export list numbers each module's exports as Windows looks their names
// up; the modules' definitions take the ordinals from it
// (plugin/CMakeLists.txt).
#include "export_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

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

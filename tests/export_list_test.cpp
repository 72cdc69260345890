// The export list numbers the exports as Windows looks their names up; the
// module's definitions take the ordinals from it (plugin/CMakeLists.txt).
#include "export_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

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

// The folder part of a path, which brindle puts before the names of the
// files it finds beside itself and shows Wine the folders of its files by.
#include <gtest/gtest.h>

#include "plugin_route.h"

namespace {

TEST(DirectoryOf, IsThePathUpToItsLastSlashWithoutTheSlash) {
  const struct {
    const char* Path;
    const char* Directory;
  } cases[] = {
      {"d/f", "d"},
      {"/a/b/c.ppm", "/a/b"},
      {"f", "."},
      {"/f", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectoryOf(c.Path), c.Directory) << c.Path;
}

}  // namespace

// The shared library a Linux host loads: every name it needs is exported
// with C linkage, and the plug-in answers through it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "brindle.h"
#include "export_list.h"

namespace {

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    Library_ = dlopen(BRINDLE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Library_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (Library_ != nullptr) dlclose(Library_);
  }
  void* Symbol(const char* name) { return dlsym(Library_, name); }

 private:
  void* Library_ = nullptr;
};

// The exports under their symbols: ELF reads the "@" of the counter
// entries' names as a version mark.
TEST_F(SharedLibrary, ExportsInterfaceCountersAndPlatform) {
  for (const ExportEntry& entry : kExports) {
    EXPECT_NE(Symbol(entry.Symbol), nullptr) << entry.Symbol;
  }
#define BRINDLE_EXPECT_EXPORTED(Function, Module32, Module64, Host, Fails, Result, Parameters) \
  EXPECT_NE(Symbol(#Function), nullptr) << #Function;
  BRINDLE_KERNEL32(BRINDLE_EXPECT_EXPORTED)
#undef BRINDLE_EXPECT_EXPORTED
}

TEST_F(SharedLibrary, KeepsDecoderInternalsHidden) {
  EXPECT_EQ(Symbol("PictureFromData"), nullptr);
  EXPECT_EQ(Symbol("_ZN8TPPMFile15FirstBrokenRuleEv"), nullptr);
}

TEST_F(SharedLibrary, AnswersThroughExports) {
  const auto getPluginInfo = reinterpret_cast<decltype(&GetPluginInfo)>(Symbol("GetPluginInfo"));
  ASSERT_NE(getPluginInfo, nullptr);
  char tag[8] = {};
  EXPECT_EQ(getPluginInfo(0, tag, sizeof tag), 5);
  EXPECT_STREQ(tag, "00IN");
}

}  // namespace

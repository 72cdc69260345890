// A fixture with a fresh folder of its own, removed with all it holds after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scratch_folder.h"

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder_ = std::make_unique<ScratchFolder>("brindle_test");
    ASSERT_TRUE(Folder_->Made());
  }

  const std::string& Directory() const { return Folder_->Path(); }
  std::string Path(const std::string& name) const { return Folder_->PathOf(name); }
  void Write(const std::string& name, const std::string& contents) const {
    Folder_->Write(name, contents);
  }
  std::string Contents(const std::string& name) const { return Folder_->Read(name); }

  std::unique_ptr<ScratchFolder> Folder_;
};

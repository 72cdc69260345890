// A fresh folder in the system's temporary folder, removed with all it holds,
// for the tests, the test programs and the benchmark of every build: native,
// 32-bit under qemu and Win32 under Wine. The native unit tests' single
// files are TempFile's (tests/support/support.h).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "brindle") {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (int attempt = 0; !error && attempt < kNameAttempts; ++attempt) {
      const std::filesystem::path path = base / (prefix + "." + std::to_string(random()));
      if (std::filesystem::create_directory(path, error)) {
        Path_ = path.string();
        return;
      }
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!Path_.empty()) std::filesystem::remove_all(LongForm(Path_), error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // False when no folder could be made; Path() is empty then.
  bool Made() const { return !Path_.empty(); }
  const std::string& Path() const { return Path_; }
  std::string PathOf(const std::string& name) const {
    return (std::filesystem::path(Path_) / name).string();
  }

  // Writes a file of the folder and gives its path, or an empty one when
  // the file cannot be written whole.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    file.close();
    return file ? path : std::string();
  }

  // Writes a file at a path of any length, with the folders it needs; true
  // when written whole.
  static bool WriteAnyLength(const std::string& path, const std::string& bytes) {
    const std::filesystem::path name = LongForm(path);
    std::error_code error;
    std::filesystem::create_directories(name.parent_path(), error);
    return static_cast<bool>(std::ofstream(name, std::ios::binary) << bytes);
  }

  std::string Read(const std::string& name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  static constexpr int kNameAttempts = 100;

  // Windows reaches past its path limit only by a path's long form, whose
  // separators must be its own.
  static std::filesystem::path LongForm(const std::string& path) {
#ifdef _WIN32
    std::wstring wide = std::filesystem::path(path).wstring();
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return L"\\\\?\\" + wide;
#else
    return path;
#endif
  }

  std::string Path_;
};

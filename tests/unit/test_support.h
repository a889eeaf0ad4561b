// Shared helpers of the unit tests: a fresh data folder per test and the tree's test data.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "platform/fs_path.h"
#include "shell/app_paths.h"

namespace vx::test {

// The tree's test data folder (tests/data, or VEXTRAL_TESTDATA), as the program under test must
// name it (a Z: path under Wine).
inline std::filesystem::path TestDataPath(const std::string& relative) {
  const char* root = std::getenv("VEXTRAL_TESTDATA");
  std::string path = std::string(root != nullptr ? root : VEXTRAL_TESTDATA_DIR) + "/" + relative;
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
  return std::filesystem::path(path);
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives every test its own data folder below the system's temporary folder, with AppPaths
// pointing at it, and removes it afterwards.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<unsigned> counter{0};
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() /
           ("vextral-test-" + std::to_string(platform::TickCount64()) + "-" +
            std::to_string(counter++) + "-" + name);
    std::filesystem::remove_all(dir_);
    InitAppPathsAt(dir_.wstring());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path Path(const std::wstring& path) const { return platform::FsPath(path); }
  std::filesystem::path dir_;
};

}  // namespace vx::test

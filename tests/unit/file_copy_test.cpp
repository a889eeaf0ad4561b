// Copying over a file of the same name: the target is replaced, except when it is the source
// itself under whatever name, and nothing but a regular file is copied.
#include "platform/file_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Source and target in one folder, so on one drive: the case the C runtime's file identity
// (st_ino, always 0 under Windows) cannot tell apart.
class FileCopy : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    fs::create_directories(dir_ / "sub");
    source_ = dir_ / "FOO-MIB.mib";
    WriteBytes(source_, "new content\r\n");
  }
  static bool Copy(const fs::path& from, const fs::path& to) {
    return platform::CopyFileReplacing(from.wstring(), to.wstring());
  }
  fs::path source_;
};

TEST_F(FileCopy, ReplacesAFileOfTheSameNameOrCreatesIt) {
  const fs::path existing = dir_ / "sub" / "FOO-MIB.mib";
  WriteBytes(existing, "old content, longer than the new one\r\n");
  ASSERT_TRUE(Copy(source_, existing));
  EXPECT_EQ(ReadBytes(existing), "new content\r\n");

  const fs::path missing = dir_ / "sub" / "BAR-MIB.mib";
  ASSERT_TRUE(Copy(source_, missing));
  EXPECT_EQ(ReadBytes(missing), "new content\r\n");
  EXPECT_EQ(ReadBytes(source_), "new content\r\n");
}

TEST_F(FileCopy, RefusesTheSourceItselfUnderAnyName) {
  const fs::path link = dir_ / "sub" / "linked.mib";
  fs::create_hard_link(source_, link);
  const std::vector<fs::path> sameFile = {source_, dir_ / "sub" / ".." / "FOO-MIB.mib", link};
  for (const fs::path& target : sameFile) {
    EXPECT_FALSE(Copy(source_, target)) << target;
    EXPECT_EQ(ReadBytes(source_), "new content\r\n") << target;
  }
}

TEST_F(FileCopy, RefusesWhatIsNotAFile) {
  // A folder or nothing as the source; a folder in the target's place.
  EXPECT_FALSE(Copy(dir_ / "sub", dir_ / "copy.mib"));
  EXPECT_FALSE(fs::exists(dir_ / "copy.mib"));
  EXPECT_FALSE(Copy(dir_ / "missing.mib", dir_ / "copy.mib"));
  EXPECT_FALSE(fs::exists(dir_ / "copy.mib"));
  fs::create_directory(dir_ / "taken.mib");
  EXPECT_FALSE(Copy(source_, dir_ / "taken.mib"));
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.mib"));
}

}  // namespace
}  // namespace vx

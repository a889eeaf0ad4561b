#include "shell/mib_folder_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> shown;

void Show(std::wstring_view line) { shown.emplace_back(line); }

class MibFolderCheckTest : public test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    shown.clear();
    folder_ = dir_ / "candidate";
    fs::create_directories(folder_);
    logBefore_ = test::ReadBytes(Path(AppPaths.logPath));
  }
  void TearDown() override {
    test::EmptyMibTables();
    DataFolderTest::TearDown();
  }
  fs::path folder_;
  std::string logBefore_;
};

TEST_F(MibFolderCheckTest, ShowsTheLoadersLineAndLogsNothing) {
  test::WriteBytes(folder_ / "A-MIB.mib",
                   "aRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n"
                   "aLeaf OBJECT IDENTIFIER ::= { aRoot 1 }\n");
  fs::create_directory(folder_ / "sub.mib");  // not a file: not a MIB file either
  EXPECT_EQ(CheckMibFolder(folder_.wstring(), Show), UnreadableMibFiles{});
  EXPECT_EQ(shown, std::vector<std::wstring>{L"MIBs loaded. OID mappings: 2"});
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1.99977.1"), L"aLeaf");
  EXPECT_EQ(test::ReadBytes(Path(AppPaths.logPath)), logBefore_);
  // The sink ends with the check: the next reload logs again.
  LoadMibFolder();
  EXPECT_NE(test::ReadBytes(Path(AppPaths.logPath)), logBefore_);
}

// A file too large to read is named before the count, and the check tells it.
TEST_F(MibFolderCheckTest, NamesAFileTooLargeToRead) {
  test::WriteBytes(folder_ / "A-MIB.mib", "aRoot OBJECT IDENTIFIER ::= { enterprises 99977 }\n");
  const fs::path huge = folder_ / "HUGE.mib";
  test::MakeLargeFile(huge, uint64_t{40} << 30, kMaxMibFileBytes + 1);
  const std::wstring hugePath = folder_.wstring() + platform::kPathSeparator + L"HUGE.mib";
  EXPECT_EQ(CheckMibFolder(folder_.wstring(), Show), UnreadableMibFiles{hugePath});
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"MIB file could not be read: " + hugePath,
                                              L"MIBs loaded. OID mappings: 1"}));
}

TEST_F(MibFolderCheckTest, AFolderThatCannotBeListedLoadsNothing) {
  test::WriteBytes(folder_ / "plain-file.mib", "x OBJECT IDENTIFIER ::= { enterprises 1 }\n");
  for (const fs::path& missing : {folder_ / "missing", folder_ / "plain-file.mib"}) {
    SCOPED_TRACE(missing.string());
    EXPECT_EQ(CheckMibFolder(missing.wstring(), Show), std::nullopt);
    EXPECT_TRUE(shown.empty());
  }
  EXPECT_EQ(test::ReadBytes(Path(AppPaths.logPath)), logBefore_);
}

}  // namespace
}  // namespace vx

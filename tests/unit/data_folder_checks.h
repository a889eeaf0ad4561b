// What a data folder of an unusual name must still do, for the tests of such names on every
// system and of the names only POSIX has.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_files.h"
#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "shell/app_paths.h"
#include "test_support.h"

namespace vx::test {

// The files, the event log and the MIB folder below a data folder whose name is not ASCII.
inline void ExpectDataFolderWorks(const std::wstring& dataDir) {
  ASSERT_EQ(PrepareDataFolder(dataDir), DataFolderFault::none);
  ASSERT_EQ(InitAppPathsAt(dataDir), DataFolderFault::none);
  LogEvent(L"Server started.");
  StoreJournalEntry(L"entry\r\n\r\n");
  EXPECT_EQ(ReadTextFile(AppPaths.journalPath), L"entry\r\n\r\n");
  EXPECT_TRUE(ReplaceTextFile(AppPaths.configPath, L"<config/>"));
  EXPECT_EQ(ReadFileTail(AppPaths.configPath, 0), L"<config/>");
  WriteBytes(platform::FsPath(AppPaths.mibDir + platform::kPathSeparator + L"x.mib"),
             "named OBJECT IDENTIFIER ::= { enterprises 5 }\n");
  LoadMibFolder();
  EXPECT_EQ(LookupOidName(L"1.3.6.1.4.1.5"), L"named");
  EXPECT_EQ(ListMibFiles(), std::vector<std::wstring>{L"x.mib"});
  EmptyMibTables();
}

}  // namespace vx::test

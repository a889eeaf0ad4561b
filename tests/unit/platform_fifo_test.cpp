// A FIFO where a file of the program should be, which only POSIX makes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>

#include "files/text_files.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace vx {
namespace {

#ifndef _WIN32
using test::DataFolderTest;

// A FIFO in a file's place is a file that cannot be opened, with or without a reader at its
// other end; nothing waits for it.
TEST_F(DataFolderTest, FifoIsAFileThatCannotBeOpened) {
  const std::wstring path = AppPaths.dataDir + L"/fifo";
  ASSERT_EQ(mkfifo(platform::PathBytes(path).c_str(), 0600), 0);
  EXPECT_EQ(ReadTextFile(path), L"");
  EXPECT_EQ(ReadFileTail(path, 0), L"");
  EXPECT_FALSE(test::AppendStoredText(path, L"x"));
  EXPECT_FALSE(ReplaceTextFile(path, L"x"));
  ClearFile(path);
  const int reader = ::open(platform::PathBytes(path).c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(test::AppendStoredText(path, L"x"));  // would stall in write() once the pipe is full
  EXPECT_FALSE(ReplaceTextFile(path, L"x"));
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing was written into it
  ::close(reader);
}
#endif

}  // namespace
}  // namespace vx

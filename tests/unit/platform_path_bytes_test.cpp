// POSIX paths as bytes: their lossless wide form and back, how they show, and a data folder
// that such a name holds. Windows names files by wide text, with nothing of the kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data_folder_checks.h"
#include "platform/text_codec.h"
#include "test_support.h"

namespace vx {
namespace {

#ifndef _WIN32
using test::DataFolderTest;

struct PathBytesCase {
  const char* name;
  std::string bytes;
  std::wstring text;
};

class PathConversion : public ::testing::TestWithParam<PathBytesCase> {};

TEST_P(PathConversion, BothWaysWithoutLoss) {
  EXPECT_EQ(platform::PathFromBytes(GetParam().bytes), GetParam().text);
  EXPECT_EQ(platform::PathBytes(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathConversion,
    ::testing::Values(
        PathBytesCase{"Ascii", "/tmp/a b", L"/tmp/a b"},
        PathBytesCase{"Utf8", "/tmp/jos\xC3\xA9/\xE3\x83\x87", L"/tmp/jos\u00e9/\u30c7"},
        PathBytesCase{"Utf8OutsideBmp", "\xF0\x9F\x98\x80", L"\U0001F600"},
        PathBytesCase{"Latin1Byte", "/home/jos\xE9", L"/home/jos\xDCE9"},
        PathBytesCase{"ByteFF", "\xFF", L"\xDCFF"},
        PathBytesCase{"CutOffSequence", "a\xE2\x82", L"a\xDCE2\xDC82"},
        PathBytesCase{"Overlong", "\xC0\xAF", L"\xDCC0\xDCAF"},
        PathBytesCase{"LoneContinuationThenUtf8", "\x80\xC3\xA9", L"\xDC80\u00e9"},
        // UTF-8's form of U+DC80 itself is not valid UTF-8: three escaped bytes, so it never
        // meets the escape of the byte 0x80.
        PathBytesCase{"EncodedSurrogate", "\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},
        PathBytesCase{"PastU10FFFF", "\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte pair, and every pair behind a lead byte, names the same file again.
TEST(PathConversion, EveryByteSequenceRoundTrips) {
  for (unsigned lead : {0x00u, 0xC3u, 0xE2u, 0xF0u}) {
    for (unsigned pair = 0; pair < 0x10000; ++pair) {
      std::string bytes;
      if (lead != 0) bytes.push_back(static_cast<char>(lead));
      bytes.push_back(static_cast<char>(pair >> 8));
      bytes.push_back(static_cast<char>(pair & 0xFF));
      ASSERT_EQ(platform::PathBytes(platform::PathFromBytes(bytes)), bytes) << lead << " " << pair;
    }
  }
}

TEST(PathConversion, DisplayShowsStrayBytesInTheAnsiCodePage) {
  EXPECT_EQ(platform::DisplayPath(L"caf\xDCE9.mib"), L"caf\u00e9.mib");
  EXPECT_EQ(platform::DisplayPath(L"\xDC80\u00e9"), L"\u20AC\u00e9");
}

TEST_F(DataFolderTest, DataFolderNamedByBytesThatAreNotUtf8) {
  const std::string base = platform::PathBytes(AppPaths.dataDir) + "/";
  test::ExpectDataFolderWorks(platform::PathFromBytes(base + "caf\xE9"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(base + "caf\xE9/log.txt")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(base + "caf\xC3\xA9")));
}
#endif

}  // namespace
}  // namespace vx

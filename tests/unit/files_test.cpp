#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "data_folder_checks.h"
#include "files/file_encoding.h"
#include "files/text_files.h"
#include "mib/mib.h"
#include "mib_text_loads.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "platform_test_support.h"
#include "test_support.h"

namespace vx {
namespace {

using test::DataFolderTest;
using test::ReadBytes;
using test::WriteBytes;

struct WriteCase {
  const char* name;
  std::wstring text;
  std::string bytes;  // what an append stores
};

class StoredTextBytes : public DataFolderTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(StoredTextBytes, StoresExactBytes) {
  const std::wstring path = AppPaths.dataDir + L"/out.txt";
  test::AppendStoredText(path, GetParam().text);
  EXPECT_EQ(ReadBytes(Path(path)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    WriteRules, StoredTextBytes,
    ::testing::Values(WriteCase{"NoLineEndAddsNone", L"abc", "abc"},
                      WriteCase{"CrLfBecomesCrCrLf", L"abc\r\n", "abc\r\r\n"},
                      WriteCase{"BareLfBecomesCrLf", L"a\nb\n", "a\r\nb\r\n"},
                      WriteCase{"EmptyWritesNothing", L"", ""},
                      WriteCase{"Latin1OneByte", L"caf\u00e9", std::string("caf\xE9", 4)},
                      WriteCase{"ControlAndNulBytesKept", std::wstring(L"a\0\x1A\x7F\xFF", 5),
                                std::string("a\0\x1A\x7F\xFF", 5)},
                      WriteCase{"AboveFFBecomesQuestionMark", L"x\u20ACy", "x?y"},
                      WriteCase{"CharacterOutsideBmpIsOneMark", L"a\U0001F600b\r\n", "a?b\r\r\n"},
                      WriteCase{"WideCharAtLineEndKeepsLineEnd", L"ok\u4E2D\r\n", "ok?\r\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The write rule one character at a time, as the program first applied it: what the block-wise
// copy must give for every text.
std::string ByteByByte(std::wstring_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<uint32_t>(text[i]);
    if (unit == '\n') {
      bytes += "\r\n";
    } else if (unit <= 0xFF) {
      bytes += static_cast<char>(unit);
    } else {
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
          static_cast<uint32_t>(text[i + 1]) >= 0xDC00 &&
          static_cast<uint32_t>(text[i + 1]) <= 0xDFFF)
        ++i;
      bytes += '?';
    }
  }
  return bytes;
}

// Every character the rule treats apart, alone or paired, at every place of texts around the
// 16-character blocks, between plain characters of the whole byte range.
TEST(AppendFileBytes, GivesTheBytesOfTheRuleAtEveryPlace) {
  const std::vector<std::wstring> specials = {
      L"\n",
      L"\r\n",
      std::wstring(1, L'\0'),
      L"\x1A",
      L"\x7F",
      L"\u0080",
      L"\u00FF",
      L"\u0100",
      L"\u20AC",
      L"\uFFFD",
      std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)},
      L"\U0001F600",
      std::wstring(1, static_cast<wchar_t>(0xD800)),
      std::wstring(1, static_cast<wchar_t>(0xDC00)),
      L"\n\n",
      L"\u0100\n"};
  std::wstring plain;
  for (int i = 0; i < 50; ++i) plain.push_back(static_cast<wchar_t>(0x20 + (i * 37) % 0xE0));
  for (const std::wstring& special : specials) {
    for (const size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 48}) {
      for (size_t at = 0; at <= length; ++at) {
        const std::wstring text = plain.substr(0, at) + special + plain.substr(0, length - at);
        std::string bytes = "kept";
        AppendFileBytes(text, bytes);
        ASSERT_EQ(bytes, "kept" + ByteByByte(text)) << "at " << at << " of " << length;
      }
    }
  }
  // A text of plain characters only, of each length up to three blocks.
  for (size_t length = 0; length <= plain.size(); ++length) {
    const std::wstring text = plain.substr(0, length);
    EXPECT_EQ(EncodeFileText(text), ByteByByte(text)) << length;
  }
}

// Pieces composed in place give the bytes of the same pieces appended one by one, whether the
// buffer was sized for them or far too small, and leave what the buffer held before.
TEST(StoredBytes, GivesThePiecesBytesWhateverTheSizeExpected) {
  const std::wstring longText(300, L'\u00e9');
  for (const size_t expected : {size_t{0}, size_t{1}, size_t{2000}}) {
    std::string composed = "kept";
    std::string appended = "kept";
    {
      StoredBytes bytes(composed, expected);
      for (int round = 0; round < 3; ++round) {
        bytes.Ascii("---> [");
        bytes.Decimal(18446744073709551615u);
        bytes.Text(L"a\nb\u0100");
        bytes.Text(longText);
        bytes.Ascii("\r\r\n");
        appended += "---> [18446744073709551615" + ByteByByte(L"a\nb\u0100") +
                    ByteByByte(longText) + "\r\r\n";
      }
    }
    EXPECT_EQ(composed, appended) << expected;
  }
}

TEST_F(DataFolderTest, EmptyAppendStillCreatesTheFile) {
  const std::wstring path = AppPaths.dataDir + L"/new.txt";
  test::AppendStoredText(path, L"");
  EXPECT_TRUE(std::filesystem::exists(Path(path)));
  EXPECT_EQ(ReadBytes(Path(path)), "");
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::wstring text;
};

class TextReadRules : public DataFolderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextReadRules, ReadsExactText) {
  const std::wstring path = AppPaths.dataDir + L"/in.txt";
  WriteBytes(Path(path), GetParam().bytes);
  EXPECT_EQ(ReadTextFile(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    ReadRules, TextReadRules,
    ::testing::Values(ReadCase{"StoredLineReadsBackAsCrLf", "abc\r\r\n", L"abc\r\n"},
                      ReadCase{"CrLfBecomesLf", "a\r\nb", L"a\nb"},
                      ReadCase{"LoneCrStays", "a\rb\r", L"a\rb\r"},
                      ReadCase{"StopsAtCtrlZ",
                               "ab\x1A"
                               "cd",
                               L"ab"},
                      ReadCase{"ByteIsItsCodeUnit", "\xE9\xFF", L"\u00e9\u00ff"},
                      ReadCase{"Utf8IsNotDecoded", "\xC3\xA9", L"\u00c3\u00a9"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TailCase {
  const char* name;
  std::string bytes;
  std::wstring text;
};

class TailDecoding : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailDecoding, DecodesAsUtf8OrAnsi) {
  EXPECT_EQ(DecodeTailBytes(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    TailRules, TailDecoding,
    ::testing::Values(TailCase{"ValidUtf8", "caf\xC3\xA9\r\r\n", L"caf\u00e9\r\r\n"},
                      TailCase{"LoneLatin1ByteIsAnsi", "\xE9", L"\u00e9"},
                      TailCase{"Cp1252EuroByte", "\x80", L"\u20AC"},
                      TailCase{"OverlongUtf8IsAnsi", "\xC0\xAF", L"\u00c0\u00af"},
                      TailCase{"CutOffUtf8IsAnsi", "a\xE2\x82", L"a\u00e2\u201a"},
                      TailCase{"NoLineEndTranslation", "a\r\r\n", L"a\r\r\n"},
                      TailCase{"Empty", "", L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderTest, ReadFileTailFollowsOffsets) {
  const std::wstring path = AppPaths.dataDir + L"/tail.txt";
  WriteBytes(Path(path), "0123456789");
  EXPECT_EQ(ReadFileTail(path, 4), L"456789");
  EXPECT_EQ(ReadFileTail(path, 10), L"");
  EXPECT_EQ(ReadFileTail(path, 11), L"0123456789");  // cleared or replaced: from the start
  EXPECT_EQ(ReadFileTail(AppPaths.dataDir + L"/missing.txt", 0), L"");
}

TEST_F(DataFolderTest, ReadFileSliceReadsNoFurtherThanAsked) {
  const std::wstring path = AppPaths.dataDir + L"/slice.txt";
  WriteBytes(Path(path), std::string("01234\r\r\n\xE9\x00", 10));
  std::string bytes = "left over";
  struct Slice {
    uint64_t offset, length;
    std::string bytes;
  };
  for (const Slice& slice : {Slice{2, 3, "234"}, Slice{5, 100, std::string("\r\r\n\xE9\x00", 5)},
                             Slice{0, 0, ""}, Slice{10, 5, ""}, Slice{11, 5, ""}}) {
    EXPECT_TRUE(ReadFileSlice(path, slice.offset, slice.length, bytes));
    EXPECT_EQ(bytes, slice.bytes) << slice.offset << "+" << slice.length;
  }
  EXPECT_FALSE(ReadFileSlice(AppPaths.dataDir + L"/missing.txt", 0, 5, bytes));
}

TEST_F(DataFolderTest, AFileKeepsItsIdentityUntilAnotherTakesItsPlace) {
  const std::wstring path = AppPaths.dataDir + L"/journal.txt";
  EXPECT_FALSE(platform::FileStatusOf(path));
  WriteBytes(Path(path), "first");
  const auto first = platform::FileStatusOf(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 5u);
  // Grown, emptied, rewritten in place: the same file.
  ASSERT_TRUE(platform::AppendToFile(path, "+more"));
  ClearFile(path);
  WriteBytes(Path(path), "rewritten");
  const auto same = platform::FileStatusOf(path);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->size, 9u);
  EXPECT_EQ(same->identity, first->identity);
  // Renamed away, another one put in its place: another file, the renamed one keeps its own.
  const std::wstring renamed = AppPaths.dataDir + L"/journal.old";
  std::filesystem::rename(Path(path), Path(renamed));
  WriteBytes(Path(path), "the new one");
  const auto other = platform::FileStatusOf(path);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->size, 11u);
  EXPECT_NE(other->identity, first->identity);
  ASSERT_TRUE(platform::FileStatusOf(renamed));
  EXPECT_EQ(platform::FileStatusOf(renamed)->identity, first->identity);
}

TEST_F(DataFolderTest, MissingFileReadsEmptyAndIsNotCreated) {
  const std::wstring path = AppPaths.dataDir + L"/missing.txt";
  EXPECT_EQ(ReadTextFile(path), L"");
  EXPECT_FALSE(std::filesystem::exists(Path(path)));
}

TEST_F(DataFolderTest, ClearFileEmptiesOrCreates) {
  const std::wstring path = AppPaths.dataDir + L"/clear.txt";
  ClearFile(path);
  EXPECT_TRUE(std::filesystem::exists(Path(path)));
  WriteBytes(Path(path), "content");
  ClearFile(path);
  EXPECT_EQ(ReadBytes(Path(path)), "");
}

TEST_F(DataFolderTest, UnopenableFileIsSilent) {
  const std::wstring path = AppPaths.dataDir + L"/no/such/folder/x.txt";
  test::AppendStoredText(path, L"lost");
  ClearFile(path);
  EXPECT_EQ(ReadTextFile(path), L"");
  EXPECT_FALSE(ReplaceTextFile(path, L"x"));
}

TEST_F(DataFolderTest, LogEventWritesTimestampedLine) {
  LogEvent(L"Server started.");
  const std::string bytes = ReadBytes(Path(AppPaths.logPath));
  const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}  Server started\.\r\r\n)");
  EXPECT_TRUE(std::regex_match(bytes, line)) << bytes;
  EXPECT_EQ(FormatTimestamp().size(), 23u);
}

TEST_F(DataFolderTest, StartupCreatesFilesAndKeepsExistingBytes) {
  EXPECT_TRUE(std::filesystem::is_directory(Path(AppPaths.mibDir)));
  EXPECT_EQ(ReadBytes(Path(AppPaths.journalPath)), "");
  EXPECT_EQ(ReadBytes(Path(AppPaths.logPath)), "");
  const std::string kept("old entry\r\r\n\x00\xFF", 13);
  WriteBytes(Path(AppPaths.journalPath), kept);
  WriteBytes(Path(AppPaths.logPath), kept);
  InitAppPathsAt(AppPaths.dataDir);
  EXPECT_EQ(ReadBytes(Path(AppPaths.journalPath)), kept);
  EXPECT_EQ(ReadBytes(Path(AppPaths.logPath)), kept);
}

TEST_F(DataFolderTest, ExistingDataFolderGetsOnlyItsMibFolder) {
  std::filesystem::remove_all(Path(AppPaths.mibDir));
  InitAppPathsAt(AppPaths.dataDir);
  EXPECT_TRUE(std::filesystem::is_directory(Path(AppPaths.mibDir)));
}

// Several writers at once: every multi-line entry lands whole and none is lost.
TEST_F(DataFolderTest, ConcurrentAppendsStayWhole) {
  const std::wstring path = AppPaths.journalPath;
  constexpr int kThreads = 8;
  constexpr int kEntries = 300;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t, &path] {
      for (int i = 0; i < kEntries; ++i) {
        const std::wstring tag = std::to_wstring(t) + L":" + std::to_wstring(i);
        test::AppendStoredText(
            path, L"begin " + tag + L"\r\n  line " + tag + L"\r\nend " + tag + L"\r\n\r\n");
      }
    });
  }
  for (auto& writer : writers) writer.join();

  const std::wstring text = ReadTextFile(path);
  std::vector<int> next(kThreads, 0);
  size_t pos = 0;
  int entries = 0;
  while (pos < text.size()) {
    const size_t end = text.find(L"\r\n\r\n", pos);
    ASSERT_NE(end, std::wstring::npos);
    const std::wstring entry = text.substr(pos, end - pos);
    const size_t colon = entry.find(L':');
    const int t = std::stoi(entry.substr(6, colon - 6));
    const std::wstring tag = entry.substr(6, entry.find(L"\r\n") - 6);
    ASSERT_EQ(entry, L"begin " + tag + L"\r\n  line " + tag + L"\r\nend " + tag);
    ASSERT_EQ(std::stoi(entry.substr(colon + 1)), next[t]++);  // each writer's order kept
    ++entries;
    pos = end + 4;
  }
  EXPECT_EQ(entries, kThreads * kEntries);
}

// The failure notices of the current test, as a program with a console would show them.
std::vector<std::wstring> notices;
void RecordNotice(std::wstring_view message) { notices.emplace_back(message); }

// Counts the event-log lines that carry the message.
size_t LoggedCount(const std::filesystem::path& log, const std::string& message) {
  const std::string bytes = ReadBytes(log);
  size_t count = 0;
  for (size_t at = bytes.find("  " + message + "\r\r\n"); at != std::string::npos;
       at = bytes.find("  " + message + "\r\r\n", at + 1)) {
    ++count;
  }
  return count;
}

class FailureRuns : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    notices.clear();
    SetFailureNotice(RecordNotice);
    // A success first: a run left over from an earlier test ends here.
    test::StoreJournalEntry(L"");
    LogEvent(L"start");
  }
  void TearDown() override {
    SetFailureNotice(nullptr);
    DataFolderTest::TearDown();
  }
  // Puts a folder in the file's place, or takes it away again.
  void Block(const std::wstring& path) const {
    std::filesystem::remove(Path(path));
    std::filesystem::create_directory(Path(path));
  }
  void Unblock(const std::wstring& path) const { std::filesystem::remove(Path(path)); }
};

std::wstring Wide(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

const char kJournalFailed[] = "Journal write failed: SNMP.txt could not be written.";

TEST_F(FailureRuns, JournalFailuresAreReportedOncePerRun) {
  test::StoreJournalEntry(L"first\r\n\r\n");
  Block(AppPaths.journalPath);
  for (int i = 0; i < 3; ++i) test::StoreJournalEntry(L"lost\r\n\r\n");
  EXPECT_EQ(LoggedCount(Path(AppPaths.logPath), kJournalFailed), 1u);
  Unblock(AppPaths.journalPath);
  test::StoreJournalEntry(L"after\r\n\r\n");  // the run ends
  EXPECT_EQ(ReadBytes(Path(AppPaths.journalPath)), "after\r\r\n\r\r\n");
  test::StoreJournalEntry(L"after that\r\n\r\n");  // no run to end
  Block(AppPaths.journalPath);
  test::StoreJournalEntry(L"lost again\r\n\r\n");
  test::StoreJournalEntry(L"lost again\r\n\r\n");
  EXPECT_EQ(LoggedCount(Path(AppPaths.logPath), kJournalFailed), 2u);
  Unblock(AppPaths.journalPath);
  test::StoreJournalEntry(L"");
  const std::wstring journalFailed(std::begin(kJournalFailed), std::end(kJournalFailed) - 1);
  const std::string resumed3 = "Journal writing resumed; 3 entries could not be written.";
  const std::string resumed2 = "Journal writing resumed; 2 entries could not be written.";
  EXPECT_EQ(notices, (std::vector<std::wstring>{journalFailed, Wide(resumed3), journalFailed,
                                                Wide(resumed2)}));
  // Each in the event log once, after the run it ends.
  const std::string log = ReadBytes(Path(AppPaths.logPath));
  EXPECT_LT(log.find(kJournalFailed), log.find(resumed3));
  EXPECT_EQ(LoggedCount(Path(AppPaths.logPath), resumed3), 1u);
  EXPECT_EQ(LoggedCount(Path(AppPaths.logPath), resumed2), 1u);
}

TEST_F(FailureRuns, EventLogFailuresReachOnlyTheNotice) {
  const std::wstring logFailed = L"Event log write failed: log.txt could not be written.";
  Block(AppPaths.logPath);
  LogEvent(L"lost");
  LogEvent(L"lost too");
  Unblock(AppPaths.logPath);
  LogEvent(L"kept");
  Block(AppPaths.logPath);
  LogEvent(L"lost");
  EXPECT_EQ(notices, (std::vector<std::wstring>{logFailed, logFailed}));
  Unblock(AppPaths.logPath);
}

// What keeps a data folder from holding the files, found before anything is written to it.
TEST_F(DataFolderTest, DataFolderFaults) {
  const std::wstring sep(1, platform::kPathSeparator);
  const std::wstring fresh = AppPaths.dataDir + sep + L"fresh";
  EXPECT_EQ(PrepareDataFolder(fresh), DataFolderFault::none);
  EXPECT_TRUE(platform::CanWriteInFolder(fresh));
  const std::wstring file = AppPaths.dataDir + sep + L"file";
  WriteBytes(Path(file), "x");
  EXPECT_EQ(PrepareDataFolder(file), DataFolderFault::notAFolder);
  EXPECT_FALSE(platform::CanWriteInFolder(file));
  EXPECT_EQ(PrepareDataFolder(file + sep + L"below"), DataFolderFault::cannotCreate);

  const AppPathSet paths = PathsForDataDir(fresh);
  std::filesystem::create_directory(Path(paths.journalPath));
  EXPECT_EQ(InitAppPathsAt(fresh), DataFolderFault::journal);
  EXPECT_TRUE(std::filesystem::is_regular_file(Path(paths.logPath)));  // made all the same
  std::filesystem::remove(Path(paths.journalPath));
  std::filesystem::remove(Path(paths.logPath));
  std::filesystem::create_directory(Path(paths.logPath));
  EXPECT_EQ(InitAppPathsAt(fresh), DataFolderFault::eventLog);
  std::filesystem::remove(Path(paths.logPath));
  EXPECT_EQ(InitAppPathsAt(fresh), DataFolderFault::none);
}

TEST_F(DataFolderTest, NonAsciiDataFolder) {
  const std::wstring base = AppPaths.dataDir + platform::kPathSeparator;
  const std::wstring name = L"jos\u00e9-\u30c7\u30fc\u30bf-\U0001F600";
  test::ExpectDataFolderWorks(base + name);
  EXPECT_TRUE(
      std::filesystem::is_regular_file(Path(base + name + platform::kPathSeparator + L"log.txt")));
  if constexpr (!test::kOnWindows) {
    // Stored under its UTF-8 bytes, the name other programs see.
    EXPECT_TRUE(std::filesystem::is_directory(
        std::filesystem::path(Path(base).string() + "jos\xC3\xA9-\xE3\x83\x87\xE3\x83\xBC"
                                                    "\xE3\x82\xBF-\xF0\x9F\x98\x80")));
  }
}

// An append that does not fit leaves no part of itself; the next one starts where the last
// whole one ended. A file-size limit stands in for a full disk: the write is cut short there.
TEST_F(DataFolderTest, ShortAppendIsCutBack) {
  if (!test::kCanLimitFileSize) GTEST_SKIP() << "no file-size limit on this system";
  const std::wstring path = AppPaths.journalPath;
  ASSERT_TRUE(test::AppendStoredText(path, L"whole\r\n"));
  bool written = true;
  {
    const test::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.InForce());
    written = test::AppendStoredText(path, std::wstring(200, L'x'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadBytes(Path(path)), "whole\r\r\n");
  EXPECT_TRUE(test::AppendStoredText(path, L"next\r\n"));
  EXPECT_EQ(ReadBytes(Path(path)), "whole\r\r\nnext\r\r\n");
}

}  // namespace
}  // namespace vx

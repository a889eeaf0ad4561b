#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_view.h"
#include "files/text_files.h"
#include "test_support.h"

namespace vx {
namespace {

using test::DataFolderTest;

constexpr FileViewTexts kTexts{L"(earlier)", "f.txt"};
const std::wstring kNoticeLine = L"(earlier)\r\n";

// What a window's edit control does with an edit: the text it then holds.
void Apply(const FileViewEdit& edit, std::wstring& control) {
  if (edit.replace) {
    control = edit.text;
    return;
  }
  ASSERT_LE(edit.removeFrom, edit.removeTo);
  ASSERT_LE(edit.removeTo, control.size());
  control.replace(edit.removeFrom, edit.removeTo - edit.removeFrom, edit.insert);
  control += edit.text;
}

// What happens to the file before a step of the view: kReplace writes it anew in place, kSwap
// puts another file in its place (written beside it, then renamed over it).
enum class Change { kNone, kAppend, kReplace, kSwap, kRemove };

struct Step {
  Change change;
  std::string bytes;
  std::wstring shown;  // the control's text after the step
};

struct ViewCase {
  const char* name;
  std::vector<Step> steps;  // the first one opens the view
};

class FileViewSteps : public DataFolderTest, public ::testing::WithParamInterface<ViewCase> {};

constexpr uint64_t kSmallCap = 16;

TEST_P(FileViewSteps, ShowsTheFilesLastBytesFromALineStart) {
  const std::wstring path = AppPaths.dataDir + L"/viewed.txt";
  FileView view;
  view.cap = kSmallCap;
  std::string buffer;
  std::wstring control;
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    switch (step.change) {
      case Change::kNone:
        break;
      case Change::kAppend:
        test::WriteBytes(Path(path), test::ReadBytes(Path(path)) + step.bytes);
        break;
      case Change::kReplace:
        test::WriteBytes(Path(path), step.bytes);
        break;
      case Change::kSwap:
        test::WriteBytes(Path(path + L".new"), step.bytes);
        std::filesystem::rename(Path(path + L".new"), Path(path));
        break;
      case Change::kRemove:
        std::filesystem::remove(Path(path));
        break;
    }
    Apply(FollowFileView(view, path, kTexts, buffer), control);
    EXPECT_EQ(control, step.shown) << "after step " << i;
    // One bounded read per step: the growth, or the last cap bytes and the one before them.
    EXPECT_LE(buffer.size(), kSmallCap + 1) << "after step " << i;
    EXPECT_LE(view.shown.size(), kSmallCap) << "after step " << i;
  }
}

const std::wstring N = kNoticeLine;

INSTANTIATE_TEST_SUITE_P(
    Cases, FileViewSteps,
    ::testing::Values(
        ViewCase{"GrowthSmallerThanTheSlice",
                 {{Change::kAppend, "ab\n", L"ab\n"},
                  {Change::kNone, "", L"ab\n"},
                  {Change::kAppend, "cd\r\r\n", L"ab\ncd\r\r\n"}}},
        ViewCase{"GrowthEqualToTheSliceOnAnEmptyView",
                 {{Change::kReplace, "", L""},
                  {Change::kAppend, "0123456\n89abcde\n", L"0123456\n89abcde\n"}}},
        ViewCase{"GrowthEqualToTheSliceAfterWholeLines",
                 {{Change::kAppend, "ab\n", L"ab\n"},
                  {Change::kAppend, "0123456\n89abcde\n", N + L"0123456\n89abcde\n"}}},
        ViewCase{"GrowthEqualToTheSliceAfterAnUnfinishedLine",
                 {{Change::kAppend, "ab", L"ab"},
                  {Change::kAppend, "c\n23456\n89abcde\n", N + L"23456\n89abcde\n"}}},
        ViewCase{"GrowthLargerThanTheSliceSkipsToALineStart",
                 {{Change::kAppend, "ab\n", L"ab\n"},
                  {Change::kAppend, "xy\n0123\n5678\nabcd\n", N + L"0123\n5678\nabcd\n"}}},
        ViewCase{"OpenedOnALargerFileWhoseSliceStartsALine",
                 {{Change::kAppend, "first\n0123456\n89abcde\n", N + L"0123456\n89abcde\n"}}},
        ViewCase{"OpenedOnALargerFileInTheMiddleOfALine",
                 {{Change::kAppend, "first line\n0123456789abcdef\nab\n", N + L"ab\n"},
                  {Change::kAppend, "cd\n", N + L"ab\ncd\n"}}},
        ViewCase{"TextPassingTheCapLosesItsOldestLinesFirst",
                 {{Change::kAppend, "aaaa\nbbbb\n", L"aaaa\nbbbb\n"},
                  {Change::kAppend, "cccc\ndddd\n", N + L"bbbb\ncccc\ndddd\n"},
                  {Change::kAppend, "ee\n", N + L"cccc\ndddd\nee\n"},
                  {Change::kAppend, "f", N + L"cccc\ndddd\nee\nf"},
                  {Change::kAppend, "ff\n", N + L"dddd\nee\nfff\n"}}},
        // Its end too, when it ends later: the text starts at a line start.
        ViewCase{"ALineLongerThanTheCapIsNotShown",
                 {{Change::kAppend, std::string(20, 'x'), N},
                  {Change::kAppend, "x\nyz\n", N + L"yz\n"},
                  {Change::kAppend, std::string(17, 'w') + "\n", N}}},
        ViewCase{"AShortenedFileEmptiesTheViewAndShowsOnlyWhatFollows",
                 {{Change::kAppend, "ab\ncd\n", L"ab\ncd\n"},
                  {Change::kReplace, "x\n", L""},
                  {Change::kAppend, "y\n", L"y\n"}}},
        ViewCase{"ARemovedFileEmptiesTheViewAndANewOneShowsFromItsStart",
                 {{Change::kAppend, "ab\n", L"ab\n"},
                  {Change::kRemove, "", L""},
                  {Change::kAppend, "c\n", L"c\n"}}},
        ViewCase{"TheNoticeGoesWithAShortenedFile",
                 {{Change::kAppend, "first line\n0123456789abcdef\nab\n", N + L"ab\n"},
                  {Change::kReplace, "", L""},
                  {Change::kAppend, "cd\n", L"cd\n"}}},
        // Another file in the journal's place, longer or shorter: shown from its start.
        ViewCase{"AReplacedLongerFileIsShownFromItsStart",
                 {{Change::kAppend, "ab\n", L"ab\n"},
                  {Change::kSwap, "0123\n4567\n", L"0123\n4567\n"},
                  {Change::kAppend, "89\n", L"0123\n4567\n89\n"}}},
        ViewCase{"AReplacedShorterFileIsShownFromItsStart",
                 {{Change::kAppend, "abcdef\n", L"abcdef\n"},
                  {Change::kSwap, "xy\n", L"xy\n"},
                  {Change::kSwap, "", L""},
                  {Change::kAppend, "z\n", L"z\n"}}},
        ViewCase{"AReplacedFileOfTheSameSizeIsShownFromItsStart",
                 {{Change::kAppend, "ab\n", L"ab\n"}, {Change::kSwap, "cd\n", L"cd\n"}}},
        ViewCase{"AReplacedFileLongerThanTheCapShowsItsLastPart",
                 {{Change::kAppend, "first line\n0123456789abcdef\nab\n", N + L"ab\n"},
                  {Change::kSwap, "cd\n", L"cd\n"},
                  {Change::kSwap, "ab\n0123456\n89abcde\n", N + L"0123456\n89abcde\n"}}},
        ViewCase{"EachByteIsOneCharacter",
                 {{Change::kAppend, std::string("caf\xE9\x80\0\x1A\r\r\n", 10),
                   std::wstring(L"caf\xE9\x80?\x1A\r\r\n")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of the given size, always the same one.
platform::FileStatus Sized(uint64_t size) { return {size, {1, 2}}; }

// Lines longer than the limit, in bytes that arrive step by step: each step's text appended.
struct CutCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> shown;  // what each step appends
};

std::string Cut(uint64_t leftOut) { return CutLineMarker(leftOut, "f.txt"); }

TEST(FileViewLines, ALineLongerThanTheLimitShowsItsStartAndWhatWasLeftOut) {
  EXPECT_EQ(Cut(12), " [... 12 characters left out; the whole line is in f.txt]");
  const CutCase cases[] = {
      {"cut, its line end kept", {"abcdefgh\r\r\nxy\n"}, {"abcd" + Cut(4) + "\r\r\nxy\n"}},
      {"as long as the limit", {"abcd\r\r\nabcd\n"}, {"abcd\r\r\nabcd\n"}},
      {"one character more", {"abcde\n"}, {"abcd" + Cut(1) + "\n"}},
      {"a CR inside counts", {"abcd\r\rxy\r\n"}, {"abcd" + Cut(4) + "\r\n"}},
      {"over several steps",
       {"abc", "defg", "h\r", "\r\nij\n"},
       {"abc", "d", "", Cut(4) + "\r\r\nij\n"}},
      {"CRs that turn out to be text", {"abcd\r", "\rz\n"}, {"abcd", Cut(3) + "\n"}},
      {"an unfinished line stays cut", {"abcdefgh", "ijkl"}, {"abcd", ""}},
  };
  for (const CutCase& test : cases) {
    FileView view;
    view.lineLimit = 4;
    uint64_t size = 0;
    for (size_t i = 0; i < test.steps.size(); ++i) {
      size += test.steps[i].size();
      const FileViewRead read = PlanFileViewRead(view, Sized(size));
      const FileViewEdit edit = TakeFileViewBytes(view, read, test.steps[i], kTexts);
      EXPECT_FALSE(edit.replace) << test.name;
      EXPECT_EQ(edit.text, std::wstring(test.shown[i].begin(), test.shown[i].end()))
          << test.name << ", step " << i;
    }
  }
}

TEST(FileViewLines, TheCapCountsTheShownText) {
  // Two cut lines hold more than the cap, though their bytes and those before fit: the oldest
  // lines go, as for any text past the cap.
  FileView view;
  view.cap = 100;
  view.lineLimit = 4;
  EXPECT_EQ(TakeFileViewBytes(view, PlanFileViewRead(view, Sized(3)), "ab\n", kTexts).text,
            L"ab\n");
  const std::string more = std::string(30, 'y') + "\n" + std::string(30, 'z') + "\n";
  const FileViewRead read = PlanFileViewRead(view, Sized(3 + more.size()));
  ASSERT_EQ(read.action, FileViewAction::kGrowth);
  const FileViewEdit grown = TakeFileViewBytes(view, read, more, kTexts);
  const std::string last = "zzzz" + Cut(26) + "\n";
  EXPECT_TRUE(grown.replace);
  EXPECT_EQ(grown.text, N + std::wstring(last.begin(), last.end()));
  EXPECT_EQ(view.shown, last);
}

TEST(FileViewPieces, EndAfterTheLastLineEndThatFits) {
  struct Piece {
    std::wstring_view text;
    size_t start, limit, end;
  };
  for (const Piece& piece :
       {Piece{L"ab\ncd\nef", 0, 7, 6}, Piece{L"ab\ncd\nef", 0, 6, 6}, Piece{L"ab\ncd\nef", 0, 5, 3},
        Piece{L"ab\ncd\nef", 3, 4, 6}, Piece{L"abcdef\n", 0, 4, 4}, Piece{L"ab\ncdefgh", 3, 4, 7},
        Piece{L"ab\ncd", 3, 4, 5}, Piece{L"", 0, 4, 0}}) {
    EXPECT_EQ(ViewPieceEnd(piece.text, piece.start, piece.limit), piece.end)
        << std::string(piece.text.begin(), piece.text.end()) << " from " << piece.start;
  }
}

TEST(FileViewReads, AFailedReadCountsItsBytesAsTakenAndShowsNothing) {
  FileView view;
  const FileViewRead growth = PlanFileViewRead(view, Sized(10));
  EXPECT_EQ(growth.action, FileViewAction::kGrowth);
  const FileViewEdit failed = TakeFileViewBytes(view, growth, std::nullopt, kTexts);
  EXPECT_FALSE(failed.replace);
  EXPECT_EQ(failed.text, L"");
  EXPECT_EQ(failed.removeTo, 0u);
  EXPECT_EQ(PlanFileViewRead(view, Sized(10)).action, FileViewAction::kNothing);
  const FileViewRead next = PlanFileViewRead(view, Sized(13));
  EXPECT_EQ(TakeFileViewBytes(view, next, "ab\n", kTexts).text, L"ab\n");
}

TEST(FileViewReads, AReadCutShortByAShrinkingFileEmptiesTheViewAtTheNextStep) {
  FileView view;
  const FileViewRead growth = PlanFileViewRead(view, Sized(10));
  EXPECT_EQ(TakeFileViewBytes(view, growth, "abc\n", kTexts).text, L"abc\n");
  // The file held 4 bytes when it was read: 6 is past its end now.
  EXPECT_EQ(PlanFileViewRead(view, Sized(6)).action, FileViewAction::kGrowth);
  EXPECT_EQ(PlanFileViewRead(view, Sized(3)).action, FileViewAction::kEmpty);
}

TEST_F(DataFolderTest, AFileLargerThanTheViewShowsItsLastSixteenMebibytesFromALineStart) {
  const std::wstring path = AppPaths.dataDir + L"/large.txt";
  // 18 MiB of numbered lines of 32 bytes, the last one unfinished.
  std::string file;
  for (int line = 0; file.size() < (uint64_t{18} << 20); ++line) {
    std::string text = "line " + std::to_string(line);
    text.resize(29, '.');
    file += text + "\r\r\n";
  }
  file += "unfinished";
  test::WriteBytes(Path(path), file);
  FileView view;
  std::string buffer;
  const FileViewEdit opened = FollowFileView(view, path, kTexts, buffer);
  ASSERT_TRUE(opened.replace);
  ASSERT_EQ(opened.text.substr(0, N.size()), N);
  const size_t start = file.size() - (opened.text.size() - N.size());
  EXPECT_LE(file.size() - start, kFileViewCap);
  EXPECT_GT(file.size() - start, kFileViewCap - 32);
  EXPECT_EQ(file[start - 1], '\n');
  EXPECT_EQ(std::string(opened.text.begin() + N.size(), opened.text.end()), file.substr(start));

  // Growth that crosses the cap: whole lines go from the top, the end is the file's end.
  std::wstring control = opened.text;
  const std::string more = " line\r\r\n" + std::string(100, 'z') + "\r\r\n";
  test::WriteBytes(Path(path), file + more);
  Apply(FollowFileView(view, path, kTexts, buffer), control);
  EXPECT_EQ(buffer, more);
  const std::string whole = file + more;
  const size_t next = whole.size() - (control.size() - N.size());
  EXPECT_EQ(whole[next - 1], '\n');
  EXPECT_LE(whole.size() - next, kFileViewCap);
  EXPECT_EQ(control.substr(0, N.size()), N);
  EXPECT_EQ(std::string(control.begin() + N.size(), control.end()), whole.substr(next));
}

}  // namespace
}  // namespace vx

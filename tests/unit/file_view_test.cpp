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

constexpr std::wstring_view kNotice = L"(earlier)";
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

// What happens to the file before a step of the view.
enum class Change { kNone, kAppend, kReplace, kRemove };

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
      case Change::kRemove:
        std::filesystem::remove(Path(path));
        break;
    }
    Apply(FollowFileView(view, path, kNotice, buffer), control);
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
        ViewCase{"ALineLongerThanTheCapIsNotShown",
                 {{Change::kAppend, std::string(20, 'x'), N},
                  {Change::kAppend, "x\nyz\n", N + L"x\nyz\n"},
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
        ViewCase{"EachByteIsOneCharacter",
                 {{Change::kAppend, std::string("caf\xE9\x80\0\x1A\r\r\n", 10),
                   std::wstring(L"caf\xE9\x80?\x1A\r\r\n")}}}),
    [](const auto& info) { return std::string(info.param.name); });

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
  const FileViewRead growth = PlanFileViewRead(view, 10);
  EXPECT_EQ(growth.action, FileViewAction::kGrowth);
  const FileViewEdit failed = TakeFileViewBytes(view, growth, std::nullopt, kNotice);
  EXPECT_FALSE(failed.replace);
  EXPECT_EQ(failed.text, L"");
  EXPECT_EQ(failed.removeTo, 0u);
  EXPECT_EQ(PlanFileViewRead(view, 10).action, FileViewAction::kNothing);
  const FileViewRead next = PlanFileViewRead(view, 13);
  EXPECT_EQ(TakeFileViewBytes(view, next, "ab\n", kNotice).text, L"ab\n");
}

TEST(FileViewReads, AReadCutShortByAShrinkingFileEmptiesTheViewAtTheNextStep) {
  FileView view;
  const FileViewRead growth = PlanFileViewRead(view, 10);
  EXPECT_EQ(TakeFileViewBytes(view, growth, "abc\n", kNotice).text, L"abc\n");
  // The file held 4 bytes when it was read: 6 is past its end now.
  EXPECT_EQ(PlanFileViewRead(view, 6).action, FileViewAction::kGrowth);
  EXPECT_EQ(PlanFileViewRead(view, 3).action, FileViewAction::kEmpty);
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
  const FileViewEdit opened = FollowFileView(view, path, kNotice, buffer);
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
  Apply(FollowFileView(view, path, kNotice, buffer), control);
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

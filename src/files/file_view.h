// A live view of a growing file (the Monitor and Log windows): what to read at each step and how
// the shown text changes, decided here from bytes alone so that it runs and is tested in every
// build. The view holds at most the file's last `cap` bytes, one character each, and always
// starts at a line start; when earlier bytes are left out, a notice line comes first. A line
// longer than `lineLimit` characters shows its start and a marker that tells what was left out,
// so that no line costs a window more than that whatever the file holds. A file replaced by
// another one (renamed away, a new one in its place) is shown anew from its start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vx {

inline constexpr uint64_t kFileViewCap = uint64_t{16} << 20;
// Wine's edit control wraps a line in time that grows with the square of its length: a line of
// 4,096 characters kept the window from answering for 0.5 to 1 s, one of 1,024 for 30 ms.
inline constexpr uint64_t kFileViewLineLimit = 1024;

struct FileView {
  uint64_t cap = kFileViewCap;              // at least 1
  uint64_t lineLimit = kFileViewLineLimit;  // at least 1
  uint64_t readEnd = 0;     // the file's bytes before this are taken: shown or left out
  std::string shown;        // the text the view shows after the notice: the file's bytes, long
                            // lines cut
  size_t noticeLength = 0;  // characters of the notice line at the top; 0 while none
  // The file that readEnd counts in; nullopt until a step has seen one.
  std::optional<platform::FileIdentity> identity;
  // The file's last line as far as it is taken, while its line end is still to come:
  uint64_t lineLength = 0;  // its characters so far
  uint64_t lineCrs = 0;     // the CRs that end what is left out of it (its line end, not text)
  bool lineHidden = false;  // begun before what the view shows: nothing of it is shown
};

// The texts a view adds to the file's: the line put first once earlier bytes are left out
// (without its line end), and the file's name, which a cut line's marker gives.
struct FileViewTexts {
  std::wstring_view notice;
  std::string_view fileName;
};

// What one step reads: nothing (the size is as before), nothing but an emptied view (the file
// shrank or is gone), the growth (at most cap bytes), or the last cap bytes and the one before
// them (more than cap waiting, or a view opened on a larger file). fresh: the file is another
// one than before, read from its start and shown in place of the whole text.
enum class FileViewAction { kNothing, kEmpty, kGrowth, kSkip };
struct FileViewRead {
  FileViewAction action = FileViewAction::kNothing;
  uint64_t offset = 0;
  uint64_t length = 0;
  bool fresh = false;
  std::optional<platform::FileIdentity> identity;  // the file's at this step
};
// status is nullopt for a file that is not there (or cannot be looked at): size 0.
FileViewRead PlanFileViewRead(const FileView& view, std::optional<platform::FileStatus> status);

// The change to the shown text, in its characters (the notice included): either the whole text
// replaced, or [removeFrom, removeTo) replaced by insert and then text appended at the end. For a
// view that showed nothing before, text is its whole new text either way.
struct FileViewEdit {
  bool replace = false;
  size_t removeFrom = 0;
  size_t removeTo = 0;
  std::wstring insert;
  std::wstring text;
};

// Takes the bytes that the planned read returned (nullopt when the file could not be read: the
// bytes count as taken, nothing more is shown) and says how the text changes.
FileViewEdit TakeFileViewBytes(FileView& view, const FileViewRead& read,
                               std::optional<std::string_view> bytes, const FileViewTexts& texts);

// What stands in a cut line for the characters left out of it.
std::string CutLineMarker(uint64_t leftOut, std::string_view fileName);

// A view that shows nothing and takes the file from readEnd on (the view was cleared); the file
// it follows stays the same.
void ResetFileView(FileView& view, uint64_t readEnd);

// Where a piece of text that goes into a window in steps ends, from start: after the last LF
// within limit characters, or at the limit when there is none.
size_t ViewPieceEnd(std::wstring_view text, size_t start, size_t limit);

// One step on the file at path: its size, the planned read (one read under FileLock), the edit.
// buffer keeps the read's storage from step to step.
FileViewEdit FollowFileView(FileView& view, const std::wstring& path, const FileViewTexts& texts,
                            std::string& buffer);

}  // namespace vx

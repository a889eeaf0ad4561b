#include "files/file_view.h"

#include "files/text_files.h"
#include "platform/file_system.h"

namespace vx {
namespace {

// Each byte as the character of the same value, the inverse of the write rule, so that the
// view's characters and the file's bytes count alike. A NUL would end the text where a window
// takes it, so it shows as '?'.
std::wstring ViewText(std::string_view bytes) {
  std::wstring text(bytes.size(), L'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[i] = byte == 0 ? L'?' : static_cast<wchar_t>(byte);
  }
  return text;
}

std::wstring NoticeLine(std::wstring_view notice) {
  std::wstring line(notice);
  line += L"\r\n";
  return line;
}

// Where the shown bytes may start so that at most cap of them remain: the first line start at
// or after that point, or the end when no line starts there.
size_t LineStartKeepingCap(const std::string& shown, uint64_t cap) {
  const size_t earliest = static_cast<size_t>(shown.size() - cap);
  const size_t lineEnd = shown.find('\n', earliest - 1);
  return lineEnd == std::string::npos ? shown.size() : lineEnd + 1;
}

FileViewEdit TakeSkip(FileView& view, std::string_view bytes, std::wstring_view notice) {
  // The first byte precedes the last cap bytes: the slice starts at a line start when it is
  // LF, otherwise after the slice's first LF.
  const size_t lineEnd = bytes.find('\n');
  const size_t start = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
  view.shown.assign(bytes.substr(start));
  FileViewEdit edit;
  edit.replace = true;
  edit.text = NoticeLine(notice);
  view.noticeLength = edit.text.size();
  edit.text += ViewText(view.shown);
  return edit;
}

FileViewEdit TakeGrowth(FileView& view, std::string_view bytes, std::wstring_view notice) {
  const size_t before = view.shown.size();
  view.shown.append(bytes);
  FileViewEdit edit;
  if (view.shown.size() <= view.cap) {
    edit.text = ViewText(bytes);
    return edit;
  }
  // The oldest whole lines go first; the notice says so from now on.
  const size_t cut = LineStartKeepingCap(view.shown, view.cap);
  const size_t noticeBefore = view.noticeLength;
  const std::wstring line = NoticeLine(notice);
  view.noticeLength = line.size();
  if (cut >= before) {
    // Nothing shown before remains: one new text rather than two edits.
    edit.replace = true;
    edit.text = line + ViewText(std::string_view(view.shown).substr(cut));
  } else {
    edit.removeFrom = noticeBefore;
    edit.removeTo = noticeBefore + cut;
    if (noticeBefore == 0) edit.insert = line;
    edit.text = ViewText(bytes);
  }
  view.shown.erase(0, cut);
  return edit;
}

}  // namespace

FileViewRead PlanFileViewRead(const FileView& view, uint64_t fileSize) {
  if (fileSize == view.readEnd) return {};
  if (fileSize < view.readEnd) return {FileViewAction::kEmpty, fileSize, 0};
  if (fileSize - view.readEnd > view.cap) {
    return {FileViewAction::kSkip, fileSize - view.cap - 1, view.cap + 1};
  }
  return {FileViewAction::kGrowth, view.readEnd, fileSize - view.readEnd};
}

FileViewEdit TakeFileViewBytes(FileView& view, const FileViewRead& read,
                               std::optional<std::string_view> bytes, std::wstring_view notice) {
  switch (read.action) {
    case FileViewAction::kNothing:
      return {};
    case FileViewAction::kEmpty:
      ResetFileView(view, read.offset);
      return {true, 0, 0, {}, {}};
    case FileViewAction::kSkip:
    case FileViewAction::kGrowth:
      break;
  }
  // A read cut short by a file that shrank meanwhile: the next step finds it smaller.
  view.readEnd = read.offset + (bytes ? bytes->size() : read.length);
  if (read.action == FileViewAction::kSkip) return TakeSkip(view, bytes.value_or(""), notice);
  if (!bytes) return {};
  return TakeGrowth(view, *bytes, notice);
}

void ResetFileView(FileView& view, uint64_t readEnd) {
  view.readEnd = readEnd;
  view.shown.clear();
  view.noticeLength = 0;
}

FileViewEdit FollowFileView(FileView& view, const std::wstring& path, std::wstring_view notice,
                            std::string& buffer) {
  // Not under FileLock: a size that is already stale only moves the work to the next step.
  const FileViewRead read = PlanFileViewRead(view, platform::FileSize(path).value_or(0));
  std::optional<std::string_view> bytes;
  if (read.length > 0 && ReadFileSlice(path, read.offset, read.length, buffer)) bytes = buffer;
  return TakeFileViewBytes(view, read, bytes, notice);
}

size_t ViewPieceEnd(std::wstring_view text, size_t start, size_t limit) {
  if (text.size() - start <= limit) return text.size();
  const size_t lineEnd = text.rfind(L'\n', start + limit - 1);
  return lineEnd == std::wstring_view::npos || lineEnd < start ? start + limit : lineEnd + 1;
}

}  // namespace vx

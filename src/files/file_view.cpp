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

// A piece of the last line without its LF: shown up to the line's limit, the rest counted.
void TakeLinePart(FileView& view, std::string_view part, std::string& out) {
  if (view.lineHidden) return;
  const uint64_t room = view.lineLength < view.lineLimit ? view.lineLimit - view.lineLength : 0;
  const auto shown = static_cast<size_t>(room < part.size() ? room : part.size());
  out.append(part.substr(0, shown));
  view.lineLength += part.size();
  const std::string_view left = part.substr(shown);
  if (left.empty()) return;
  // CRs at the very end belong to the line end (CR CR LF in the journal), which stays.
  const size_t lastText = left.find_last_not_of('\r');
  view.lineCrs =
      lastText == std::string_view::npos ? view.lineCrs + left.size() : left.size() - lastText - 1;
}

void EndLine(FileView& view, std::string_view fileName, std::string& out) {
  if (!view.lineHidden) {
    const uint64_t leftOut =
        view.lineLength > view.lineLimit ? view.lineLength - view.lineLimit : 0;
    if (leftOut > view.lineCrs) out += CutLineMarker(leftOut - view.lineCrs, fileName);
    out.append(static_cast<size_t>(view.lineCrs), '\r');
    out += '\n';
  }
  view.lineLength = 0;
  view.lineCrs = 0;
  view.lineHidden = false;
}

// The bytes as the view shows them, appended to out: the lines cut to their limit. A line may
// go on in the next step's bytes: its state stays in the view. One pass over the bytes.
void AppendShownLines(FileView& view, std::string_view bytes, std::string_view fileName,
                      std::string& out) {
  while (!bytes.empty()) {
    const size_t lineEnd = bytes.find('\n');
    TakeLinePart(view, bytes.substr(0, lineEnd), out);
    if (lineEnd == std::string_view::npos) return;
    EndLine(view, fileName, out);
    bytes.remove_prefix(lineEnd + 1);
  }
}

FileViewEdit TakeSkip(FileView& view, std::string_view bytes, const FileViewTexts& texts) {
  // The first byte precedes the last cap bytes: the line it is in began before what is shown,
  // so the text starts after the slice's first LF (at once when that byte is LF).
  ResetFileView(view, view.readEnd);
  view.lineHidden = true;
  AppendShownLines(view, bytes, texts.fileName, view.shown);
  FileViewEdit edit;
  edit.replace = true;
  edit.text = NoticeLine(texts.notice);
  view.noticeLength = edit.text.size();
  edit.text += ViewText(view.shown);
  return edit;
}

FileViewEdit TakeGrowth(FileView& view, std::string_view bytes, const FileViewTexts& texts) {
  const size_t before = view.shown.size();
  AppendShownLines(view, bytes, texts.fileName, view.shown);
  const std::string_view added = std::string_view(view.shown).substr(before);
  FileViewEdit edit;
  if (view.shown.size() <= view.cap) {
    edit.text = ViewText(added);
    return edit;
  }
  // The oldest whole lines go first; the notice says so from now on.
  const size_t cut = LineStartKeepingCap(view.shown, view.cap);
  const size_t noticeBefore = view.noticeLength;
  const std::wstring line = NoticeLine(texts.notice);
  view.noticeLength = line.size();
  if (cut >= before) {
    // Nothing shown before remains: one new text rather than two edits.
    edit.replace = true;
    edit.text = line + ViewText(std::string_view(view.shown).substr(cut));
  } else {
    edit.removeFrom = noticeBefore;
    edit.removeTo = noticeBefore + cut;
    if (noticeBefore == 0) edit.insert = line;
    edit.text = ViewText(added);
  }
  view.shown.erase(0, cut);
  return edit;
}

}  // namespace

FileViewRead PlanFileViewRead(const FileView& view, std::optional<platform::FileStatus> status) {
  FileViewRead read;
  const uint64_t fileSize = status ? status->size : 0;
  if (status) read.identity = status->identity;
  // A file not seen before is no replacement: the view opened, or the file was missing.
  read.fresh = status && view.identity && status->identity != *view.identity;
  if (read.fresh ? fileSize == 0 : fileSize < view.readEnd) {
    read.action = FileViewAction::kEmpty;
    read.offset = fileSize;
    return read;
  }
  if (!read.fresh && fileSize == view.readEnd) return read;
  const uint64_t from = read.fresh ? 0 : view.readEnd;
  if (fileSize - from > view.cap) {
    read.action = FileViewAction::kSkip;
    read.offset = fileSize - view.cap - 1;
    read.length = view.cap + 1;
  } else {
    read.action = FileViewAction::kGrowth;
    read.offset = from;
    read.length = fileSize - from;
  }
  return read;
}

FileViewEdit TakeFileViewBytes(FileView& view, const FileViewRead& read,
                               std::optional<std::string_view> bytes, const FileViewTexts& texts) {
  view.identity = read.identity;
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
  if (read.fresh) ResetFileView(view, 0);
  // A read cut short by a file that shrank meanwhile: the next step finds it smaller.
  view.readEnd = read.offset + (bytes ? bytes->size() : read.length);
  if (read.action == FileViewAction::kSkip) return TakeSkip(view, bytes.value_or(""), texts);
  FileViewEdit edit = bytes ? TakeGrowth(view, *bytes, texts) : FileViewEdit{};
  // What a replaced file's view showed goes, also when the new file could not be read.
  if (read.fresh) edit.replace = true;
  return edit;
}

std::string CutLineMarker(uint64_t leftOut, std::string_view fileName) {
  std::string marker =
      " [... " + std::to_string(leftOut) + " characters left out; the whole line is in ";
  marker += fileName;
  marker += "]";
  return marker;
}

void ResetFileView(FileView& view, uint64_t readEnd) {
  view.readEnd = readEnd;
  view.shown.clear();
  view.noticeLength = 0;
  view.lineLength = 0;
  view.lineCrs = 0;
  view.lineHidden = false;
}

FileViewEdit FollowFileView(FileView& view, const std::wstring& path, const FileViewTexts& texts,
                            std::string& buffer) {
  // Not under FileLock: a state that is already stale only moves the work to the next step.
  const FileViewRead read = PlanFileViewRead(view, platform::FileStatusOf(path));
  std::optional<std::string_view> bytes;
  if (read.length > 0 && ReadFileSlice(path, read.offset, read.length, buffer)) bytes = buffer;
  return TakeFileViewBytes(view, read, bytes, texts);
}

size_t ViewPieceEnd(std::wstring_view text, size_t start, size_t limit) {
  if (text.size() - start <= limit) return text.size();
  const size_t lineEnd = text.rfind(L'\n', start + limit - 1);
  return lineEnd == std::wstring_view::npos || lineEnd < start ? start + limit : lineEnd + 1;
}

}  // namespace vx

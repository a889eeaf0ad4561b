#include "ui/mib_commands.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/text_files.h"
#include "mib/mib.h"
#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "ui/ui_globals.h"

namespace vx {
namespace {

constexpr DWORD kFileBufferChars = 8192;
// Wine's dialog copies a multiple selection into the buffer without looking at nMaxFile. The
// room behind nMaxFile takes such an overrun (the file-name field holds at most about 30000
// characters when typed into), and an answer that overran is then refused, as Windows refuses
// a selection that does not fit.
constexpr size_t kOverrunRoom = 65536;
constexpr wchar_t kMibFilter[] = L"MIB files (*.mib;*.txt)\0*.mib;*.txt;*.my\0All files\0*.*\0";

// The characters of the answer up to and including the NUL that ends its list of texts; the
// whole buffer's size when that NUL is missing.
size_t AnswerExtent(const std::vector<wchar_t>& buffer) {
  for (size_t index = 0; index < buffer.size(); ++index) {
    const bool endOfText = buffer[index] == L'\0';
    if (endOfText && (index + 1 == buffer.size() || buffer[index + 1] == L'\0')) return index + 2;
  }
  return buffer.size();
}

// The dialog's answer: one full path, or a folder followed by file names. The buffer ends in
// NULs the dialog never fills, so every text in it ends inside it.
bool AskForMibFiles(HWND owner, std::vector<wchar_t>& buffer) {
  buffer.assign(kFileBufferChars + kOverrunRoom, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kMibFilter;
  dialog.nFilterIndex = 0;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = kFileBufferChars;
  dialog.lpstrTitle = L"Import MIB files";
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
  return GetOpenFileNameW(&dialog) != 0 && AnswerExtent(buffer) <= kFileBufferChars;
}

// The NUL-terminated texts of the answer, up to the first empty one.
std::vector<std::wstring> SplitAnswer(const std::vector<wchar_t>& buffer) {
  std::vector<std::wstring> texts;
  size_t start = 0;
  while (start < buffer.size() && buffer[start] != L'\0') {
    std::wstring text(buffer.data() + start);
    start += text.size() + 1;
    texts.push_back(std::move(text));
  }
  return texts;
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Replaces a file of the same name; fails for a source that is not a regular file, for
// source and target being one file, and whenever the system refuses.
bool CopyIntoMibFolder(const std::wstring& source, const std::wstring& name) {
  return platform::CopyFileReplacing(source, ui::windowPaths.mibDir + L"\\" + name);
}

void ImportSingleFile(const std::wstring& path) {
  const std::wstring name = FileNameOf(path);
  if (CopyIntoMibFolder(path, name)) {
    LogEvent(L"MIB imported: " + name);
  } else {
    LogEvent(L"MIB import failed.");
  }
}

// A file of several that cannot be copied is passed over; the others still come in.
void ImportFromFolder(const std::wstring& folder, const std::vector<std::wstring>& texts) {
  for (size_t index = 1; index < texts.size(); ++index) {
    if (CopyIntoMibFolder(folder + L"\\" + texts[index], texts[index])) {
      LogEvent(L"MIB imported: " + texts[index]);
    }
  }
}

// A pass that deletes must not leave a MIB file behind unnoticed: only an entry that is gone,
// or whose type the system cannot report, is passed over.
bool DeletingPassesOver(platform::EntryType type) {
  return type == platform::EntryType::kGone || type == platform::EntryType::kUnknownType;
}

// False when an entry's type cannot be told (but for the entries passed over), when the folder
// cannot be listed, or when a MIB file cannot be removed.
bool RemoveMibFiles() {
  return ForEachMibFile(ui::windowPaths.mibDir, DeletingPassesOver,
                        [](const std::wstring& fullPath, const std::wstring&) {
                          return platform::RemoveFile(fullPath);
                        });
}

}  // namespace

bool ImportMibFiles(HWND owner) {
  std::vector<wchar_t> buffer;
  if (!AskForMibFiles(owner, buffer)) return false;
  const std::vector<std::wstring> texts = SplitAnswer(buffer);
  if (texts.size() == 1) {
    ImportSingleFile(texts[0]);
  } else if (texts.size() > 1) {
    ImportFromFolder(texts[0], texts);
  }
  LoadMibFolder();
  return true;
}

bool DeleteAllMibs(HWND owner) {
  const int answer = MessageBoxW(owner, L"Alle MIB Dateien im MIB-Ordner l\u00f6schen?",
                                 L"Delete MIBs", MB_YESNO | MB_ICONEXCLAMATION);
  if (answer != IDYES) return false;
  LogEvent(RemoveMibFiles() ? L"All MIB files deleted." : L"Delete MIBs failed.");
  LoadMibFolder();
  return true;
}

}  // namespace vx

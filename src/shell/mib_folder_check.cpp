#include "shell/mib_folder_check.h"

#include "files/text_files.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// Every entry that can be seen is looked at; only the folder itself must be listable.
bool PassOverAll(platform::EntryType) { return true; }

}  // namespace

std::optional<UnreadableMibFiles> LoadMibFolderAside(const std::wstring& folder,
                                                     const MibFileRead& each, CheckOutput show) {
  const auto listOnly = [](const std::wstring&, const std::wstring&) { return true; };
  if (!ForEachMibFile(folder, PassOverAll, listOnly)) return std::nullopt;
  SetMibFolder(folder);
  SetEventSink(show);
  UnreadableMibFiles unreadable = LoadMibFolder(each);
  SetEventSink(nullptr);
  return unreadable;
}

MibFileRead NameUnreadableMibFiles(CheckOutput show) {
  return [show](const std::wstring& path, const std::string* bytes) {
    if (bytes == nullptr) show(L"MIB file could not be read: " + platform::DisplayPath(path));
  };
}

std::optional<UnreadableMibFiles> CheckMibFolder(const std::wstring& folder, CheckOutput show) {
  return LoadMibFolderAside(folder, NameUnreadableMibFiles(show), show);
}

}  // namespace vx

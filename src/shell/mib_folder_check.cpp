#include "shell/mib_folder_check.h"

#include "files/text_files.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// Every entry that can be seen is looked at; only the folder itself must be listable.
bool PassOverAll(platform::EntryType) { return true; }

}  // namespace

bool LoadMibFolderAside(const std::wstring& folder, const MibFileRead& each, CheckOutput show) {
  const auto listOnly = [](const std::wstring&, const std::wstring&) { return true; };
  if (!ForEachMibFile(folder, PassOverAll, listOnly)) return false;
  SetMibFolder(folder);
  SetEventSink(show);
  LoadMibFolder(each);
  SetEventSink(nullptr);
  return true;
}

MibFileRead NameUnreadableMibFiles(CheckOutput show) {
  return [show](const std::wstring& path, const std::string* bytes) {
    if (bytes == nullptr) show(L"MIB file could not be read: " + platform::DisplayPath(path));
  };
}

bool CheckMibFolder(const std::wstring& folder, CheckOutput show) {
  return LoadMibFolderAside(folder, NameUnreadableMibFiles(show), show);
}

}  // namespace vx

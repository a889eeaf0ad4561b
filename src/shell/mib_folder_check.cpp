#include "shell/mib_folder_check.h"

#include "files/text_files.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// Every entry that can be seen is looked at; only the folder itself must be listable.
bool PassOverAll(platform::EntryType) { return true; }

}  // namespace

bool LoadMibFolderAside(const std::wstring& folder, const MibFileVisit& each, CheckOutput show) {
  if (!ForEachMibFile(folder, PassOverAll, each)) return false;
  SetMibFolder(folder);
  SetEventSink(show);
  LoadMibFolder();
  SetEventSink(nullptr);
  return true;
}

bool CheckMibFolder(const std::wstring& folder, CheckOutput show) {
  return LoadMibFolderAside(
      folder,
      [&](const std::wstring& path, const std::wstring&) {
        if (!platform::CanOpenToRead(path)) {
          show(L"MIB file could not be read: " + platform::DisplayPath(path));
        }
        return true;
      },
      show);
}

}  // namespace vx

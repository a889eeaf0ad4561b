#include "shell/mib_folder_check.h"

#include "files/text_files.h"
#include "mib/mib_loader.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// The check looks at every entry it can see; only the folder itself must be listable.
bool PassOverAll(platform::EntryType) { return true; }

}  // namespace

bool CheckMibFolder(const std::wstring& folder, CheckOutput show) {
  const bool listed =
      ForEachMibFile(folder, PassOverAll, [&](const std::wstring& path, const std::wstring&) {
        if (!platform::CanOpenToRead(path)) {
          show(L"MIB file could not be read: " + platform::DisplayPath(path));
        }
        return true;
      });
  if (!listed) return false;
  SetMibFolder(folder);
  SetEventSink(show);
  LoadMibFolder();
  SetEventSink(nullptr);
  return true;
}

}  // namespace vx

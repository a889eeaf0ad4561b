#include "shell/startup_steps.h"

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "mib/mib.h"
#include "platform/sockets_library.h"
#include "server/server.h"
#include "shell/mib_folder_check.h"

namespace vx {

bool StartProgramCore() {
  if (!platform::StartSocketsLibrary()) return false;
  LoadConfig();
  // A file the receiver cannot read (copied in with the wrong mode) is named, not silently
  // left out of the names.
  LoadMibFolder(NameUnreadableMibFiles(LogEvent));
  return true;
}

void StopProgramCore() {
  StopServer();
  platform::StopSocketsLibrary();
}

}  // namespace vx

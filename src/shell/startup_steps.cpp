#include "shell/startup_steps.h"

#include "config/forwarding_settings.h"
#include "mib/mib_loader.h"
#include "platform/sockets_library.h"

namespace vx {

bool StartProgramCore() {
  if (!platform::StartSocketsLibrary()) return false;
  LoadConfig();
  LoadMibFolder();
  return true;
}

void StopProgramCore() { platform::StopSocketsLibrary(); }

}  // namespace vx

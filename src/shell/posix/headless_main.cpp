// The headless Linux receiver: the same start-up as the Windows program, no windows; SIGINT or
// SIGTERM does what closing the main window does.
#include <string_view>
#include <vector>

#include "platform/stop_signals.h"
#include "shell/app_paths.h"
#include "shell/command_line.h"
#include "shell/headless_program.h"

namespace {

constexpr const char* kUsage =
    "Usage: vextral [--data-dir DIR]\n"
    "       vextral [--data-dir DIR] --check-mibs [MIBDIR]\n"
    "       vextral [--data-dir DIR] --export csv|jsonl [--mibs MIBDIR] [FILE | -]\n"
    "       vextral --help | --version\n"
    "\n"
    "Receives SNMP v1 and v2c traps on UDP 162, writes each one to SNMP.txt and a line to\n"
    "log.txt in the data folder, forwards them when config.xml says so, and logs datagrams that\n"
    "arrive on UDP 161. Stop it with Ctrl+C or SIGTERM.\n"
    "\n"
    "  --data-dir DIR          the data folder itself (default: $XDG_DATA_HOME/Vextral)\n"
    "  --check-mibs [MIBDIR]   load MIBDIR (default: DIR/mibs), print the count of names, exit\n"
    "                          (status 1 when MIBDIR or a file in it could not be read)\n"
    "  --export csv|jsonl      write FILE (default: DIR/SNMP.txt; -: stdin) to stdout, a record\n"
    "                          a binding\n"
    "  --mibs MIBDIR           with --export: name and label bindings from MIBDIR (DIR/mibs)\n"
    "  --help                  print this text and exit\n"
    "  --version               print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists, so that only the receiver's wait receives the stop signals.
  vx::platform::BlockStopSignals();
  vx::HeadlessEntry entry;
  entry.usage = kUsage;
  entry.defaultDataDir = vx::DefaultDataDir;
  entry.portInUseHint = "ss -ulpn 'sport = :162' shows which";
  entry.portNotAllowedReason =
      "UDP 162 is not allowed to this user (a port below 1024 needs root or "
      "CAP_NET_BIND_SERVICE)";
  entry.waitForStop = vx::platform::WaitForStopSignal;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : argc), argv + argc);
  return vx::RunHeadlessMode(vx::ParseCommandLine(arguments), entry);
}

// The headless Linux receiver: the same start-up as the Windows program, no windows; SIGINT or
// SIGTERM does what closing the main window does.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "platform/text_codec.h"
#include "server/server.h"
#include "shell/app_paths.h"
#include "shell/startup_steps.h"

namespace {

constexpr const char* kUsage =
    "Usage: vextral [--help | --version]\n"
    "\n"
    "Receives SNMP v1 and v2c traps on UDP 162, writes each one to SNMP.txt and a line to\n"
    "log.txt in the data folder ($XDG_DATA_HOME/Vextral, by default ~/.local/share/Vextral),\n"
    "forwards them when config.xml says so, and logs datagrams that arrive on UDP 161.\n"
    "Stop it with Ctrl+C or SIGTERM.\n";

// The trap port (or the server's other sockets and threads) could not be had at start-up.
constexpr int kExitServerNotStarted = 3;

// Said once per run of failures, while the program goes on.
void ShowFailure(std::wstring_view message) {
  std::fprintf(stderr, "vextral: %s\n", vx::platform::ToUtf8(message).c_str());
}

// What is wrong with the data folder, for the user who started the program; null for none.
const char* DescribeFault(vx::DataFolderFault fault) {
  switch (fault) {
    case vx::DataFolderFault::none:
      return nullptr;
    case vx::DataFolderFault::cannotCreate:
      return "it cannot be created";
    case vx::DataFolderFault::notAFolder:
      return "it is not a folder";
    case vx::DataFolderFault::notWritable:
      return "it is not writable";
    case vx::DataFolderFault::journal:
      return "SNMP.txt cannot be opened for appending";
    case vx::DataFolderFault::eventLog:
      return "log.txt cannot be opened for appending";
  }
  return "it is unusable";
}

// True, having said why, when the data folder cannot hold the program's files.
bool ReportDataFolderFault(vx::DataFolderFault fault, const std::string& shownDir) {
  const char* problem = DescribeFault(fault);
  if (problem == nullptr) return false;
  std::fprintf(stderr, "vextral: cannot use the data folder %s: %s\n", shownDir.c_str(), problem);
  return true;
}

// The closing counterpart of the "running" line, on the same stream: what the system dropped
// over the whole run, zero included, so that the service's journal shows a storm's losses
// beside its start and stop. Nothing when the system never gave a count.
void ReportDropsAtExit() {
  const std::optional<uint64_t> dropped = vx::DroppedTrapsWhileRunning();
  if (!dropped) return;
  std::printf("vextral stopped; the system dropped %llu traps on UDP 162 (receive queue full).\n",
              static_cast<unsigned long long>(*dropped));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("vextral %s\n", VEXTRAL_VERSION);
      return 0;
    }
    std::fprintf(stderr, "vextral: unknown argument '%s' (try --help)\n", argv[1]);
    return 2;
  }

  // Before any thread exists, so that only the wait below receives the stop signals.
  vx::platform::BlockStopSignals();

  // The folder's own bytes, as the environment gave them.
  const std::wstring dataDir = vx::DefaultDataDir();
  const std::string shownDir = vx::platform::PathBytes(dataDir);
  if (ReportDataFolderFault(vx::PrepareDataFolder(dataDir), shownDir)) return 1;
  switch (vx::platform::AcquireInstanceGuard(dataDir)) {
    case vx::platform::InstanceGuard::acquired:
      break;
    case vx::platform::InstanceGuard::heldElsewhere:
      std::fprintf(stderr, "vextral: another copy is already running with the data folder %s\n",
                   shownDir.c_str());
      return 1;
    case vx::platform::InstanceGuard::unavailable:
      std::fprintf(stderr, "vextral: the data folder %s cannot be locked against a second copy\n",
                   shownDir.c_str());
      return 1;
  }

  if (ReportDataFolderFault(vx::InitAppPathsAt(dataDir), shownDir)) return 1;
  vx::SetFailureNotice(ShowFailure);
  if (!vx::StartProgramCore()) return 0;
  vx::StartServer();
  // With no window there is no button to retry with: end with a status of its own, which a
  // service manager answers by starting again later (the port may be free by then).
  if (!vx::running.load()) {
    std::fprintf(stderr, "vextral: the server did not start (see log.txt in %s)\n",
                 shownDir.c_str());
    vx::StopProgramCore();
    return kExitServerNotStarted;
  }
  std::printf("vextral %s running; data folder: %s\n", VEXTRAL_VERSION, shownDir.c_str());
  std::fflush(stdout);

  vx::platform::WaitForStopSignal();

  vx::StopServer();
  vx::SaveConfig();
  vx::StopProgramCore();
  ReportDropsAtExit();
  return 0;
}

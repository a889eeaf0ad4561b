// The modes that the programs without windows share (the Linux `vextral` and the Windows
// `vextral-service.exe`): the MIB check, the export and the receiver. Each entry hands in what it
// does its own way: its name and help, where its data folder is, how it is asked to stop, and
// whom else it tells of a start, a stop or a failure.
#pragma once
#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace vx {

// The exit statuses: an unusable data folder or another copy, a bad option, the server did not
// start or the data folder's files could not be opened for a reason that may pass (a full
// disk): a status of its own, which a service manager answers by starting again later.
inline constexpr int kExitUnusable = 1;
inline constexpr int kExitBadOption = 2;
inline constexpr int kExitServerNotStarted = 3;

struct HeadlessEntry {
  const char* programName = "vextral";  // the prefix of its console lines
  const char* usage = "";               // the --help text
  std::wstring (*defaultDataDir)() = nullptr;
  // When UDP 162 is taken: the command that shows which program holds it ("... shows which");
  // when it is refused to this process: why.
  const char* portInUseHint = "";
  const char* portNotAllowedReason = "";
  // Returns once the program is asked to stop.
  void (*waitForStop)() = nullptr;
  // Optional: the server runs; it has stopped; it could not start, and the event-log lines that
  // say why; a failure the event log may be unable to hold (as the console shows it).
  void (*serverStarted)() = nullptr;
  void (*serverStopped)() = nullptr;
  void (*startFailed)(std::wstring_view reason) = nullptr;
  void (*failureNotice)(std::wstring_view message) = nullptr;
};

// The data folder of the line: --data-dir, or the entry's default.
std::wstring DataDirOf(const CommandLine& line, const HeadlessEntry& entry);
// Runs a mode that both programs know (help, version, the check, the export, the receiver) and
// returns the exit status; kExitBadOption for a line that was not understood, said on stderr.
int RunHeadlessMode(const CommandLine& line, const HeadlessEntry& entry);
// The trap receiver in dataDir, until entry.waitForStop returns.
int RunReceiver(const std::wstring& dataDir, const HeadlessEntry& entry);

}  // namespace vx

// The headless program's command line, read into what each mode needs. Portable: arguments are
// the bytes the system passed; the entry turns paths into wide text.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/journal_export.h"

namespace vx {

enum class ProgramMode {
  receive,        // no mode option: the trap receiver
  help,           // --help
  version,        // --version
  checkMibs,      // --check-mibs [DIR]
  exportJournal,  // --export csv|jsonl [--mibs DIR] [FILE]
  // The Windows service program's own modes.
  installService,    // --install-service
  uninstallService,  // --uninstall-service
  service,           // --service: started by the service control manager
};

// What differs between the programs that read such a line.
struct CommandLineRules {
  std::string_view programName = "vextral";  // the complaints' prefix
  bool serviceOptions = false;               // the service modes are known
};

struct CommandLine {
  ProgramMode mode = ProgramMode::receive;
  std::optional<std::string> dataDir;  // --data-dir DIR: the data folder itself
  // The mode's one operand: the MIB folder to check, or the journal to export.
  std::optional<std::string> operand;
  ExportFormat exportFormat = ExportFormat::csv;
  std::optional<std::string> mibsDir;  // --mibs DIR, export only
  // Empty when the line was understood; otherwise the whole line for standard error, ending in
  // the hint at --help (the program then ends with status 2).
  std::string error;
};

// Reads the arguments after the program's name. Options may come in any order; a value follows
// its option as the next argument or after "=" ("--data-dir=DIR"). "--" ends the options. The
// first --help or --version decides at once, as long as nothing before it was wrong.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments,
                             const CommandLineRules& rules = {});

}  // namespace vx

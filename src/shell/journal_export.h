// `vextral --export`: a trap journal as CSV or JSON Lines, one record per binding, the bindings
// named from a MIB folder down to their instances ("ifIndex.3") and INTEGER values labelled
// from their syntax ("up(1)"). It reads the journal and the MIB files and writes nothing but
// its output, so it runs beside a running receiver.
#pragma once
#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace vx {

struct ExportRequest {
  ExportFormat format = ExportFormat::csv;
  std::wstring journalPath;
  std::wstring mibFolder;
  // A folder named on the command line must be listable; the data folder's own mibs may be
  // missing (the bindings then keep the journal's names only).
  bool mibFolderNamed = false;
};

// Where the export goes (standard output), and where it says what it could not read (standard
// error, one line each, without the line end).
using ExportOutput = void (*)(std::string_view bytes);
using ExportNotice = void (*)(std::wstring_view line);

// The program's exit status: 0 when the journal was read (its faults told through notice, the
// rest exported), 1 when the journal or a named MIB folder cannot be read.
int ExportJournal(const ExportRequest& request, ExportOutput output, ExportNotice notice);

}  // namespace vx

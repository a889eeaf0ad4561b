// `vextral --export`: a trap journal as CSV or JSON Lines, one record per binding, the bindings
// named from a MIB folder down to their instances ("ifIndex.3") and INTEGER values labelled
// from their syntax ("up(1)"). It reads the journal and the MIB files and writes nothing but
// its output, so it runs beside a running receiver. The journal is read in pieces, one entry
// held at a time, so that memory stays flat whatever its size.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mib/mib.h"

namespace vx {

enum class ExportFormat { csv, jsonl };

// Loads a MIB folder into the name tables beside a running receiver, each file handed to each,
// the loader's line to show; nothing when the folder cannot be listed. The shell hands its own
// (LoadMibFolderAside), which the export, below the shell, cannot name.
using MibFolderLoad = std::optional<UnreadableMibFiles> (*)(const std::wstring& folder,
                                                            const MibFileRead& each,
                                                            void (*show)(std::wstring_view line));

struct ExportRequest {
  ExportFormat format = ExportFormat::csv;
  std::wstring journalPath;
  bool standardInput = false;  // the journal comes on standard input (journalPath unused)
  std::wstring mibFolder;
  // A folder named on the command line must be listable; the data folder's own mibs may be
  // missing (the bindings then keep the journal's names only).
  bool mibFolderNamed = false;
  // None: no folder can be loaded, as when it cannot be listed.
  MibFolderLoad loadMibFolder = nullptr;
};

// Where the export goes (standard output; false when it can take no more), and where it says
// what it could not read (standard error, one line each, without the line end).
using ExportOutput = bool (*)(std::string_view bytes);
using ExportNotice = void (*)(std::wstring_view line);

// The program's exit status: 0 when the journal was read (its faults told through notice, the
// rest exported); 1 when the journal or a named MIB folder cannot be read, when the journal
// holds no entry at all but lines that are none, when memory runs out (told) and when output
// fails (not told: the caller knows its output).
int ExportJournal(const ExportRequest& request, ExportOutput output, ExportNotice notice);

}  // namespace vx

#include "shell/journal_export.h"

#include <cstdint>
#include <optional>

#include "common/decimal.h"
#include "mib/mib_syntax.h"
#include "mib/oid_name_table.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "server/journal_reader.h"
#include "shell/export_records.h"
#include "shell/mib_folder_check.h"

namespace vx {

namespace {

// The output is handed on in pieces of about this size.
constexpr size_t kOutputChunk = 1 << 16;

void Discard(std::wstring_view) {}

// The MIB folder's names into the OID name table, as start-up loads them (the loader's line
// goes nowhere), and the syntaxes of its files. False when the folder cannot be listed.
bool LoadNamesAndSyntaxes(const std::wstring& folder, SyntaxTable& syntaxes) {
  const auto scanSyntaxes = [&](const std::wstring&, const std::string* bytes) {
    if (bytes != nullptr) ScanMibSyntax(*bytes, syntaxes);
  };
  return LoadMibFolderAside(folder, scanSyntaxes, Discard).has_value();
}

// The name of a binding without one in the journal: the name of its OID's longest prefix that
// the OID name table knows, with the rest of the OID behind it ("ifIndex.3"); the name of the
// prefix alone in object. Empty when no prefix has a name.
std::wstring InstanceName(const std::wstring& oid, std::wstring& object) {
  for (size_t end = oid.size(); end != 0 && end != std::wstring::npos;
       end = oid.rfind(L'.', end - 1)) {
    object = LookupOidName(oid.substr(0, end));
    if (!object.empty()) return object + oid.substr(end);
  }
  object.clear();
  return L"";
}

std::wstring Describe(const std::wstring& journalPath, size_t line, JournalFault fault) {
  const std::wstring where =
      L"vextral: " + platform::DisplayPath(journalPath) + L" line " + std::to_wstring(line);
  if (fault == JournalFault::torn) return where + L": the last entry is incomplete; left out";
  return where + L": not a journal entry; left out up to the next empty line";
}

class Exporter {
 public:
  Exporter(const ExportRequest& request, const SyntaxTable& syntaxes, ExportOutput output)
      : format_(request.format), syntaxes_(syntaxes), output_(output) {
    if (format_ == ExportFormat::csv) AppendCsvHeader(pending_);
  }

  void Entry(const StoredEntry& entry) {
    ExportRecord record;
    record.time = entry.time;
    record.sender = entry.sender;
    if (!entry.decoded) {
      record.value = L"(not decoded)";
      Write(record);
      return;
    }
    for (const JournalBinding& binding : entry.bindings) {
      std::wstring object = binding.name;
      const std::wstring name = object.empty() ? InstanceName(binding.oid, object) : object;
      std::wstring label;
      if (binding.type == L"INTEGER" && !object.empty()) {
        const auto value = ReadStrictDecimal(std::wstring_view(binding.value));
        if (value) {
          label = NamedNumberLabel(syntaxes_, object, *value);
        }
      }
      record.index = binding.index;
      record.oid = binding.oid;
      record.name = name;
      record.type = binding.type;
      record.value = binding.value;
      record.label = label;
      Write(record);
    }
  }

  void Finish() {
    if (!pending_.empty()) output_(pending_);
    pending_.clear();
  }

 private:
  void Write(const ExportRecord& record) {
    if (format_ == ExportFormat::csv) {
      AppendCsvRecord(record, pending_);
    } else {
      AppendJsonRecord(record, pending_);
    }
    if (pending_.size() >= kOutputChunk) Finish();
  }

  ExportFormat format_;
  const SyntaxTable& syntaxes_;
  ExportOutput output_;
  std::string pending_;
};

}  // namespace

int ExportJournal(const ExportRequest& request, ExportOutput output, ExportNotice notice) {
  std::string journal;
  if (!platform::ReadWholeFile(request.journalPath, journal)) {
    notice(platform::WithReason(
        L"vextral: cannot read the journal " + platform::DisplayPath(request.journalPath),
        request.journalPath, platform::PathUse::kRead));
    return 1;
  }
  SyntaxTable syntaxes;
  if (!LoadNamesAndSyntaxes(request.mibFolder, syntaxes) && request.mibFolderNamed) {
    notice(platform::WithReason(
        L"vextral: cannot list the MIB folder " + platform::DisplayPath(request.mibFolder),
        request.mibFolder, platform::PathUse::kList));
    return 1;
  }
  Exporter exporter(request, syntaxes, output);
  ReadJournal(
      journal, [&](const StoredEntry& entry) { exporter.Entry(entry); },
      [&](size_t line, JournalFault fault) { notice(Describe(request.journalPath, line, fault)); });
  exporter.Finish();
  return 0;
}

}  // namespace vx

#include "export/journal_export.h"

#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "common/decimal.h"
#include "export/export_records.h"
#include "journal/journal_reader.h"
#include "mib/mib.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

// The output is handed on in pieces of about this size, and the journal read in such pieces.
constexpr size_t kOutputChunk = 1 << 16;
constexpr size_t kInputPiece = 1 << 20;

void Discard(std::wstring_view) {}

// The MIB folder's names into the OID name table, as start-up loads them (the loader's line
// goes nowhere), and the syntaxes of its files, each file's apart until all are read so that
// the merge follows the files' names, not the folder's listing. False when the folder cannot
// be listed.
bool LoadNamesAndSyntaxes(MibFolderLoad load, const std::wstring& folder, SyntaxTable& syntaxes) {
  if (load == nullptr) return false;
  FileSyntaxTables files;
  const auto scanSyntaxes = [&](const std::wstring& path, const std::string* bytes) {
    if (bytes != nullptr) ScanMibSyntax(*bytes, files[path]);
  };
  const bool listed = load(folder, scanSyntaxes, Discard).has_value();
  syntaxes = MergeSyntaxTables(std::move(files));
  return listed;
}

std::wstring Shown(const ExportRequest& request) {
  return request.standardInput ? L"standard input" : platform::DisplayPath(request.journalPath);
}

std::wstring Describe(const std::wstring& journal, size_t line, JournalFault fault) {
  const std::wstring where = L"vextral: " + journal + L" line " + std::to_wstring(line);
  switch (fault) {
    case JournalFault::torn:
      return where + L": the last entry is incomplete; left out";
    case JournalFault::tooLong:
      return where + L": longer than 16 MiB; left out up to the next empty line";
    case JournalFault::notAnEntry:
      break;
  }
  return where + L": not a journal entry; left out up to the next empty line";
}

class Exporter {
 public:
  Exporter(const ExportRequest& request, const SyntaxTable& syntaxes, ExportOutput output)
      : format_(request.format), syntaxes_(syntaxes), output_(output) {
    if (format_ == ExportFormat::csv) AppendCsvHeader(pending_);
  }

  void Entry(const StoredEntry& entry) {
    ++entries_;
    ExportRecord record;
    record.time = entry.time;
    record.sender = entry.sender;
    if (!entry.decoded) {
      record.value = L"(not decoded)";
      Write(record);
      return;
    }
    for (const JournalBinding& binding : entry.bindings) {
      object_ = binding.name;
      if (object_.empty()) {
        InstanceName(binding.oid);
      } else {
        name_ = object_;
      }
      label_.clear();
      if (binding.type == L"INTEGER" && !object_.empty()) {
        const auto value = ReadStrictDecimal(std::wstring_view(binding.value));
        if (value) label_ = NamedNumberLabel(syntaxes_, object_, *value);
      }
      record.index = binding.index;
      record.oid = binding.oid;
      record.name = name_;
      record.type = binding.type;
      record.value = binding.value;
      record.label = label_;
      Write(record);
    }
  }

  // False once the output has failed.
  bool Finish() {
    if (!pending_.empty() && !failed_) failed_ = !output_(pending_);
    pending_.clear();
    return !failed_;
  }
  bool Failed() const { return failed_; }
  size_t Entries() const { return entries_; }

 private:
  // The name of a binding without one in the journal into name_: the name of its OID's deepest
  // named prefix, with the rest of the OID behind it ("ifIndex.3"); the prefix's name alone in
  // object_. Both empty when no prefix has a name. The OID is walked once, however long.
  void InstanceName(const std::wstring& oid) {
    arcs_.clear();
    ends_.clear();
    for (size_t start = 0; start < oid.size();) {
      size_t end = oid.find(L'.', start);
      if (end == std::wstring::npos) end = oid.size();
      const auto arc = ReadStrictDecimal(std::wstring_view(oid).substr(start, end - start));
      if (!arc || *arc < 0) break;  // no stored OID goes on from here
      arcs_.push_back(static_cast<uint64_t>(*arc));
      ends_.push_back(end);
      start = end + 1;
    }
    name_.clear();
    const size_t named = LookupNamedPrefix(arcs_, object_);
    if (named == 0) return;
    name_ = object_;
    name_.append(oid, ends_[named - 1]);
  }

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
  bool failed_ = false;
  size_t entries_ = 0;
  // Kept for their storage from binding to binding.
  std::wstring object_;
  std::wstring name_;
  std::wstring label_;
  std::vector<uint64_t> arcs_;
  std::vector<size_t> ends_;
};

int Export(const ExportRequest& request, ExportOutput output, ExportNotice notice) {
  SyntaxTable syntaxes;
  if (!LoadNamesAndSyntaxes(request.loadMibFolder, request.mibFolder, syntaxes) &&
      request.mibFolderNamed) {
    notice(platform::WithReason(
        L"vextral: cannot list the MIB folder " + platform::DisplayPath(request.mibFolder),
        request.mibFolder, platform::PathUse::kList));
    return 1;
  }
  const std::wstring shown = Shown(request);
  Exporter exporter(request, syntaxes, output);
  size_t otherFaults = 0;
  JournalReader reader([&](const StoredEntry& entry) { exporter.Entry(entry); },
                       [&](size_t line, JournalFault fault) {
                         if (fault != JournalFault::torn) ++otherFaults;
                         notice(Describe(shown, line, fault));
                       });
  std::string buffer(kInputPiece, '\0');
  bool outOfMemory = false;
  const platform::PieceRead read = platform::ReadInPieces(
      request.journalPath, request.standardInput, buffer, [&](std::string_view piece) {
        // Caught here, so that the reading closes its file and nothing passes through it.
        try {
          reader.Feed(piece);
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
        }
        return !outOfMemory && !exporter.Failed();
      });
  if (outOfMemory) throw std::bad_alloc();
  if (read == platform::PieceRead::cannotOpen) {
    const std::wstring complaint = L"vextral: cannot read the journal " + shown;
    notice(request.standardInput
               ? complaint
               : platform::WithReason(complaint, request.journalPath, platform::PathUse::kRead));
    return 1;
  }
  if (read == platform::PieceRead::stopped) return 1;  // the output failed
  reader.End();
  if (!exporter.Finish()) return 1;
  if (read == platform::PieceRead::readFailed) {
    notice(L"vextral: the journal " + shown + L" could not be read to its end");
    return 1;
  }
  if (exporter.Entries() == 0 && otherFaults > 0) {
    notice(L"vextral: " + shown + L" holds no journal entry");
    return 1;
  }
  return 0;
}

}  // namespace

int ExportJournal(const ExportRequest& request, ExportOutput output, ExportNotice notice) {
  try {
    return Export(request, output, notice);
  } catch (const std::bad_alloc&) {
    // What the notice itself needs is small; should even that fail, the status still says it.
    try {
      notice(L"vextral: out of memory; the export stopped");
    } catch (...) {
    }
    return 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace vx

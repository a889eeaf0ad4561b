// Feeds arbitrary bytes to the journal reader, then checks what it gives: entries in the order
// of their lines, a torn entry only at the end, every entry read back the same when it is
// written again the way the trap receiver writes entries, and the same reading when the bytes
// come in pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_encoding.h"
#include "journal/journal_reader.h"

namespace {

std::wstring Compose(const vx::StoredEntry& entry) {
  std::wstring text = entry.time + L"       FROM: " + entry.sender + L"\r\n";
  if (!entry.decoded) text += L"DECODED VARBINDS: (not decoded)\r\n";
  for (const vx::JournalBinding& binding : entry.bindings) {
    text += L"---> [" + binding.index + L"] " + binding.oid;
    if (!binding.name.empty()) text += L" (" + binding.name + L")";
    text += L"  " + binding.type + L" = " + binding.value + L"\r\n";
  }
  return text + L"\r\n";
}

bool Same(const vx::StoredEntry& a, const vx::StoredEntry& b) {
  if (a.time != b.time || a.sender != b.sender || a.decoded != b.decoded ||
      a.bindings.size() != b.bindings.size()) {
    return false;
  }
  for (size_t i = 0; i < a.bindings.size(); ++i) {
    const vx::JournalBinding& x = a.bindings[i];
    const vx::JournalBinding& y = b.bindings[i];
    if (x.index != y.index || x.oid != y.oid || x.name != y.name || x.type != y.type ||
        x.value != y.value) {
      return false;
    }
  }
  return true;
}

// What a reading gave, in order: entries as (line, -1), faults as (line, fault).
using Trace = std::vector<std::pair<size_t, int>>;

Trace ReadInPieces(std::string_view bytes, size_t piece) {
  Trace trace;
  vx::JournalReader reader(
      [&](const vx::StoredEntry& entry) { trace.emplace_back(entry.line, -1); },
      [&](size_t line, vx::JournalFault fault) {
        trace.emplace_back(line, static_cast<int>(fault));
      });
  for (size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  reader.End();
  return trace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (ReadInPieces(bytes, size + 1) != ReadInPieces(bytes, 1 + (size == 0 ? 0 : data[0] % 13))) {
    std::abort();
  }
  size_t lastLine = 0;
  bool tornSeen = false;
  const auto afterTorn = [&] {
    if (tornSeen) std::abort();
  };
  ReadJournal(
      std::string_view(reinterpret_cast<const char*>(data), size),
      [&](const StoredEntry& entry) {
        afterTorn();
        if (entry.line <= lastLine || (entry.decoded == entry.bindings.empty())) std::abort();
        lastLine = entry.line;
        size_t again = 0;
        ReadJournal(
            EncodeFileText(Compose(entry)),
            [&](const StoredEntry& reread) {
              if (!Same(entry, reread)) std::abort();
              ++again;
            },
            [](size_t, JournalFault) { std::abort(); });
        if (again != 1) std::abort();
      },
      [&](size_t line, JournalFault fault) {
        afterTorn();
        if (line <= lastLine) std::abort();
        lastLine = line;
        tornSeen = fault == JournalFault::torn;
      });
  return 0;
}

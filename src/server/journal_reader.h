// Reads SNMP.txt back into its entries: the header's time and sender, and each binding's
// index, OID, name, type and value text exactly as the receiver wrote them.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One "---> [N] OID (name)  type = value" line; name is empty where the line has none.
struct JournalBinding {
  std::wstring index;  // the N, in decimal
  std::wstring oid;
  std::wstring name;
  std::wstring type;
  std::wstring value;
};

struct StoredEntry {
  size_t line = 0;    // where the entry starts, from line 1
  std::wstring time;  // "YYYY-MM-DD hh:mm:ss.mmm"
  std::wstring sender;
  bool decoded = false;  // false: the entry says "DECODED VARBINDS: (not decoded)"
  std::vector<JournalBinding> bindings;
};

enum class JournalFault {
  notAnEntry,  // lines that do not have an entry's shape, up to the next empty line
  torn,        // the file ends inside its last entry
};

// Calls entry for each whole entry of the journal's bytes, in order, and fault for each stretch
// that is none (with the line it starts on); the reading goes on after it. Lines end in LF, any
// CRs before it belonging to the line end (the receiver stores CR CR LF); the bytes of a line
// are read back as files/ stores text, one byte per character.
using StoredEntryVisit = std::function<void(const StoredEntry& entry)>;
using JournalFaultVisit = std::function<void(size_t line, JournalFault fault)>;
void ReadJournal(std::string_view bytes, const StoredEntryVisit& entry,
                 const JournalFaultVisit& fault);

// One binding line (its text without the line end) into binding; false when it is none.
bool ReadBindingLine(std::wstring_view line, JournalBinding& binding);

}  // namespace vx

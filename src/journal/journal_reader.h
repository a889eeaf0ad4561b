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
  tooLong,     // a line or an entry longer than kMaxStoredEntryBytes, up to the next empty line
};

// The most bytes of one line, and of one entry, that reading holds; a longer one is told (with
// the line where it goes past) and left out, so that memory stays flat whatever the journal.
inline constexpr size_t kMaxStoredEntryBytes = size_t{16} << 20;

// Calls entry for each whole entry of the journal's bytes, in order, and fault for each stretch
// that is none (with the line it starts on, or for tooLong the line that went past the bound);
// the reading goes on after it. Lines end in LF, up to two CRs before it belonging to the line
// end (the receiver stores CR CR LF); a CR anywhere else makes the line none of an entry's. The
// bytes of a line are read back as files/ stores text, one byte per character.
using StoredEntryVisit = std::function<void(const StoredEntry& entry)>;
using JournalFaultVisit = std::function<void(size_t line, JournalFault fault)>;

// The same reading over bytes that come in pieces of any size (Feed), then End: one line and
// one entry are held at a time.
class JournalReader {
 public:
  JournalReader(StoredEntryVisit entry, JournalFaultVisit fault);
  void Feed(std::string_view bytes);
  // The journal ends here: a last entry or line without its end is told.
  void End();

 private:
  void Line(std::string_view raw);
  void LongLine();
  void StartEntry(bool odd, std::string_view raw);
  void BodyLine(bool odd, std::string_view raw);
  void EndEntry();
  void Overflow(size_t line);

  StoredEntryVisit entry_;
  JournalFaultVisit fault_;
  std::string partial_;  // the bytes of a line whose LF has not come yet
  bool skippingLine_ = false;
  size_t lineNumber_ = 0;  // of lines ended so far
  bool inEntry_ = false;
  bool whole_ = false;
  size_t body_ = 0;
  size_t entryBytes_ = 0;
  size_t tooLongAt_ = 0;  // the line that went past the bound, 0 for none
  StoredEntry stored_;
  JournalBinding binding_;
  std::wstring text_;
};

// The reading of a journal whose bytes are all at hand.
void ReadJournal(std::string_view bytes, const StoredEntryVisit& entry,
                 const JournalFaultVisit& fault);

// One binding line (its text without the line end) into binding; false when it is none.
bool ReadBindingLine(std::wstring_view line, JournalBinding& binding);

}  // namespace vx

#include "server/journal_reader.h"

#include "files/file_encoding.h"
#include "files/text_files.h"

namespace vx {

namespace {

using namespace std::string_view_literals;

constexpr std::wstring_view kFromMark = L"       FROM: "sv;
constexpr std::wstring_view kNotDecoded = L"DECODED VARBINDS: (not decoded)"sv;
constexpr std::wstring_view kBindingMark = L"---> ["sv;
constexpr std::wstring_view kTypeMark = L"  "sv;
constexpr std::wstring_view kValueMark = L" = "sv;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// "YYYY-MM-DD hh:mm:ss.mmm": digits where digits go, the separators in their places.
bool IsTimestamp(std::wstring_view text) {
  constexpr std::wstring_view shape = L"0000-00-00 00:00:00.000"sv;
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == L'0' ? !IsDigit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

bool ReadHeader(std::wstring_view line, StoredEntry& entry) {
  if (line.size() < kTimestampLength + kFromMark.size()) return false;
  const std::wstring_view time = line.substr(0, kTimestampLength);
  if (!IsTimestamp(time) || line.substr(kTimestampLength, kFromMark.size()) != kFromMark) {
    return false;
  }
  entry.time.assign(time);
  entry.sender.assign(line.substr(kTimestampLength + kFromMark.size()));
  return true;
}

// The journal's lines, one at a time.
class JournalLines {
 public:
  explicit JournalLines(std::string_view bytes) : bytes_(bytes) {}

  // The next line's text; false at the end, or when the last line has no line end (then torn
  // is set).
  bool Next(std::wstring& line) {
    if (pos_ >= bytes_.size()) return false;
    const size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) {
      torn_ = true;
      pos_ = bytes_.size();
      return false;
    }
    std::string_view raw = bytes_.substr(pos_, end - pos_);
    for (int i = 0; i < 2 && !raw.empty() && raw.back() == '\r'; ++i) raw.remove_suffix(1);
    line = DecodeFileText(raw);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  size_t Number() const { return number_; }
  bool Torn() const { return torn_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  size_t number_ = 0;
  bool torn_ = false;
};

}  // namespace

bool ReadBindingLine(std::wstring_view line, JournalBinding& binding) {
  if (line.substr(0, kBindingMark.size()) != kBindingMark) return false;
  line.remove_prefix(kBindingMark.size());
  size_t digits = 0;
  while (digits < line.size() && IsDigit(line[digits])) ++digits;
  // The receiver numbers from 1, without leading zeros.
  if (digits == 0 || line[0] == L'0' || line.substr(digits, 2) != L"] "sv) return false;
  binding.index.assign(line.substr(0, digits));
  line.remove_prefix(digits + 2);
  size_t oidEnd = 0;
  while (oidEnd < line.size() && (IsDigit(line[oidEnd]) || line[oidEnd] == L'.')) ++oidEnd;
  binding.oid.assign(line.substr(0, oidEnd));
  line.remove_prefix(oidEnd);
  binding.name.clear();
  if (line.substr(0, 2) == L" ("sv) {
    const size_t close = line.find(L')');
    if (close == std::wstring_view::npos || close == 2) return false;
    binding.name.assign(line.substr(2, close - 2));
    line.remove_prefix(close + 1);
  }
  if (line.substr(0, kTypeMark.size()) != kTypeMark) return false;
  line.remove_prefix(kTypeMark.size());
  // No type label holds " = "; the value, which may, is all the rest.
  const size_t equals = line.find(kValueMark);
  if (equals == 0 || equals == std::wstring_view::npos) return false;
  binding.type.assign(line.substr(0, equals));
  binding.value.assign(line.substr(equals + kValueMark.size()));
  return true;
}

void ReadJournal(std::string_view bytes, const StoredEntryVisit& entry,
                 const JournalFaultVisit& fault) {
  JournalLines lines(bytes);
  std::wstring line;
  StoredEntry stored;
  JournalBinding binding;
  for (;;) {
    // Empty lines between entries are passed over.
    bool found = false;
    while ((found = lines.Next(line)) && line.empty()) {
    }
    if (!found) {
      if (lines.Torn()) fault(lines.Number() + 1, JournalFault::torn);
      return;
    }
    stored.line = lines.Number();
    stored.bindings.clear();
    stored.decoded = true;
    bool whole = ReadHeader(line, stored);
    size_t body = 0;
    bool ended = false;
    while (lines.Next(line)) {
      if (line.empty()) {
        ended = true;
        break;
      }
      ++body;
      if (!whole) continue;
      if (line == kNotDecoded && body == 1) {
        stored.decoded = false;
      } else if (stored.decoded && ReadBindingLine(line, binding)) {
        stored.bindings.push_back(binding);
      } else {
        whole = false;
      }
    }
    if (!ended) {
      fault(stored.line, JournalFault::torn);
      return;
    }
    if (whole && body > 0) {
      entry(stored);
    } else {
      fault(stored.line, JournalFault::notAnEntry);
    }
  }
}

}  // namespace vx

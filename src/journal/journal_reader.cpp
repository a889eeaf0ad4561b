#include "journal/journal_reader.h"

#include <utility>

#include "files/file_encoding.h"
#include "files/text_files.h"
#include "journal/journal_format.h"

namespace vx {

namespace {

using namespace std::string_view_literals;

// The journal's texts in the form a line read back is compared with.
constexpr std::wstring_view kFrom = kFromMark.Text();
constexpr std::wstring_view kBinding = kBindingMark.Text();
constexpr std::wstring_view kIndexClose = kIndexEnd.Text();
constexpr std::wstring_view kNameOpen = kNameStart.Text();
constexpr std::wstring_view kNameClose = kNameEnd.Text();
constexpr std::wstring_view kType = kTypeMark.Text();
constexpr std::wstring_view kValue = kValueMark.Text();

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Lines up to this long grow their storage as they come.
constexpr size_t kShortLine = size_t{1} << 20;

constexpr std::wstring_view kTimestampShape = L"0000-00-00 00:00:00.000"sv;

// "YYYY-MM-DD hh:mm:ss.mmm" as far as text goes: digits where digits go, the separators in their
// places.
bool FitsTimestampShape(std::wstring_view text) {
  for (size_t i = 0; i < text.size() && i < kTimestampShape.size(); ++i) {
    if (kTimestampShape[i] == L'0' ? !IsDigit(text[i]) : text[i] != kTimestampShape[i]) {
      return false;
    }
  }
  return true;
}

bool IsTimestamp(std::wstring_view text) {
  return text.size() == kTimestampShape.size() && FitsTimestampShape(text);
}

// Whether text can be the start of a header line cut short.
bool StartsLikeHeader(std::wstring_view text) {
  if (!FitsTimestampShape(text)) return false;
  if (text.size() <= kTimestampShape.size()) return true;
  const std::wstring_view mark = text.substr(kTimestampShape.size(), kFrom.size());
  return kFrom.substr(0, mark.size()) == mark;
}

bool ReadHeader(std::wstring_view line, StoredEntry& entry) {
  if (line.size() < kTimestampLength + kFrom.size()) return false;
  const std::wstring_view time = line.substr(0, kTimestampLength);
  if (!IsTimestamp(time) || line.substr(kTimestampLength, kFrom.size()) != kFrom) {
    return false;
  }
  entry.time.assign(time);
  entry.sender.assign(line.substr(kTimestampLength + kFrom.size()));
  return true;
}

// The line without its line end's CRs (up to two); odd when a CR is left inside it.
std::string_view WithoutLineEnd(std::string_view raw, bool& odd) {
  for (int i = 0; i < 2 && !raw.empty() && raw.back() == '\r'; ++i) raw.remove_suffix(1);
  odd = raw.find('\r') != std::string_view::npos;
  return raw;
}

}  // namespace

bool ReadBindingLine(std::wstring_view line, JournalBinding& binding) {
  if (line.substr(0, kBinding.size()) != kBinding) return false;
  line.remove_prefix(kBinding.size());
  size_t digits = 0;
  while (digits < line.size() && IsDigit(line[digits])) ++digits;
  // The receiver numbers from 1, without leading zeros.
  if (digits == 0 || line[0] == L'0' || line.substr(digits, kIndexClose.size()) != kIndexClose)
    return false;
  binding.index.assign(line.substr(0, digits));
  line.remove_prefix(digits + kIndexClose.size());
  size_t oidEnd = 0;
  while (oidEnd < line.size() && (IsDigit(line[oidEnd]) || line[oidEnd] == L'.')) ++oidEnd;
  binding.oid.assign(line.substr(0, oidEnd));
  line.remove_prefix(oidEnd);
  binding.name.clear();
  if (line.substr(0, kNameOpen.size()) == kNameOpen) {
    const size_t close = line.find(kNameClose);
    if (close == std::wstring_view::npos || close == kNameOpen.size()) return false;
    binding.name.assign(line.substr(kNameOpen.size(), close - kNameOpen.size()));
    line.remove_prefix(close + kNameClose.size());
  }
  if (line.substr(0, kType.size()) != kType) return false;
  line.remove_prefix(kType.size());
  // No type label holds " = "; the value, which may, is all the rest.
  const size_t equals = line.find(kValue);
  if (equals == 0 || equals == std::wstring_view::npos) return false;
  binding.type.assign(line.substr(0, equals));
  binding.value.assign(line.substr(equals + kValue.size()));
  return true;
}

JournalReader::JournalReader(StoredEntryVisit entry, JournalFaultVisit fault)
    : entry_(std::move(entry)), fault_(std::move(fault)) {}

void JournalReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    if (!skippingLine_ && partial_.size() + part.size() > kMaxStoredEntryBytes) {
      skippingLine_ = true;
      partial_.clear();
    }
    if (end == std::string_view::npos) {
      if (skippingLine_) return;
      // A long line gets room for the longest at once, kept for the next: growing step by
      // step, again for every long line, leaves the heap in pieces that add up to several times
      // the bound.
      const size_t needed = partial_.size() + part.size();
      if (needed > kShortLine && partial_.capacity() < kMaxStoredEntryBytes) {
        partial_.reserve(kMaxStoredEntryBytes);
      }
      partial_.append(part);
      return;
    }
    ++lineNumber_;
    if (skippingLine_) {
      LongLine();
      skippingLine_ = false;
    } else if (partial_.empty()) {
      Line(part);  // the usual case: the whole line within one piece, not copied
    } else {
      partial_.append(part);
      Line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

void JournalReader::Line(std::string_view raw) {
  bool odd = false;
  raw = WithoutLineEnd(raw, odd);
  if (!inEntry_) {
    // Empty lines between entries are passed over.
    if (!raw.empty() || odd) StartEntry(odd, raw);
  } else if (raw.empty() && !odd) {
    EndEntry();
  } else {
    BodyLine(odd, raw);
  }
}

void JournalReader::LongLine() {
  if (!inEntry_) StartEntry(true, {});
  Overflow(lineNumber_);
}

void JournalReader::StartEntry(bool odd, std::string_view raw) {
  inEntry_ = true;
  stored_.line = lineNumber_;
  stored_.bindings.clear();
  stored_.decoded = true;
  body_ = 0;
  entryBytes_ = raw.size();
  tooLongAt_ = 0;
  AssignFileBytes(raw, text_);
  whole_ = !odd && ReadHeader(text_, stored_);
}

void JournalReader::BodyLine(bool odd, std::string_view raw) {
  ++body_;
  entryBytes_ += raw.size();
  if (entryBytes_ > kMaxStoredEntryBytes) Overflow(lineNumber_);
  if (!whole_ || tooLongAt_ != 0) return;
  if (odd) {
    whole_ = false;
    return;
  }
  AssignFileBytes(raw, text_);
  if (text_ == kNotDecodedLine.Text() && body_ == 1) {
    stored_.decoded = false;
  } else if (stored_.decoded && ReadBindingLine(text_, binding_)) {
    stored_.bindings.push_back(std::move(binding_));
  } else {
    whole_ = false;
  }
}

void JournalReader::Overflow(size_t line) {
  if (tooLongAt_ != 0) return;
  tooLongAt_ = line;
  // What was held of the entry goes at once.
  stored_.bindings.clear();
  stored_.bindings.shrink_to_fit();
}

void JournalReader::EndEntry() {
  inEntry_ = false;
  if (tooLongAt_ != 0) {
    fault_(tooLongAt_, JournalFault::tooLong);
  } else if (whole_ && body_ > 0) {
    entry_(stored_);
  } else {
    fault_(stored_.line, JournalFault::notAnEntry);
  }
}

void JournalReader::End() {
  const bool lastLineOpen = skippingLine_ || !partial_.empty();
  if (lastLineOpen) {
    // The last line, without its line end, counts as far as it goes.
    ++lineNumber_;
    if (skippingLine_) {
      LongLine();
    } else {
      bool odd = false;
      const std::string_view raw = WithoutLineEnd(partial_, odd);
      if (!inEntry_) {
        StartEntry(odd, raw);
        // A header cut short may have been a whole one.
        whole_ = !odd && StartsLikeHeader(text_);
      } else if (odd) {
        whole_ = false;
      }
    }
    partial_.clear();
    skippingLine_ = false;
  }
  if (!inEntry_) return;
  inEntry_ = false;
  if (tooLongAt_ != 0) {
    fault_(tooLongAt_, JournalFault::tooLong);
  } else if (whole_) {
    fault_(stored_.line, JournalFault::torn);
  } else {
    fault_(stored_.line, JournalFault::notAnEntry);
  }
}

void ReadJournal(std::string_view bytes, const StoredEntryVisit& entry,
                 const JournalFaultVisit& fault) {
  JournalReader reader(entry, fault);
  reader.Feed(bytes);
  reader.End();
}

}  // namespace vx

#include "journal/journal_entry.h"

#include <span>

#include "common/decimal.h"
#include "files/file_encoding.h"
#include "journal/journal_format.h"

namespace vx {

namespace {

// The fixed parts are their own bytes; each record text takes the write rule on its own, which
// gives the bytes of the whole text since a fixed part stands between any two of them.
void AppendNumber(uint64_t value, std::string& out) {
  wchar_t digits[kMaxDecimalDigits];
  const size_t count = WriteDecimal(value, digits);
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<char>(digits[i]));
}

void AppendBlock(std::span<const VarbindRecord> records, bool decoded, std::string& out) {
  if (!decoded) {
    out.append(kNotDecodedLine.Bytes());
    out.append(kStoredLineEnd);
    return;
  }
  // One reservation for the whole block: 32 covers the fixed parts and the number of a line.
  size_t size = out.size();
  for (const VarbindRecord& record : records) {
    size += 32 + record.oid.size() + record.name.size() + record.type.size() + record.value.size();
  }
  out.reserve(size);
  for (size_t i = 0; i < records.size(); ++i) {
    const VarbindRecord& record = records[i];
    out.append(kBindingMark.Bytes());
    AppendNumber(i + 1, out);
    out.append(kIndexEnd.Bytes());
    AppendFileBytes(record.oid, out);
    if (!record.name.empty()) {
      out.append(kNameStart.Bytes());
      AppendFileBytes(record.name, out);
      out.append(kNameEnd.Bytes());
    }
    out.append(kTypeMark.Bytes());
    AppendFileBytes(record.type, out);
    out.append(kValueMark.Bytes());
    AppendFileBytes(record.value, out);
    out.append(kStoredLineEnd);
  }
}

}  // namespace

void AppendStoredVarbindBlock(const VarbindList& list, bool decoded, std::string& out) {
  AppendBlock(std::span(list.records).first(list.count), decoded, out);
}

void AppendStoredEntry(std::wstring_view timestamp, std::wstring_view sender,
                       const VarbindList& list, bool decoded, std::string& out) {
  AppendFileBytes(timestamp, out);
  out.append(kFromMark.Bytes());
  AppendFileBytes(sender, out);
  out.append(kStoredLineEnd);
  AppendStoredVarbindBlock(list, decoded, out);
  out.append(kStoredLineEnd);
}

}  // namespace vx

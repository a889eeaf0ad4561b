#include "journal/journal_entry.h"

#include <span>

#include "files/file_encoding.h"
#include "journal/journal_format.h"

namespace vx {

namespace {

// The most bytes of a binding's line besides its texts: the fixed parts and the number.
constexpr size_t kLineRoom = 40;

// The fixed parts are their own bytes; each record text takes the write rule on its own, which
// gives the bytes of the whole text since a fixed part stands between any two of them. The
// block is composed in place, its buffer sized once for all of it (a text's stored bytes are at
// most twice its length).
void AppendBlock(std::span<const VarbindRecord> records, bool decoded, std::string& out) {
  if (!decoded) {
    out.append(kNotDecodedLine.Bytes());
    out.append(kStoredLineEnd);
    return;
  }
  size_t expected = 0;
  for (const VarbindRecord& record : records) {
    expected += kLineRoom + 2 * (record.oid.size() + record.name.size() + record.type.size() +
                                 record.value.size());
  }
  StoredBytes block(out, expected);
  for (size_t i = 0; i < records.size(); ++i) {
    const VarbindRecord& record = records[i];
    block.Ascii(kBindingMark.Bytes());
    block.Decimal(i + 1);
    block.Ascii(kIndexEnd.Bytes());
    block.Text(record.oid);
    if (!record.name.empty()) {
      block.Ascii(kNameStart.Bytes());
      block.Text(record.name);
      block.Ascii(kNameEnd.Bytes());
    }
    block.Ascii(kTypeMark.Bytes());
    block.Text(record.type);
    block.Ascii(kValueMark.Bytes());
    block.Text(record.value);
    block.Ascii(kStoredLineEnd);
  }
}

}  // namespace

void AppendStoredVarbindBlock(const VarbindList& list, bool decoded, std::string& out) {
  AppendBlock(std::span(list.records).first(list.count), decoded, out);
}

void AppendStoredEntry(std::wstring_view timestamp, std::wstring_view sender,
                       const VarbindList& list, bool decoded, std::string& out) {
  {
    StoredBytes header(out, 2 * (timestamp.size() + sender.size()) + kLineRoom);
    header.Text(timestamp);
    header.Ascii(kFromMark.Bytes());
    header.Text(sender);
    header.Ascii(kStoredLineEnd);
  }
  AppendStoredVarbindBlock(list, decoded, out);
  out.append(kStoredLineEnd);
}

}  // namespace vx

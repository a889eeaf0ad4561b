// The two forms of `vextral --export`: CSV as RFC 4180 has it (a header, CR LF record ends,
// quoted fields where needed) and JSON Lines (one object per line). Text becomes UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// One binding of a journal entry, or the one record of an entry that was not decoded (index,
// OID, name and type empty, the value "(not decoded)").
struct ExportRecord {
  std::wstring_view time;
  std::wstring_view sender;
  std::wstring_view index;  // empty for none
  std::wstring_view oid;
  std::wstring_view name;
  std::wstring_view type;
  std::wstring_view value;
  std::wstring_view label;  // empty for none
};

// "time,sender,index,oid,name,type,value,label" and CR LF.
void AppendCsvHeader(std::string& out);
// The record's eight fields and CR LF; a field that holds a comma, a quote, CR or LF is quoted,
// its quotes doubled.
void AppendCsvRecord(const ExportRecord& record, std::string& out);
// {"time":...,"index":N,...} and LF; index is a number (null for none), label is there only
// for a record that has one. Quotes, backslashes and control characters are escaped.
void AppendJsonRecord(const ExportRecord& record, std::string& out);

// The pieces, for their tests.
void AppendCsvField(std::wstring_view text, std::string& out);
void AppendJsonString(std::wstring_view text, std::string& out);

}  // namespace vx

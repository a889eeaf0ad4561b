#include "export/export_records.h"

#include <cstdint>

#include "platform/text_codec.h"

namespace vx {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends text as it is, when it is ASCII without a character that the form treats apart;
// false, having appended nothing, otherwise. Nearly every field of a journal is such text, and
// this runs for each of them.
template <typename Special>
bool AppendPlainAscii(std::wstring_view text, std::string& out, Special special) {
  for (const wchar_t c : text) {
    if (static_cast<uint32_t>(c) >= 0x80 || special(c)) return false;
  }
  const size_t start = out.size();
  out.resize(start + text.size());
  char* at = out.data() + start;
  for (const wchar_t c : text) *at++ = static_cast<char>(c);
  return true;
}

// Lambdas rather than functions, so that the loop above takes them in.
constexpr auto kCsvSpecial = [](wchar_t c) {
  return c == L',' || c == L'"' || c == L'\r' || c == L'\n';
};
constexpr auto kJsonSpecial = [](wchar_t c) { return c == L'"' || c == L'\\' || c < 0x20; };

}  // namespace

void AppendCsvField(std::wstring_view text, std::string& out) {
  if (AppendPlainAscii(text, out, kCsvSpecial)) return;
  const std::string bytes = platform::ToUtf8(text);
  if (bytes.find_first_of(",\"\r\n") == std::string::npos) {
    out += bytes;
    return;
  }
  out += '"';
  for (const char c : bytes) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJsonString(std::wstring_view text, std::string& out) {
  out += '"';
  if (AppendPlainAscii(text, out, kJsonSpecial)) {
    out += '"';
    return;
  }
  for (const char c : platform::ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHexDigits[byte >> 4];
          out += kHexDigits[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendCsvHeader(std::string& out) { out += "time,sender,index,oid,name,type,value,label\r\n"; }

void AppendCsvRecord(const ExportRecord& record, std::string& out) {
  const std::wstring_view fields[] = {record.time, record.sender, record.index, record.oid,
                                      record.name, record.type,   record.value, record.label};
  bool first = true;
  for (const std::wstring_view field : fields) {
    if (!first) out += ',';
    first = false;
    AppendCsvField(field, out);
  }
  out += "\r\n";
}

void AppendJsonRecord(const ExportRecord& record, std::string& out) {
  const auto member = [&out](const char* key, std::wstring_view text) {
    out += key;
    AppendJsonString(text, out);
  };
  member("{\"time\":", record.time);
  member(",\"sender\":", record.sender);
  // The journal's index is plain decimal digits, which JSON takes as a number as it is.
  out += ",\"index\":";
  out += record.index.empty() ? "null" : platform::ToUtf8(record.index);
  member(",\"oid\":", record.oid);
  member(",\"name\":", record.name);
  member(",\"type\":", record.type);
  member(",\"value\":", record.value);
  if (!record.label.empty()) member(",\"label\":", record.label);
  out += "}\n";
}

}  // namespace vx

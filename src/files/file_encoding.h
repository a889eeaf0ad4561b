// How text becomes bytes on disk and back; the same bytes from both builds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/decimal.h"

namespace vx {

// Write rule: U+0000..U+00FF as one byte of the same value, every LF as CR LF. A character
// above U+00FF (a surrogate pair counts as one) is stored as '?', so the line stays whole.
std::string EncodeFileText(std::wstring_view text);
// The same bytes appended to `bytes`.
void AppendFileBytes(std::wstring_view text, std::string& bytes);
// The same bytes written at out, which has room for 2 * text.size(); returns their count.
size_t WriteFileBytes(std::wstring_view text, char* out);

// Stored bytes composed at the end of a buffer from many short pieces (a journal entry, an
// event-log line): the buffer is sized once for what the caller expects, and grows only when a
// piece does not fit, instead of once per piece. What was composed ends the buffer after
// Finish, or when this goes out of scope.
class StoredBytes {
 public:
  StoredBytes(std::string& bytes, size_t expected) : bytes_(bytes), used_(bytes.size()) {
    bytes_.resize(used_ + expected);
  }
  ~StoredBytes() { Finish(); }
  StoredBytes(const StoredBytes&) = delete;
  StoredBytes& operator=(const StoredBytes&) = delete;

  // ASCII without a line feed: its own bytes.
  void Ascii(std::string_view ascii) {
    std::memcpy(Room(ascii.size()), ascii.data(), ascii.size());
    used_ += ascii.size();
  }
  // Text through the write rule.
  void Text(std::wstring_view text) { used_ += WriteFileBytes(text, Room(2 * text.size())); }
  // Decimal digits of value.
  void Decimal(uint64_t value) {
    char* const at = Room(kMaxDecimalDigits);
    wchar_t digits[kMaxDecimalDigits];
    const size_t count = WriteDecimal(value, digits);
    for (size_t i = 0; i < count; ++i) at[i] = static_cast<char>(digits[i]);
    used_ += count;
  }
  void Finish() { bytes_.resize(used_); }

 private:
  char* Room(size_t count) {
    if (bytes_.size() - used_ < count) Grow(count);
    return bytes_.data() + used_;
  }
  void Grow(size_t count);

  std::string& bytes_;
  size_t used_;
};
// Text read: each byte as the character of the same value, CR LF as LF, end at the first 0x1A.
std::wstring DecodeFileText(std::string_view bytes);
// Each byte as the character of the same value, nothing dropped or joined, into text (its
// storage reused): how a line of the journal, whose line end is already off, reads back.
void AssignFileBytes(std::string_view bytes, std::wstring& text);
// Tail read: strict UTF-8 when the whole chunk is valid, otherwise the ANSI code page.
std::wstring DecodeTailBytes(std::string_view bytes);

}  // namespace vx

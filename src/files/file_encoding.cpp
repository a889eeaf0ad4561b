#include "files/file_encoding.h"

#include "platform/text_codec.h"

namespace vx {

void AppendFileBytes(std::wstring_view text, std::string& bytes) {
  // Sized for the worst case first and written through a pointer: this runs for every entry and
  // every line a trap writes. Storage the buffer already has is reused.
  const size_t start = bytes.size();
  bytes.resize(start + text.size() * 2);
  char* out = bytes.data() + start;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(text[i]);
    if (unit == U'\n') {
      *out++ = '\r';
      *out++ = '\n';
    } else if (unit <= 0xFF) {
      *out++ = static_cast<char>(unit);
    } else {
      // A UTF-16 surrogate pair is one character, so one replacement.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
        const auto next = static_cast<char32_t>(text[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) ++i;
      }
      *out++ = '?';
    }
  }
  bytes.resize(static_cast<size_t>(out - bytes.data()));
}

std::string EncodeFileText(std::wstring_view text) {
  std::string bytes;
  AppendFileBytes(text, bytes);
  return bytes;
}

std::wstring DecodeFileText(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == '\x1A') break;
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  }
  return text;
}

void AssignFileBytes(std::string_view bytes, std::wstring& text) {
  text.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
  }
}

std::wstring DecodeTailBytes(std::string_view bytes) { return platform::DecodeUtf8OrAnsi(bytes); }

}  // namespace vx

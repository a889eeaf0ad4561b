#include "files/file_encoding.h"

#include "platform/text_codec.h"

namespace vx {

std::string EncodeFileText(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto unit = static_cast<char32_t>(text[i]);
    if (unit == U'\n') {
      bytes += "\r\n";
    } else if (unit <= 0xFF) {
      bytes.push_back(static_cast<char>(unit));
    } else {
      // A UTF-16 surrogate pair is one character, so one replacement.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
        const auto next = static_cast<char32_t>(text[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) ++i;
      }
      bytes.push_back('?');
    }
  }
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

std::wstring DecodeTailBytes(std::string_view bytes) {
  std::wstring text;
  if (platform::DecodeUtf8Strict(bytes, text)) return text;
  return platform::DecodeAnsi(bytes);
}

}  // namespace vx

#include "platform/text_codec.h"

#include <algorithm>

namespace vx::platform {

std::wstring DecodeUtf8OrAnsi(std::string_view bytes) {
  // Plain ASCII is the usual case and decodes alike either way: widened in one go.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::wstring(bytes.begin(), bytes.end());
  std::wstring text;
  if (DecodeUtf8Strict(bytes, text)) return text;
  return DecodeAnsi(bytes);
}

}  // namespace vx::platform

#include <cstdint>

#include "platform/text_codec.h"

namespace vx::platform {
namespace {

// Windows-1252 for 0x80..0x9F; the five holes map to the C1 controls, as Windows does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A path byte that is not part of valid UTF-8 is held as this code point plus the byte. Only
// bytes from 0x80 up are ever held so, and U+DC80..U+DCFF, lone surrogates, never come out of
// valid UTF-8: the two forms cannot be confused.
constexpr char32_t kEscapedByteBase = 0xDC00;

bool IsEscapedByte(char32_t value) { return value >= 0xDC80 && value <= 0xDCFF; }

char32_t Cp1252(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte;
}

// One UTF-8 sequence at p: its character, and p moved past it; false (p unchanged) for anything
// that is not a complete, shortest-form encoding of a character other than a surrogate.
bool DecodeUtf8Sequence(const unsigned char*& p, const unsigned char* end, char32_t& value) {
  const unsigned char lead = *p;
  if (lead < 0x80) {
    value = lead;
    ++p;
    return true;
  }
  int extra = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (end - p <= extra) return false;
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = p[i];
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  p += extra + 1;
  return true;
}

void AppendUtf8(std::string& out, char32_t value) {
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

}  // namespace

bool DecodeUtf8Strict(std::string_view bytes, std::wstring& out) {
  out.clear();
  if (bytes.empty()) return false;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    char32_t value = 0;
    if (!DecodeUtf8Sequence(p, end, value)) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<wchar_t>(value));
  }
  return true;
}

bool IsStrictUtf8(std::string_view bytes) {
  if (bytes.empty()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  char32_t value = 0;
  while (p < end) {
    if (!DecodeUtf8Sequence(p, end, value)) return false;
  }
  return true;
}

std::wstring DecodeAnsi(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (const char c : bytes)
    out.push_back(static_cast<wchar_t>(Cp1252(static_cast<unsigned char>(c))));
  return out;
}

std::string EncodeAnsi(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const auto value = static_cast<char32_t>(c);
    if (value < 0x80 || (value >= 0xA0 && value <= 0xFF)) {
      out.push_back(static_cast<char>(value));
      continue;
    }
    char replacement = '?';
    for (unsigned i = 0; i < 32; ++i) {
      if (kCp1252High[i] == value) replacement = static_cast<char>(0x80 + i);
    }
    out.push_back(replacement);
  }
  return out;
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::string PathBytes(std::wstring_view path) {
  // Every file append converts its path: the ASCII start, most often all of it, goes by bytes.
  std::string out(path.size(), '\0');
  size_t ascii = 0;
  for (; ascii < path.size() && static_cast<char32_t>(path[ascii]) < 0x80; ++ascii) {
    out[ascii] = static_cast<char>(path[ascii]);
  }
  if (ascii == path.size()) return out;
  out.resize(ascii);
  for (const wchar_t c : path.substr(ascii)) {
    const auto value = static_cast<char32_t>(c);
    if (IsEscapedByte(value)) {
      out.push_back(static_cast<char>(value - kEscapedByteBase));
    } else {
      AppendUtf8(out, value);
    }
  }
  return out;
}

std::wstring PathFromBytes(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    char32_t value = 0;
    if (!DecodeUtf8Sequence(p, end, value)) value = kEscapedByteBase + *p++;
    out.push_back(static_cast<wchar_t>(value));
  }
  return out;
}

std::wstring PathFromArgument(std::string_view bytes) { return PathFromBytes(bytes); }

std::string PathForConsole(std::wstring_view path) { return PathBytes(path); }

std::wstring DisplayPath(std::wstring_view path) {
  std::wstring out(path);
  for (wchar_t& c : out) {
    const auto value = static_cast<char32_t>(c);
    if (IsEscapedByte(value))
      c = static_cast<wchar_t>(Cp1252(static_cast<unsigned char>(value - kEscapedByteBase)));
  }
  return out;
}

}  // namespace vx::platform

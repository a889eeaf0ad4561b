#include "files/file_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_codec.h"

namespace vx {

namespace {

// Whether a character is stored as the one byte of its value: the write rule's common case.
constexpr bool IsPlainUnit(char32_t unit) { return unit <= 0xFF && unit != U'\n'; }

static_assert(sizeof(wchar_t) == 2 || sizeof(wchar_t) == 4);

#if defined(__SSE2__)
// Whether every lane of bad is zero: no lane held a line feed or a character above U+00FF.
bool NoneBad(__m128i bad) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}

// The lanes of units that are a line feed or above U+00FF are not zero.
__m128i BadLanes(__m128i units) {
  if constexpr (sizeof(wchar_t) == 4) {
    return _mm_or_si128(_mm_and_si128(units, _mm_set1_epi32(~0xFF)),
                        _mm_cmpeq_epi32(units, _mm_set1_epi32('\n')));
  } else {
    return _mm_or_si128(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF00))),
                        _mm_cmpeq_epi16(units, _mm_set1_epi16('\n')));
  }
}

__m128i Load(const wchar_t* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }

// in[0, 16) to out[0, 16) when all are plain; false (and nothing written) otherwise. Every lane
// that is packed is at most 0xFF, so no pack saturates.
bool CopyPlainBlock16(const wchar_t* in, char* out) {
  __m128i packed;
  if constexpr (sizeof(wchar_t) == 4) {
    const __m128i a = Load(in), b = Load(in + 4), c = Load(in + 8), d = Load(in + 12);
    if (!NoneBad(_mm_or_si128(_mm_or_si128(BadLanes(a), BadLanes(b)),
                              _mm_or_si128(BadLanes(c), BadLanes(d)))))
      return false;
    packed = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
  } else {
    const __m128i a = Load(in), b = Load(in + 8);
    if (!NoneBad(_mm_or_si128(BadLanes(a), BadLanes(b)))) return false;
    packed = _mm_packus_epi16(a, b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
  return true;
}

// The same for in[0, 4): most texts of an entry are short.
bool CopyPlainBlock4(const wchar_t* in, char* out) {
  __m128i units;
  if constexpr (sizeof(wchar_t) == 4) {
    units = Load(in);
  } else {
    units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));  // the upper lanes zero
  }
  if (!NoneBad(BadLanes(units))) return false;
  if constexpr (sizeof(wchar_t) == 4) units = _mm_packs_epi32(units, units);
  const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(units, units));
  std::memcpy(out, &packed, 4);
  return true;
}
#endif

// Copies the leading plain characters of in[0, count) to out as their bytes and returns how
// many it copied. Most texts of a trap are nothing else, so they are taken by blocks where the
// processor allows; a block that holds any other character is left to the loop after them.
size_t CopyPlainUnits(const wchar_t* in, size_t count, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  while (count - i >= 16 && CopyPlainBlock16(in + i, out + i)) i += 16;
  while (count - i >= 4 && CopyPlainBlock4(in + i, out + i)) i += 4;
#endif
  for (; i < count && IsPlainUnit(static_cast<char32_t>(in[i])); ++i) {
    out[i] = static_cast<char>(in[i]);
  }
  return i;
}

}  // namespace

size_t WriteFileBytes(std::wstring_view text, char* const out) {
  const wchar_t* in = text.data();
  const size_t count = text.size();
  char* at = out;
  size_t i = 0;
  while (true) {
    const size_t plain = CopyPlainUnits(in + i, count - i, at);
    at += plain;
    i += plain;
    if (i == count) break;
    const auto unit = static_cast<char32_t>(in[i]);
    if (unit == U'\n') {
      *at++ = '\r';
      *at++ = '\n';
    } else {
      // A UTF-16 surrogate pair is one character, so one replacement.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
        const auto next = static_cast<char32_t>(in[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) ++i;
      }
      *at++ = '?';
    }
    ++i;
  }
  return static_cast<size_t>(at - out);
}

void AppendFileBytes(std::wstring_view text, std::string& bytes) {
  // Sized for the worst case first and written through a pointer. Storage the buffer already
  // has is reused.
  const size_t start = bytes.size();
  bytes.resize(start + text.size() * 2);
  bytes.resize(start + WriteFileBytes(text, bytes.data() + start));
}

void StoredBytes::Grow(size_t count) {
  // At least doubled, so that a composition that outgrows its estimate grows rarely.
  bytes_.resize(std::max(bytes_.size() * 2, used_ + count));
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

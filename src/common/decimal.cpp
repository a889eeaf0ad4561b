#include "common/decimal.h"

namespace vx {

namespace {

template <typename Char>
int32_t ReadWtoi(std::basic_string_view<Char> text) {
  size_t i = 0;
  while (i < text.size() && (static_cast<uint32_t>(text[i]) < 0x80 || sizeof(Char) > 1) &&
         IsWideSpace(static_cast<wchar_t>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate up to just past the 32-bit range; further digits cannot bring it back.
  int64_t magnitude = 0;
  constexpr int64_t kCap = int64_t{INT32_MAX} + 2;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t WtoiRules(std::wstring_view text) { return ReadWtoi(text); }
int32_t WtoiRules(std::string_view text) { return ReadWtoi(text); }

size_t WriteLongDecimal(uint64_t value, wchar_t* out) {
  // Counted first, then written from the last digit back, in place.
  size_t count = 1;
  for (uint64_t rest = value; rest >= 10; rest /= 10) ++count;
  // Values that fit 32 bits, nearly all arcs and counters, take the cheaper division.
  if (value <= UINT32_MAX) {
    auto narrow = static_cast<uint32_t>(value);
    for (size_t i = count; i > 0; --i, narrow /= 10) {
      out[i - 1] = static_cast<wchar_t>(L'0' + narrow % 10);
    }
  } else {
    for (size_t i = count; i > 0; --i, value /= 10) {
      out[i - 1] = static_cast<wchar_t>(L'0' + value % 10);
    }
  }
  return count;
}

void AppendFixedWidthDecimal(uint32_t value, size_t width, std::wstring& out) {
  constexpr size_t kMaxWidth = 10;  // 4294967295
  if (width > kMaxWidth) width = kMaxWidth;
  wchar_t digits[kMaxWidth];
  for (size_t i = width; i > 0; --i) {
    digits[i - 1] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  }
  out.append(digits, width);
}

}  // namespace vx

#include "common/decimal.h"

#include <bit>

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
  // Counted first, then written from the last digit back, in place, two digits per division.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  static constexpr uint64_t kPowers[] = {1u,
                                         10u,
                                         100u,
                                         1000u,
                                         10000u,
                                         100000u,
                                         1000000u,
                                         10000000u,
                                         100000000u,
                                         1000000000u,
                                         10000000000u,
                                         100000000000u,
                                         1000000000000u,
                                         10000000000000u,
                                         100000000000000u,
                                         1000000000000000u,
                                         10000000000000000u,
                                         100000000000000000u,
                                         1000000000000000000u,
                                         10000000000000000000u};
  // log10 from the count of bits (1233 / 4096 is just above log10 of 2), then one comparison.
  const size_t estimate = (static_cast<size_t>(std::bit_width(value)) * 1233) >> 12;
  const size_t count = value == 0 ? 1 : estimate + (value >= kPowers[estimate] ? 1 : 0);
  size_t at = count;
  const auto writePair = [&](size_t pair) {
    out[--at] = static_cast<wchar_t>(kPairs[2 * pair + 1]);
    out[--at] = static_cast<wchar_t>(kPairs[2 * pair]);
  };
  for (; value > UINT32_MAX; value /= 100) writePair(static_cast<size_t>(value % 100));
  // The rest, nearly all arcs and counters whole, with the cheaper 32-bit division.
  auto narrow = static_cast<uint32_t>(value);
  for (; narrow >= 100; narrow /= 100) writePair(narrow % 100);
  if (narrow >= 10) {
    writePair(narrow);
  } else {
    out[--at] = static_cast<wchar_t>(L'0' + narrow);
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

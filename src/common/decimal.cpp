#include "common/decimal.h"

namespace vx {

int32_t WtoiRules(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && IsWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // Accumulate up to just past the 32-bit range; further digits cannot bring it back.
  int64_t magnitude = 0;
  constexpr int64_t kCap = int64_t{INT32_MAX} + 2;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - L'0');
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace vx

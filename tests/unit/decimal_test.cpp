// The one decimal writer: the borders of its 32- and 64-bit paths, the sign and the padding; and
// the strict reader of what it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/decimal.h"

namespace vx {
namespace {

TEST(DecimalWriter, UnsignedAcrossTheNarrowAndWidePaths) {
  const struct {
    uint64_t value;
    const wchar_t* text;
  } cases[] = {
      {0, L"0"},
      {9, L"9"},
      {10, L"10"},
      {4294967295u, L"4294967295"},
      {4294967296u, L"4294967296"},
      {10000000000000000000u, L"10000000000000000000"},
      {std::numeric_limits<uint64_t>::max(), L"18446744073709551615"},
  };
  for (const auto& c : cases) {
    std::wstring text = L"x=";
    AppendUnsignedDecimal(c.value, text);
    EXPECT_EQ(text, std::wstring(L"x=") + c.text);
  }
  // Each side of every change in the count of digits, and odd and even counts of them.
  for (uint64_t power = 10; power <= 10000000000000000000u; power *= 10) {
    for (const uint64_t value : {power - 1, power, power + 1, power + power / 2 + 7}) {
      std::wstring text;
      AppendUnsignedDecimal(value, text);
      EXPECT_EQ(text, std::to_wstring(value));
    }
    if (power == 10000000000000000000u) break;
  }
}

TEST(DecimalWriter, SignedWritesTheMagnitudeOfEveryNegativeValue) {
  const struct {
    int64_t value;
    const wchar_t* text;
  } cases[] = {
      {0, L"0"},
      {-1, L"-1"},
      {-2147483648LL, L"-2147483648"},
      {std::numeric_limits<int64_t>::max(), L"9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), L"-9223372036854775808"},
  };
  for (const auto& c : cases) {
    std::wstring text;
    AppendSignedDecimal(c.value, text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(StrictDecimalReader, TakesWhatTheWriterWritesAndNothingElse) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    const wchar_t* text;
    std::optional<int64_t> value;
  } cases[] = {
      {L"0", 0},
      {L"-1", -1},
      {L"9223372036854775807", kMax},
      {L"-9223372036854775808", kMin},
      {L"9223372036854775808", std::nullopt},
      {L"-9223372036854775809", std::nullopt},
      {L"18446744073709551616", std::nullopt},
      {L"", std::nullopt},
      {L"-", std::nullopt},
      {L"+1", std::nullopt},
      {L" 1", std::nullopt},
      {L"1 ", std::nullopt},
      {L"0x10", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadStrictDecimal(std::wstring_view(c.text)), c.value) << c.text;
  }
  // The MIB scanner reads its numbers from bytes.
  EXPECT_EQ(ReadStrictDecimal(std::string_view("-42")), -42);
}

TEST(DecimalWriter, FixedWidthPadsAndKeepsTheLastDigits) {
  const struct {
    uint32_t value;
    size_t width;
    const wchar_t* text;
  } cases[] = {
      {7, 3, L"007"},     {0, 2, L"00"},       {59, 2, L"59"},
      {2026, 4, L"2026"}, {12345, 4, L"2345"}, {4294967295u, 10, L"4294967295"},
  };
  for (const auto& c : cases) {
    std::wstring text = L"-";
    AppendFixedWidthDecimal(c.value, c.width, text);
    EXPECT_EQ(text, std::wstring(L"-") + c.text) << c.value << " in " << c.width;
  }
}

}  // namespace
}  // namespace vx

// The program's own character tables against the system's, where the system is Windows, whose
// classes they must match.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>

#include "common/decimal.h"
#include "common/upper_case.h"

namespace vx {
namespace {

#ifdef _WIN32
// The list is Windows' own class, character for character over the whole basic plane.
TEST(WideSpace, MatchesTheSystemsSpaceClass) {
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const wchar_t c = static_cast<wchar_t>(code);
    WORD type = 0;
    ASSERT_TRUE(GetStringTypeW(CT_CTYPE1, &c, 1, &type));
    EXPECT_EQ(IsWideSpace(c), (type & C1_SPACE) != 0) << std::hex << code;
  }
}

// The table is the system's own, character for character over the whole basic plane: the
// capital that CharUpperBuffW gives, and one that CompareStringOrdinal takes as the same letter.
TEST(UpperCaseChar, MatchesTheSystemsUpperCasing) {
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const wchar_t c = static_cast<wchar_t>(code);
    wchar_t system = c;
    ASSERT_EQ(CharUpperBuffW(&system, 1), 1u);
    const wchar_t ours = UpperCaseChar(c);
    EXPECT_EQ(static_cast<uint32_t>(ours), static_cast<uint32_t>(system)) << std::hex << code;
    if (ours != c) {
      EXPECT_EQ(CompareStringOrdinal(&c, 1, &ours, 1, TRUE), CSTR_EQUAL) << std::hex << code;
    }
  }
}
#endif

}  // namespace
}  // namespace vx

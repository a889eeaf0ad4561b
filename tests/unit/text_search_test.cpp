// Find in the viewers: where a word is found from a place in either direction, with and without
// regard to case, and the capitals that the search without case compares.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/text_search.h"
#include "common/upper_case.h"

namespace vx {
namespace {

constexpr auto kDown = SearchDirection::down;
constexpr auto kUp = SearchDirection::up;
constexpr std::optional<size_t> kNone = std::nullopt;

struct FindCase {
  const char* name;
  std::wstring_view text;
  std::wstring_view needle;
  size_t from;
  bool matchCase;
  SearchDirection direction;
  std::optional<size_t> found;
};

// "Trap" at 0, 10 and 20 in ways of writing that differ in case only.
constexpr std::wstring_view kTraps = L"Trap from TRAP from trap";

const FindCase kFindCases[] = {
    {"down from the start", kTraps, L"trap", 0, false, kDown, 0},
    {"down takes a match that starts at the place", kTraps, L"trap", 10, false, kDown, 10},
    {"down from inside a match skips it", kTraps, L"trap", 1, false, kDown, 10},
    {"down from the last match's end finds none", kTraps, L"trap", 24, false, kDown, kNone},
    {"down with case finds only the same letters", kTraps, L"trap", 0, true, kDown, 20},
    {"down with case and no such letters", kTraps, L"tRAP", 0, true, kDown, kNone},
    {"up takes a match that ends at the place", kTraps, L"trap", 24, false, kUp, 20},
    {"up from inside a match skips it", kTraps, L"trap", 23, false, kUp, 10},
    {"up from before the first match's end finds none", kTraps, L"trap", 3, false, kUp, kNone},
    {"up with case", kTraps, L"TRAP", 24, true, kUp, 10},
    {"a place past the end counts as the end, up", kTraps, L"from", 1000, false, kUp, 15},
    {"a place past the end counts as the end, down", kTraps, L"trap", 1000, false, kDown, kNone},
    {"an empty needle finds nothing", kTraps, L"", 0, false, kDown, kNone},
    {"a needle longer than the text", L"Trap", L"Trap from", 0, false, kDown, kNone},
    {"an empty text", L"", L"x", 0, false, kUp, kNone},
    {"overlapping matches, down, one unit on", L"aaaa", L"aa", 1, true, kDown, 1},
    {"overlapping matches, up, the last that fits", L"aaaa", L"aa", 3, true, kUp, 1},
    {"a line end in the text is one more character", L"ab\r\r\nab", L"b\r", 0, true, kDown, 1},
    {"Latin-1 letters fold", L"Fehler: \u00C4RGER", L"\u00E4rger", 0, false, kDown, 8},
    {"y with diaeresis folds to its capital outside Latin-1", L"\u0178", L"\u00FF", 0, false, kDown,
     0},
    {"Latin Extended-A pairs fold", L"\u0160koda \u0141\u00F3d\u017A", L"\u0161koda \u0142", 0,
     false, kDown, 0},
    {"Greek folds", L"\u03A3\u03A5\u03A3\u03A4\u0397\u039C\u0391",
     L"\u03C3\u03C5\u03C3\u03C4\u03B7\u03BC\u03B1", 0, false, kDown, 0},
    {"Cyrillic folds, up",
     L"\u043E\u0448\u0438\u0431\u043A\u0430 \u041E\u0428\u0418\u0411\u041A\u0410",
     L"\u041E\u0448\u0438\u0431\u043A\u0430", 13, false, kUp, 7},
    {"fullwidth letters fold", L"\uFF34\uFF32\uFF21\uFF30", L"\uFF54\uFF52\uFF41\uFF50", 0, false,
     kDown, 0},
    {"with case, accented letters differ", L"\u00C4rger", L"\u00E4rger", 0, true, kDown, kNone},
    {"sharp s is not SS", L"STRASSE", L"stra\u00DFe", 0, false, kDown, kNone},
    {"dotless i is not I", L"LINK", L"l\u0131nk", 0, false, kDown, kNone},
    {"micro sign is not Greek capital mu", L"\u039C", L"\u00B5", 0, false, kDown, kNone},
    {"final sigma is not capital sigma", L"\u03A3", L"\u03C2", 0, false, kDown, kNone},
    {"titlecase Dz is not DZ", L"\u01C4", L"\u01C5", 0, false, kDown, kNone},
    // Past the basic plane Windows sees two surrogates, which have no case: no build folds it.
    {"Deseret letters do not fold", L"\U00010400", L"\U00010428", 0, false, kDown, kNone},
    {"a letter past the plane is found as itself", L"\U00010428", L"\U00010428", 1000, false, kUp,
     0},
};

TEST(FindInText, WhereTheWordIsFound) {
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindInText(c.text, c.from, {c.needle, c.matchCase, c.direction}), c.found);
  }
}

// Down from each match's end and up from each match's start walk the same matches in turn, as
// F3 and Shift+F3 do in a viewer.
TEST(FindInText, RepeatedSearchesWalkEveryMatchInBothDirections) {
  const std::wstring text = L"linkDown ifIndex.3 LINKDOWN linkUp linkdown";
  const std::wstring_view needle = L"linkdown";
  std::vector<size_t> downward;
  for (auto at = FindInText(text, 0, {needle}); at;
       at = FindInText(text, *at + needle.size(), {needle})) {
    downward.push_back(*at);
  }
  EXPECT_EQ(downward, (std::vector<size_t>{0, 19, 35}));
  std::vector<size_t> upward;
  const TextSearch up{needle, false, kUp};
  for (auto at = FindInText(text, text.size(), up); at; at = FindInText(text, *at, up)) {
    upward.push_back(*at);
  }
  EXPECT_EQ(upward, (std::vector<size_t>{35, 19, 0}));
}

TEST(UpperCaseChar, CapitalsOfSmallLettersOnly) {
  const struct {
    wchar_t c;
    wchar_t capital;
  } cases[] = {
      {L'a', L'A'},           {L'z', L'Z'},           {L'A', L'A'},
      {L'@', L'@'},           {L'{', L'{'},           {L'\u00E0', L'\u00C0'},
      {L'\u00F7', L'\u00F7'}, {L'\u00FE', L'\u00DE'}, {L'\u00FF', L'\u0178'},
      {L'\u0101', L'\u0100'}, {L'\u0100', L'\u0100'}, {L'\u0131', L'\u0131'},
      {L'\u01C6', L'\u01C4'}, {L'\u01C5', L'\u01C5'}, {L'\u03C9', L'\u03A9'},
      {L'\u0450', L'\u0400'}, {L'\u044F', L'\u042F'}, {L'\u0561', L'\u0531'},
      {L'\u1F80', L'\u1F88'}, {L'\u2170', L'\u2160'}, {L'\u24D0', L'\u24B6'},
      {L'\uAB70', L'\u13A0'}, {L'\uFF5A', L'\uFF3A'}, {L'\uFF5B', L'\uFF5B'},
      {L'\uFFFF', L'\uFFFF'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(UpperCaseChar(c.c)), static_cast<uint32_t>(c.capital))
        << std::hex << static_cast<uint32_t>(c.c);
  }
}

}  // namespace
}  // namespace vx

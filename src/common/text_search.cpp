#include "common/text_search.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "common/upper_case.h"

namespace vx {
namespace {

struct SameIgnoringCase {
  bool operator()(wchar_t a, wchar_t b) const { return UpperCaseChar(a) == UpperCaseChar(b); }
};
struct CapitalHash {
  size_t operator()(wchar_t c) const { return std::hash<wchar_t>{}(UpperCaseChar(c)); }
};

// The distance from `first` to the first match in [first, last), or nullopt. The same search
// serves both directions: backward it runs over reversed text with the reversed needle.
template <class Iterator>
std::optional<size_t> FirstMatch(Iterator first, Iterator last, Iterator needleFirst,
                                 Iterator needleLast, bool matchCase) {
  // Horspool skips ahead by up to the needle's length, which keeps a search through megabytes
  // of journal quick; the predicate and hash must agree, so both fold case or neither does.
  const auto match =
      matchCase
          ? std::search(first, last, std::boyer_moore_horspool_searcher(needleFirst, needleLast))
          : std::search(first, last,
                        std::boyer_moore_horspool_searcher(needleFirst, needleLast, CapitalHash{},
                                                           SameIgnoringCase{}));
  if (match == last) return std::nullopt;
  return static_cast<size_t>(std::distance(first, match));
}

}  // namespace

std::optional<size_t> FindInText(std::wstring_view text, size_t from, const TextSearch& search) {
  const std::wstring_view needle = search.needle;
  if (needle.empty()) return std::nullopt;
  from = std::min(from, text.size());
  if (search.direction == SearchDirection::down) {
    const auto found = FirstMatch(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                  needle.begin(), needle.end(), search.matchCase);
    if (!found) return std::nullopt;
    return from + *found;
  }
  // Backward: over text[0, from) read from its end; a match found k units before `from` ends
  // there and starts needle.size() earlier.
  const auto found = FirstMatch(text.rend() - static_cast<std::ptrdiff_t>(from), text.rend(),
                                needle.rbegin(), needle.rend(), search.matchCase);
  if (!found) return std::nullopt;
  return from - *found - needle.size();
}

}  // namespace vx

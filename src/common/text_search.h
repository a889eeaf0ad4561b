// Finding a word in a text, forward or backward from a place, with or without regard to case:
// what a viewer's Find asks of the text it shows.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace vx {

enum class SearchDirection { down, up };

struct TextSearch {
  std::wstring_view needle;
  bool matchCase = false;  // otherwise letters compare by their capitals (UpperCaseChar)
  SearchDirection direction = SearchDirection::down;
};

// The position of the first match that starts at or after `from` (down), or of the last match
// that ends at or before it (up); a `from` past the end counts as the end. Positions count
// wchar_t units, as the edit controls' selections do. No match, or an empty needle: nullopt.
std::optional<size_t> FindInText(std::wstring_view text, size_t from, const TextSearch& search);

}  // namespace vx

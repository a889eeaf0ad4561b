// The fixed anchors of the registration tree: they resolve names but never enter OidNameTable.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vx {

inline constexpr int kWellKnownRootCount = 14;

// The index of the root of this name, or -1.
int WellKnownRootIndex(std::wstring_view name);
std::span<const int32_t> WellKnownRootArcs(int index);

}  // namespace vx

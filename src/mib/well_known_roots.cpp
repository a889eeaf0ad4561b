#include "mib/well_known_roots_internal.h"

#include <array>
#include <vector>

namespace vx {

namespace {

struct Root {
  std::wstring_view name;
  std::vector<int32_t> arcs;
};

const std::array<Root, kWellKnownRootCount>& Roots() {
  static const std::array<Root, kWellKnownRootCount> roots = {{
      {L"iso", {1}},
      {L"org", {1, 3}},
      {L"dod", {1, 3, 6}},
      {L"internet", {1, 3, 6, 1}},
      {L"directory", {1, 3, 6, 1, 1}},
      {L"mgmt", {1, 3, 6, 1, 2}},
      {L"mib-2", {1, 3, 6, 1, 2, 1}},
      {L"transmission", {1, 3, 6, 1, 2, 1, 10}},
      {L"experimental", {1, 3, 6, 1, 3}},
      {L"private", {1, 3, 6, 1, 4}},
      {L"enterprises", {1, 3, 6, 1, 4, 1}},
      {L"security", {1, 3, 6, 1, 5}},
      {L"snmpV2", {1, 3, 6, 1, 6}},
      {L"snmpModules", {1, 3, 6, 1, 6, 3}},
  }};
  return roots;
}

}  // namespace

int WellKnownRootIndex(std::wstring_view name) {
  // Asked once per distinct name of a load; most names are longer than any root.
  if (name.size() < 3 || name.size() > 12) return -1;
  const auto& roots = Roots();
  for (int i = 0; i < kWellKnownRootCount; ++i) {
    if (roots[static_cast<size_t>(i)].name == name) return i;
  }
  return -1;
}

std::span<const int32_t> WellKnownRootArcs(int index) {
  return Roots()[static_cast<size_t>(index)].arcs;
}

}  // namespace vx

// Resolution of a name: parent by parent up to a name that is an anchor (a well-known root or a
// name of NameOidTable), each parent one level deeper, no level beyond kMaxResolveDepth. A
// definition that is missing or unusable ends it, and so does a cycle, which never reaches an
// anchor within the levels.
//
// What one resolution learns is remembered on every name it passed, as one of four kinds:
//  - none: nothing is known;
//  - exact: the name's OID and its distance to the anchor;
//  - at least: no anchor lies within so many links of the name;
//  - fail: the chain ends without an anchor (a missing or unusable definition).
// The next resolution that meets such a name stops there, so a name is followed once however
// many definitions and words lead to it. A memo holds while no name it relied on changes: a
// change of a name that a resolution passed voids every memo (the store's generation). Names
// that become anchors during the resolution pass change no OID, only distances: an exact memo
// still proves success, but a distance that proves failure (too deep, at least) must be of the
// current anchor epoch.
#include "mib/resolve_id_internal.h"

#include <vector>

#include "mib/well_known_roots_internal.h"

namespace vx {

namespace {

constexpr uint32_t kMaxResolveDepth = 64;

uint32_t RootOid(uint8_t root) {
  uint32_t& cached = Store().rootOids[root - 1];
  if (cached == 0) cached = InternOid(WellKnownRootArcs(root - 1)) + 1;
  return cached - 1;
}

void Remember(NameEntry& entry, MemoKind kind, uint32_t distance, uint32_t oid) {
  const MibStore& s = Store();
  entry.memoKind = kind;
  entry.memoDistance = distance;
  entry.memoOid = oid;
  entry.memoStamp = s.generation;
  entry.memoEpoch = s.anchorEpoch;
}

// The scratch path of one resolution, kept for its storage.
std::vector<uint32_t>& Path() {
  static std::vector<uint32_t>& path = *new std::vector<uint32_t>;
  return path;
}

}  // namespace

uint32_t AnchorOid(const NameEntry& entry) {
  if (entry.root != 0) return RootOid(entry.root);
  return entry.oid;
}

uint32_t ResolveId(uint32_t start) {
  MibStore& s = Store();
  std::vector<uint32_t>& path = Path();
  path.clear();
  uint32_t current = start;
  uint32_t level = 0;
  uint32_t found = kNoId;
  uint32_t foundDistance = 0;
  bool endsWithout = false;  // the chain ends in a missing or unusable definition
  for (;;) {
    ++s.resolutionSteps;
    NameEntry& entry = s.names[current];
    entry.watchStamp = s.generation;
    if (const uint32_t anchor = AnchorOid(entry); anchor != kNoId) {
      found = anchor;
      break;
    }
    if (entry.memoStamp == s.generation) {
      if (entry.memoKind == MemoKind::kFail) {
        endsWithout = true;
        break;
      }
      const bool sameEpoch = entry.memoEpoch == s.anchorEpoch;
      if (entry.memoKind == MemoKind::kExact) {
        if (level + entry.memoDistance <= kMaxResolveDepth) {
          found = entry.memoOid;
          foundDistance = entry.memoDistance;
          break;
        }
        if (sameEpoch) break;  // too deep
      } else if (entry.memoKind == MemoKind::kAtLeast && sameEpoch &&
                 level + entry.memoDistance > kMaxResolveDepth) {
        break;
      }
    }
    if (!entry.pending || entry.arc < 0) {
      endsWithout = true;
      break;
    }
    if (level == kMaxResolveDepth) break;  // the parent would lie one level too deep
    path.push_back(current);
    current = entry.parent;
    ++level;
  }
  if (found != kNoId) {
    uint32_t oid = found;
    uint32_t distance = foundDistance;
    for (size_t i = path.size(); i-- > 0;) {
      NameEntry& entry = s.names[path[i]];
      oid = InternChildOid(oid, entry.arc);
      Remember(entry, MemoKind::kExact, ++distance, oid);
    }
    return oid;
  }
  for (size_t i = 0; i < path.size(); ++i) {
    NameEntry& entry = s.names[path[i]];
    if (endsWithout) {
      Remember(entry, MemoKind::kFail, 0, kNoId);
      continue;
    }
    // Started at level i, it found no anchor up to level kMaxResolveDepth.
    const auto atLeast = static_cast<uint32_t>(kMaxResolveDepth + 1 - i);
    const bool known = entry.memoStamp == s.generation && entry.memoEpoch == s.anchorEpoch &&
                       entry.memoKind == MemoKind::kAtLeast && entry.memoDistance >= atLeast;
    if (!known) Remember(entry, MemoKind::kAtLeast, atLeast, kNoId);
  }
  return kNoId;
}

}  // namespace vx

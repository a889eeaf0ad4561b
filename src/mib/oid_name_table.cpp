#include "mib/oid_name_table.h"

#include <utility>

#include "mib/mib_store.h"
#include "mib/well_known_roots.h"

namespace vx {

std::mutex MibTableLock;
// Views without state of their own; the store behind them lives until the process ends.
OidNameView& OidNameTable = *new OidNameView;
NameOidView& NameOidTable = *new NameOidView;
PendingDefinitionView& PendingDefinitions = *new PendingDefinitionView;
PendingOrderView& PendingOrder = *new PendingOrderView;

namespace {

constexpr uint32_t kMaxResolveDepth = 64;

uint64_t resolutionSteps = 0;

uint32_t RootOid(uint8_t root) {
  uint32_t& cached = Store().rootOids[root - 1];
  if (cached == 0) cached = InternOid(WellKnownRootArcs(root - 1)) + 1;
  return cached - 1;
}

// The OID a name stands for without following a definition: its well-known root first, then
// what NameOidTable holds; kNoId when neither.
uint32_t AnchorOid(const NameEntry& entry) {
  if (entry.root != 0) return RootOid(entry.root);
  return entry.oid;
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

// Resolution of a name at a depth: parent by parent up to a name that is an anchor (a
// well-known root or a name of NameOidTable), each parent one level deeper, no level beyond
// kMaxResolveDepth. A definition that is missing or unusable ends it, and so does a cycle,
// which never reaches an anchor within the levels.
//
// What one resolution learns is remembered on every name it passed: the OID and the distance
// to the anchor (exact), that no anchor lies within so many links (at least), or that the
// chain ends without one (fail). The next resolution that meets such a name stops there, so a
// name is followed once however many definitions and words lead to it. A change of a name that
// a memo relied on voids all memos (generation). Names that become anchors during the
// resolution pass change no OID, only distances: exact memos still prove success, and a
// distance that proves failure must be of the current anchor epoch.
uint32_t ResolveId(uint32_t start, uint32_t depth) {
  if (depth > kMaxResolveDepth) return kNoId;
  MibStore& s = Store();
  std::vector<uint32_t>& path = Path();
  path.clear();
  uint32_t current = start;
  uint32_t level = depth;
  uint32_t found = kNoId;
  uint32_t foundDistance = 0;
  bool endsWithout = false;  // the chain ends in a missing or unusable definition
  for (;;) {
    ++resolutionSteps;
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
    if (!entry.pending || !entry.valid || entry.arc < 0) {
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
    // Started at level depth + i, it found no anchor up to level kMaxResolveDepth.
    const auto atLeast = static_cast<uint32_t>(kMaxResolveDepth + 1 - depth - i);
    const bool known = entry.memoStamp == s.generation && entry.memoEpoch == s.anchorEpoch &&
                       entry.memoKind == MemoKind::kAtLeast && entry.memoDistance >= atLeast;
    if (!known) Remember(entry, MemoKind::kAtLeast, atLeast, kNoId);
  }
  return kNoId;
}

// The name's id; a well-known root that no definition has named yet is added, since it
// resolves all the same.
template <typename Char>
uint32_t KnownName(std::basic_string_view<Char> name) {
  const uint32_t id = FindName(name);
  if (id != kNoId || name.size() > 12) return id;
  std::wstring wide(name.begin(), name.end());
  return WellKnownRootIndex(wide) >= 0 ? InternName(std::wstring_view(wide)) : kNoId;
}

template <typename Char>
bool AppendResolved(std::basic_string_view<Char> name, OidArcs& arcs) {
  const uint32_t id = KnownName(name);
  if (id == kNoId) return false;
  const uint32_t oid = ResolveId(id, 0);
  if (oid == kNoId) return false;
  AppendOidArcs(oid, arcs);
  return true;
}

void RecordOid(uint32_t name, uint32_t oid) {
  SetNameOid(name, oid);
  NameOidIfUnnamed(oid, name);
}

template <typename Char>
void StorePending(std::basic_string_view<Char> name, std::basic_string_view<Char> parent,
                  int32_t arc) {
  const uint32_t id = InternName(name);
  SetPending(id, InternName(parent), arc, true);
}

}  // namespace

void ClearMibTables() {
  ResetStore();
  resolutionSteps = 0;
}

void StorePendingDefinition(const std::wstring& name, MibDefinition definition) {
  const uint32_t id = InternName(std::wstring_view(name));
  SetPending(id, InternName(std::wstring_view(definition.parent)), definition.arc,
             definition.valid);
}

void StorePendingDefinition(std::wstring_view name, std::wstring_view parent, int32_t arc) {
  StorePending(name, parent, arc);
}

void StorePendingDefinition(std::string_view name, std::string_view parent, int32_t arc) {
  StorePending(name, parent, arc);
}

bool ResolveName(const std::wstring& name, OidArcs& arcs, int depth) {
  if (depth < 0) depth = 0;
  const uint32_t id = KnownName(std::wstring_view(name));
  if (id == kNoId) return false;
  const uint32_t oid = ResolveId(id, static_cast<uint32_t>(depth));
  if (oid == kNoId) return false;
  arcs.clear();
  AppendOidArcs(oid, arcs);
  return true;
}

std::wstring ResolveNameToOid(const std::wstring& name) {
  OidArcs arcs;
  if (!ResolveName(name, arcs, 0)) return {};
  return JoinOid(arcs);
}

bool AppendResolvedArcs(std::wstring_view name, OidArcs& arcs) {
  return AppendResolved(name, arcs);
}

bool AppendResolvedArcs(std::string_view name, OidArcs& arcs) { return AppendResolved(name, arcs); }

void RecordResolvedName(const std::wstring& name, const std::wstring& oidText) {
  const uint32_t oid = InternOid(SplitOid(oidText));
  if (oid != kNoId) RecordOid(InternName(std::wstring_view(name)), oid);
}

void RecordResolvedName(std::wstring_view name, std::span<const int32_t> arcs) {
  const uint32_t oid = InternOid(arcs);
  if (oid != kNoId) RecordOid(InternName(name), oid);
}

void ResolvePendingDefinitions() {
  MibStore& s = Store();
  for (size_t i = 0; i < s.pendingOrder.size(); ++i) {
    const uint32_t name = s.pendingOrder[i];
    if (s.names[name].length == 0) continue;
    const uint32_t oid = ResolveId(name, 0);
    if (oid == kNoId) continue;
    // The name's OID is the one its chain gives, so recording it changes no memo's OID; it
    // only shortens the chains through it.
    NameEntry& entry = s.names[name];
    if (AnchorOid(entry) == kNoId) ++s.anchorEpoch;
    entry.oid = oid;
    NameOidIfUnnamed(oid, name);
  }
}

namespace {

uint64_t oidLookupSteps = 0;  // guarded by MibTableLock

// The arcs of a lookup, in place for any OID a trap carries in practice.
class LookupArcs {
 public:
  explicit LookupArcs(size_t count) {
    if (count > kInPlace) longer_.resize(count);
    data_ = count > kInPlace ? longer_.data() : inPlace_;
  }
  int32_t* data() { return data_; }

 private:
  static constexpr size_t kInPlace = 128;
  int32_t inPlace_[kInPlace];
  std::vector<int32_t> longer_;
  int32_t* data_;
};

// The name of the OID of these arcs into name; the caller holds MibTableLock.
bool NameOfArcs(std::span<const int32_t> arcs, uint32_t hash, std::wstring& name) {
  const uint32_t oid = FindOid(arcs, hash);
  if (oid == kNoId || Store().oids[oid].name == kNoId) return false;
  name.assign(NameText(Store().oids[oid].name));
  return true;
}

}  // namespace

std::wstring LookupOidName(const std::wstring& oidText) {
  // Read as JoinOid writes (any other form is in no table), hashed on the way.
  LookupArcs arcs(oidText.size() / 2 + 1);
  size_t count = 0;
  uint32_t hash = kOidHashSeed;
  const bool joined = ForEachJoinedArc(oidText, [&](int32_t arc) {
    arcs.data()[count++] = arc;
    hash = OidHashStep(hash, arc);
  });
  if (!joined) return {};
  std::wstring name;
  std::lock_guard<std::mutex> hold(MibTableLock);
  oidLookupSteps += count;
  NameOfArcs(std::span<const int32_t>(arcs.data(), count), hash, name);
  return name;
}

bool LookupOidName(std::span<const uint64_t> arcs, std::wstring& name) {
  name.clear();
  LookupArcs narrow(arcs.size());
  uint32_t hash = kOidHashSeed;
  for (size_t i = 0; i < arcs.size(); ++i) {
    // Stored arcs are of 32 bits; a larger one is in no stored OID.
    if (arcs[i] > static_cast<uint64_t>(INT32_MAX)) return false;
    narrow.data()[i] = static_cast<int32_t>(arcs[i]);
    hash = OidHashStep(hash, narrow.data()[i]);
  }
  std::lock_guard<std::mutex> hold(MibTableLock);
  oidLookupSteps += arcs.size();
  return NameOfArcs(std::span<const int32_t>(narrow.data(), arcs.size()), hash, name);
}

size_t LookupNamedPrefix(std::span<const uint64_t> arcs, std::wstring& name) {
  name.clear();
  std::lock_guard<std::mutex> hold(MibTableLock);
  const MibStore& s = Store();
  uint32_t oid = kNoId;
  uint32_t named = kNoId;
  size_t namedLength = 0;
  for (size_t i = 0; i < arcs.size(); ++i) {
    ++oidLookupSteps;
    // Stored arcs are of 32 bits; a larger one is in no stored OID.
    if (arcs[i] > static_cast<uint64_t>(INT32_MAX)) break;
    oid = FindChildOid(oid, static_cast<int32_t>(arcs[i]));
    if (oid == kNoId) break;
    if (s.oids[oid].name != kNoId) {
      named = s.oids[oid].name;
      namedLength = i + 1;
    }
  }
  if (named != kNoId) name.assign(NameText(named));
  return namedLength;
}

uint64_t OidLookupSteps() {
  std::lock_guard<std::mutex> hold(MibTableLock);
  return oidLookupSteps;
}

int32_t OidMappingCount() {
  std::lock_guard<std::mutex> hold(MibTableLock);
  return static_cast<int32_t>(Store().namedOids);
}

uint64_t ResolutionSteps() { return resolutionSteps; }

}  // namespace vx

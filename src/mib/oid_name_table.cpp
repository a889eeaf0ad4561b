// The tables' lock, what the parser records into them, the resolution pass, and the lookups.
#include <utility>

#include "mib/mib.h"
#include "mib/mib_internal.h"
#include "mib/mib_store_internal.h"
#include "mib/resolve_id_internal.h"
#include "mib/well_known_roots_internal.h"

namespace vx {

std::mutex MibTableLock;

namespace {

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
  const uint32_t oid = ResolveId(id);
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
  SetPending(id, InternName(parent), arc);
}

}  // namespace

void ClearMibTables() { ResetStore(); }

void StorePendingDefinition(std::wstring_view name, std::wstring_view parent, int32_t arc) {
  StorePending(name, parent, arc);
}

void StorePendingDefinition(std::string_view name, std::string_view parent, int32_t arc) {
  StorePending(name, parent, arc);
}

bool AppendResolvedArcs(std::wstring_view name, OidArcs& arcs) {
  return AppendResolved(name, arcs);
}

bool AppendResolvedArcs(std::string_view name, OidArcs& arcs) { return AppendResolved(name, arcs); }

void RecordResolvedName(std::wstring_view name, std::span<const int32_t> arcs) {
  const uint32_t oid = InternOid(arcs);
  if (oid != kNoId) RecordOid(InternName(name), oid);
}

void ResolvePendingDefinitions() {
  MibStore& s = Store();
  for (size_t i = 0; i < s.pendingOrder.size(); ++i) {
    const uint32_t name = s.pendingOrder[i];
    if (s.names[name].length == 0) continue;
    const uint32_t oid = ResolveId(name);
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

uint64_t ResolutionSteps() {
  std::lock_guard<std::mutex> hold(MibTableLock);
  return Store().resolutionSteps;
}

}  // namespace vx

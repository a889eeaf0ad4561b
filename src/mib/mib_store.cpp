#include "mib/mib_store_internal.h"

#include <algorithm>
#include <array>

#include "mib/well_known_roots_internal.h"

namespace vx {

namespace {

// Lives until the process ends and is never torn down: freeing it would only delay the exit.
MibStore& store = *new MibStore;

template <typename Char>
uint32_t AddNameOf(std::basic_string_view<Char> name, uint32_t hash) {
  MibStore& s = Store();
  NameEntry entry;
  entry.offset = static_cast<uint32_t>(s.chars.size());
  entry.length = static_cast<uint32_t>(name.size());
  entry.hash = hash;
  for (const Char c : name) s.chars.push_back(static_cast<wchar_t>(c));
  const std::wstring_view text(s.chars.data() + entry.offset, name.size());
  entry.root = static_cast<uint8_t>(WellKnownRootIndex(text) + 1);
  const auto id = static_cast<uint32_t>(s.names.size());
  s.names.push_back(entry);
  s.nameIndex.Insert(id, hash);
  return id;
}

}  // namespace

MibStore& Store() { return store; }

void ResetStore() {
  // Fresh containers rather than clear(): a reload after a huge file gives its memory back.
  store = MibStore{};
}

std::wstring_view NameText(uint32_t id) {
  const NameEntry& entry = store.names[id];
  return std::wstring_view(store.chars.data() + entry.offset, entry.length);
}

uint32_t AddName(std::wstring_view name, uint32_t hash) { return AddNameOf(name, hash); }
uint32_t AddName(std::string_view asciiName, uint32_t hash) { return AddNameOf(asciiName, hash); }

void ForgetResolutions() { ++store.generation; }

namespace {

void Touch(uint32_t name) {
  if (store.names[name].watchStamp == store.generation) ForgetResolutions();
}

}  // namespace

void SetPending(uint32_t name, uint32_t parent, int32_t arc) {
  Touch(name);
  NameEntry& entry = store.names[name];
  if (!entry.pending) store.pendingOrder.push_back(name);
  entry.pending = true;
  entry.parent = parent;
  entry.arc = arc;
}

void SetNameOid(uint32_t name, uint32_t oid) {
  if (store.names[name].oid == oid) return;
  Touch(name);
  store.names[name].oid = oid;
}

void NameOidIfUnnamed(uint32_t oid, uint32_t name) {
  if (store.oids[oid].name != kNoId) return;
  store.oids[oid].name = name;
  ++store.namedOids;
}

namespace {

uint32_t ChildHash(uint32_t parent, int32_t arc) {
  return OidHashStep(parent == kNoId ? kOidHashSeed : store.oids[parent].hash, arc);
}

uint32_t FindChild(uint32_t parent, int32_t arc, uint32_t hash) {
  return store.oidIndex.Find(hash, [&](uint32_t id) {
    return store.oidLinks[id].parent == parent && store.oidLinks[id].arc == arc;
  });
}

}  // namespace

uint32_t FindChildOid(uint32_t parent, int32_t arc) {
  return FindChild(parent, arc, ChildHash(parent, arc));
}

uint32_t InternChildOid(uint32_t parent, int32_t arc) {
  const uint32_t hash = ChildHash(parent, arc);
  const uint32_t found = FindChild(parent, arc, hash);
  if (found != kNoId) return found;
  store.oidLinks.push_back(OidLink{parent, arc});
  OidEntry entry;
  entry.hash = hash;
  entry.length = parent == kNoId ? 1 : store.oids[parent].length + 1;
  const auto id = static_cast<uint32_t>(store.oids.size());
  store.oids.push_back(entry);
  store.oidIndex.Insert(id, hash);
  return id;
}

uint32_t InternOid(std::span<const int32_t> arcs) {
  uint32_t oid = kNoId;
  for (const int32_t arc : arcs) oid = InternChildOid(oid, arc);
  return oid;
}

uint32_t FindOid(std::span<const int32_t> arcs, uint32_t hash) {
  if (arcs.empty()) return kNoId;
  return store.oidIndex.Find(hash, [&](uint32_t id) {
    if (store.oids[id].length != arcs.size()) return false;
    // Compared from the last arc up the tree, where OIDs that share a prefix differ.
    for (size_t i = arcs.size(); i-- > 0; id = store.oidLinks[id].parent) {
      if (store.oidLinks[id].arc != arcs[i]) return false;
    }
    return true;
  });
}

uint32_t FindOid(std::span<const int32_t> arcs) {
  uint32_t hash = kOidHashSeed;
  for (const int32_t arc : arcs) hash = OidHashStep(hash, arc);
  return FindOid(arcs, hash);
}

void AppendOidArcs(uint32_t oid, std::vector<int32_t>& arcs) {
  const size_t start = arcs.size();
  for (; oid != kNoId; oid = store.oidLinks[oid].parent) arcs.push_back(store.oidLinks[oid].arc);
  std::reverse(arcs.begin() + static_cast<std::ptrdiff_t>(start), arcs.end());
}

}  // namespace vx

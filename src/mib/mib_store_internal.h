// The storage behind the OID name tables: every name once in one character arena, every OID once
// as a node of a tree (its parent OID and its last arc), and two flat indexes that find them.
// A name's entry carries what each table says of it (its OID, its pending definition), so the
// tables need no entry of their own. The caller holds MibTableLock throughout.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mib/flat_index_internal.h"

namespace vx {

// What resolution remembers of a name between calls (see resolve_id.cpp).
enum class MemoKind : uint8_t { kNone, kExact, kAtLeast, kFail };

struct NameEntry {
  uint32_t offset = 0;  // in MibStore::chars
  uint32_t length = 0;
  uint32_t hash = 0;
  uint32_t oid = kNoId;     // NameOidTable: the OID recorded for this name
  uint32_t parent = kNoId;  // PendingDefinitions: the parent name, while pending
  int32_t arc = -1;
  bool pending = false;
  uint8_t root = 0;  // 1 + the index of the well-known root of this name, or 0
  MemoKind memoKind = MemoKind::kNone;
  uint32_t memoDistance = 0;
  uint32_t memoOid = kNoId;
  uint32_t memoStamp = 0;   // the generation of the memo; a memo of another one is void
  uint32_t memoEpoch = 0;   // the anchor epoch the memo's distance was measured in
  uint32_t watchStamp = 0;  // the last generation in which a resolution passed this name
};

// Where an OID sits in the tree; apart from the rest of its entry, so that comparing an OID
// arc by arc up the tree touches 8 bytes per arc.
struct OidLink {
  uint32_t parent = kNoId;  // kNoId for an OID of one arc
  int32_t arc = 0;
};

struct OidEntry {
  uint32_t hash = 0;  // of the whole arc sequence
  uint32_t length = 0;
  uint32_t name = kNoId;  // OidNameTable: the name this OID shows, or kNoId
};

struct MibStore {
  std::vector<wchar_t> chars;
  std::vector<NameEntry> names;
  FlatIndex nameIndex;
  std::vector<OidLink> oidLinks;
  std::vector<OidEntry> oids;
  FlatIndex oidIndex;
  std::vector<uint32_t> pendingOrder;  // PendingOrder
  size_t namedOids = 0;                // the size of OidNameTable
  uint32_t rootOids[16] = {};          // 1 + the OID of each well-known root once interned
  // A resolution's memo holds while no name it passed changes (generation) and, for a
  // distance, while no name became an anchor (epoch).
  uint32_t generation = 1;
  uint32_t anchorEpoch = 0;
  uint64_t resolutionSteps = 0;  // ResolutionSteps
};

MibStore& Store();
void ResetStore();

// ---- Names.

inline uint32_t NameHashStep(uint32_t hash, uint32_t unit) { return (hash ^ unit) * 16777619u; }
inline constexpr uint32_t kNameHashSeed = 2166136261u;

// Code units as they would be widened: the byte form is only used for ASCII text.
template <typename Char>
uint32_t HashName(std::basic_string_view<Char> name) {
  uint32_t hash = kNameHashSeed;
  for (const Char c : name) hash = NameHashStep(hash, static_cast<uint32_t>(c));
  return hash;
}

std::wstring_view NameText(uint32_t id);

template <typename Char>
bool NameIs(uint32_t id, std::basic_string_view<Char> name) {
  const NameEntry& entry = Store().names[id];
  if (entry.length != name.size()) return false;
  const wchar_t* text = Store().chars.data() + entry.offset;
  for (size_t i = 0; i < name.size(); ++i) {
    if (static_cast<uint32_t>(text[i]) != static_cast<uint32_t>(name[i])) return false;
  }
  return true;
}

template <typename Char>
uint32_t FindName(std::basic_string_view<Char> name, uint32_t hash) {
  return Store().nameIndex.Find(hash, [&](uint32_t id) { return NameIs(id, name); });
}

template <typename Char>
uint32_t FindName(std::basic_string_view<Char> name) {
  return FindName(name, HashName(name));
}

uint32_t AddName(std::wstring_view name, uint32_t hash);
uint32_t AddName(std::string_view asciiName, uint32_t hash);

// The name's id, adding it on first sight.
template <typename Char>
uint32_t InternName(std::basic_string_view<Char> name) {
  const uint32_t hash = HashName(name);
  const uint32_t found = FindName(name, hash);
  return found != kNoId ? found : AddName(name, hash);
}

// ---- Changes, which void the memos of resolutions that passed the name.

// Stores name's pending definition, replacing an earlier one; a new one joins pendingOrder.
void SetPending(uint32_t name, uint32_t parent, int32_t arc);
// NameOidTable: the name's OID, replacing an earlier one.
void SetNameOid(uint32_t name, uint32_t oid);
// OidNameTable: the OID's name, unless it has one already (the first name stays).
void NameOidIfUnnamed(uint32_t oid, uint32_t name);
// Voids every memo.
void ForgetResolutions();

// ---- OIDs.

// One multiplication per arc: the index spreads the result's high bits (FlatIndex).
inline uint32_t OidHashStep(uint32_t hash, int32_t arc) {
  return (hash ^ static_cast<uint32_t>(arc)) * 0x9E3779B1u + 0x7F4A7C15u;
}
inline constexpr uint32_t kOidHashSeed = 0x27D4EB2Fu;

// The child OID parent.arc (parent kNoId: the OID of the single arc), adding it on first sight.
uint32_t InternChildOid(uint32_t parent, int32_t arc);
// The same child when the tree has it, or kNoId.
uint32_t FindChildOid(uint32_t parent, int32_t arc);
uint32_t InternOid(std::span<const int32_t> arcs);
// The OID of exactly these arcs, hash being theirs, or kNoId.
uint32_t FindOid(std::span<const int32_t> arcs, uint32_t hash);
uint32_t FindOid(std::span<const int32_t> arcs);

void AppendOidArcs(uint32_t oid, std::vector<int32_t>& arcs);

}  // namespace vx

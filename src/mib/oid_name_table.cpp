#include "mib/oid_name_table.h"

#include <utility>

#include "common/decimal.h"

namespace vx {

std::mutex MibTableLock;
// The tables live until the process ends and are never torn down: freeing tens of thousands of
// entries one by one would only delay the exit.
std::unordered_map<std::wstring, std::wstring>& OidNameTable =
    *new std::unordered_map<std::wstring, std::wstring>;
std::unordered_map<std::wstring, std::wstring>& NameOidTable =
    *new std::unordered_map<std::wstring, std::wstring>;
std::unordered_map<std::wstring, MibDefinition>& PendingDefinitions =
    *new std::unordered_map<std::wstring, MibDefinition>;
std::vector<const std::wstring*>& PendingOrder = *new std::vector<const std::wstring*>;

namespace {

constexpr int kMaxResolveDepth = 64;

// The fixed anchors of the registration tree. They resolve names but never enter OidNameTable.
const std::unordered_map<std::wstring, std::wstring>& WellKnownRoots() {
  static const std::unordered_map<std::wstring, std::wstring> roots = {
      {L"iso", L"1"},
      {L"org", L"1.3"},
      {L"dod", L"1.3.6"},
      {L"internet", L"1.3.6.1"},
      {L"directory", L"1.3.6.1.1"},
      {L"mgmt", L"1.3.6.1.2"},
      {L"mib-2", L"1.3.6.1.2.1"},
      {L"transmission", L"1.3.6.1.2.1.10"},
      {L"experimental", L"1.3.6.1.3"},
      {L"private", L"1.3.6.1.4"},
      {L"enterprises", L"1.3.6.1.4.1"},
      {L"security", L"1.3.6.1.5"},
      {L"snmpV2", L"1.3.6.1.6"},
      {L"snmpModules", L"1.3.6.1.6.3"},
  };
  return roots;
}

}  // namespace

void ClearMibTables() {
  PendingDefinitions.clear();
  PendingOrder.clear();
  NameOidTable.clear();
  OidNameTable.clear();
}

void StorePendingDefinition(const std::wstring& name, MibDefinition definition) {
  const auto [entry, isNew] = PendingDefinitions.insert_or_assign(name, std::move(definition));
  if (isNew) PendingOrder.push_back(&entry->first);
}

OidArcs SplitOid(const std::wstring& oidText) {
  OidArcs arcs;
  size_t start = 0;
  while (start <= oidText.size()) {
    size_t dot = oidText.find(L'.', start);
    if (dot == std::wstring::npos) dot = oidText.size();
    if (dot > start)
      arcs.push_back(WtoiRules(std::wstring_view(oidText).substr(start, dot - start)));
    start = dot + 1;
  }
  return arcs;
}

std::wstring JoinOid(const OidArcs& arcs) {
  // One buffer for the whole text: a reload joins tens of thousands of OIDs.
  std::wstring text;
  text.reserve(arcs.size() * 4);
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (i > 0) text.push_back(L'.');
    AppendSignedDecimal(arcs[i], text);
  }
  return text;
}

bool ResolveName(const std::wstring& name, OidArcs& arcs, int depth) {
  if (depth > kMaxResolveDepth) return false;
  const auto& roots = WellKnownRoots();
  if (auto root = roots.find(name); root != roots.end()) {
    arcs = SplitOid(root->second);
    return true;
  }
  if (auto known = NameOidTable.find(name); known != NameOidTable.end()) {
    arcs = SplitOid(known->second);
    return true;
  }
  const auto pending = PendingDefinitions.find(name);
  if (pending == PendingDefinitions.end()) return false;
  const MibDefinition& definition = pending->second;
  if (!definition.valid || definition.arc < 0) return false;
  OidArcs parentArcs;
  if (!ResolveName(definition.parent, parentArcs, depth + 1)) return false;
  parentArcs.push_back(definition.arc);
  arcs = std::move(parentArcs);
  return true;
}

std::wstring ResolveNameToOid(const std::wstring& name) {
  OidArcs arcs;
  if (!ResolveName(name, arcs, 0)) return {};
  return JoinOid(arcs);
}

void RecordResolvedName(const std::wstring& name, const std::wstring& oidText) {
  NameOidTable[name] = oidText;
  OidNameTable.try_emplace(oidText, name);  // the first name recorded for an OID stays
}

void ResolvePendingDefinitions() {
  for (const std::wstring* name : PendingOrder) {
    if (name->empty()) continue;
    const std::wstring oid = ResolveNameToOid(*name);
    if (!oid.empty()) RecordResolvedName(*name, oid);
  }
}

std::wstring LookupOidName(const std::wstring& oidText) {
  std::lock_guard<std::mutex> hold(MibTableLock);
  const auto found = OidNameTable.find(oidText);
  return found == OidNameTable.end() ? std::wstring() : found->second;
}

int32_t OidMappingCount() {
  std::lock_guard<std::mutex> hold(MibTableLock);
  return static_cast<int32_t>(OidNameTable.size());
}

}  // namespace vx

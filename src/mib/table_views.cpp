#include "mib/table_views.h"

#include <stdexcept>
#include <string_view>

#include "mib/mib_store.h"
#include "mib/oid_text.h"

namespace vx {

namespace {

uint32_t OidOfText(const std::wstring& oidText) {
  OidArcs arcs;
  return ReadJoinedOid(oidText, arcs) ? FindOid(arcs) : kNoId;
}

uint32_t NameOf(const std::wstring& name) { return FindName(std::wstring_view(name)); }

uint32_t NameCount() { return static_cast<uint32_t>(Store().names.size()); }

}  // namespace

// ---- OidNameTable

void OidNameView::Slot::operator=(const std::wstring& name) const {
  const uint32_t oid = InternOid(SplitOid(oidText));
  if (oid == kNoId) return;
  OidEntry& entry = Store().oids[oid];
  if (entry.name == kNoId) ++Store().namedOids;
  entry.name = InternName(std::wstring_view(name));
}

std::wstring OidNameView::at(const std::wstring& oidText) const {
  const uint32_t oid = OidOfText(oidText);
  if (oid == kNoId || Store().oids[oid].name == kNoId) throw std::out_of_range("OidNameTable");
  return std::wstring(NameText(Store().oids[oid].name));
}

void OidNameView::clear() {
  for (OidEntry& entry : Store().oids) entry.name = kNoId;
  Store().namedOids = 0;
}

uint32_t OidNameView::NextPresent(uint32_t at) {
  const auto& oids = Store().oids;
  while (at < oids.size() && oids[at].name == kNoId) ++at;
  return at;
}

OidNameView::value_type OidNameView::EntryAt(uint32_t at) {
  return {OidText(at), std::wstring(NameText(Store().oids[at].name))};
}

uint32_t OidNameView::EndIndex() { return static_cast<uint32_t>(Store().oids.size()); }
size_t OidNameView::Count() { return Store().namedOids; }

bool operator==(const OidNameView& view,
                const std::unordered_map<std::wstring, std::wstring>& table) {
  if (view.size() != table.size()) return false;
  for (const auto& [oid, name] : view) {
    const auto found = table.find(oid);
    if (found == table.end() || found->second != name) return false;
  }
  return true;
}

// ---- NameOidTable

void NameOidView::Slot::operator=(const std::wstring& oidText) const {
  const uint32_t oid = InternOid(SplitOid(oidText));
  if (oid == kNoId) return;
  SetNameOid(InternName(std::wstring_view(name)), oid);
}

std::wstring NameOidView::at(const std::wstring& name) const {
  const uint32_t id = NameOf(name);
  if (id == kNoId || Store().names[id].oid == kNoId) throw std::out_of_range("NameOidTable");
  return OidText(Store().names[id].oid);
}

NameOidView::iterator NameOidView::find(const std::wstring& name) const {
  const uint32_t id = NameOf(name);
  return id == kNoId || Store().names[id].oid == kNoId ? end() : iterator(id);
}

void NameOidView::clear() {
  for (NameEntry& entry : Store().names) entry.oid = kNoId;
  ForgetResolutions();
}

uint32_t NameOidView::NextPresent(uint32_t at) {
  const auto& names = Store().names;
  while (at < names.size() && names[at].oid == kNoId) ++at;
  return at;
}

NameOidView::value_type NameOidView::EntryAt(uint32_t at) {
  return {std::wstring(NameText(at)), OidText(Store().names[at].oid)};
}

uint32_t NameOidView::EndIndex() { return NameCount(); }

size_t NameOidView::Count() {
  size_t count = 0;
  for (const NameEntry& entry : Store().names) count += entry.oid != kNoId ? 1 : 0;
  return count;
}

// ---- PendingDefinitions

void PendingDefinitionView::Slot::operator=(const MibDefinition& definition) const {
  const uint32_t id = InternName(std::wstring_view(name));
  const uint32_t parent = InternName(std::wstring_view(definition.parent));
  SetPending(id, parent, definition.arc, definition.valid);
}

PendingDefinitionView::iterator PendingDefinitionView::find(const std::wstring& name) const {
  const uint32_t id = NameOf(name);
  return id == kNoId || !Store().names[id].pending ? end() : iterator(id);
}

void PendingDefinitionView::clear() {
  for (NameEntry& entry : Store().names) entry.pending = false;
  Store().pendingOrder.clear();
  ForgetResolutions();
}

uint32_t PendingDefinitionView::NextPresent(uint32_t at) {
  const auto& names = Store().names;
  while (at < names.size() && !names[at].pending) ++at;
  return at;
}

PendingDefinitionView::value_type PendingDefinitionView::EntryAt(uint32_t at) {
  const NameEntry& entry = Store().names[at];
  return {std::wstring(NameText(at)),
          MibDefinition{std::wstring(NameText(entry.parent)), entry.arc, entry.valid}};
}

uint32_t PendingDefinitionView::EndIndex() { return NameCount(); }
size_t PendingDefinitionView::Count() { return Store().pendingOrder.size(); }

// ---- PendingOrder

PendingOrderView::value_type PendingOrderView::EntryAt(uint32_t at) {
  return std::wstring(NameText(Store().pendingOrder[at]));
}

uint32_t PendingOrderView::EndIndex() { return static_cast<uint32_t>(Store().pendingOrder.size()); }
size_t PendingOrderView::Count() { return Store().pendingOrder.size(); }

}  // namespace vx

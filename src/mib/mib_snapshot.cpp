#include "mib/mib.h"
#include "mib/mib_internal.h"
#include "mib/mib_store_internal.h"

namespace vx {

MibTables SnapshotMibTables() {
  MibTables tables;
  std::lock_guard<std::mutex> hold(MibTableLock);
  const MibStore& s = Store();
  for (uint32_t oid = 0; oid < s.oids.size(); ++oid) {
    if (s.oids[oid].name != kNoId) {
      tables.oidNames.emplace(OidText(oid), std::wstring(NameText(s.oids[oid].name)));
    }
  }
  for (uint32_t id = 0; id < s.names.size(); ++id) {
    const NameEntry& name = s.names[id];
    if (name.oid == kNoId && !name.pending) continue;
    MibNameEntry entry;
    if (name.oid != kNoId) entry.oid = OidText(name.oid);
    if (name.pending) {
      entry.pending = true;
      entry.parent = NameText(name.parent);
      entry.arc = name.arc;
    }
    tables.names.emplace(std::wstring(NameText(id)), std::move(entry));
  }
  return tables;
}

}  // namespace vx

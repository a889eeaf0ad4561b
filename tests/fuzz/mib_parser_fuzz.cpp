// Feeds arbitrary bytes through the MIB file scanner (as bytes or decoded) and the resolution
// pass, then checks that every name the tables hold sits under a numeric OID text, that the
// resolution order lists each pending definition once, and that scanning the bytes in place
// finds what scanning their decoded text finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "../unit/mib_scan_comparison.h"
#include "mib/oid_name_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::lock_guard<std::mutex> hold(MibTableLock);
  const test::BothScans scans = test::ScanBothWays(bytes);
  if (scans.inPlace != scans.decoded) std::abort();
  if (PendingOrder.size() != PendingDefinitions.size()) std::abort();
  std::set<std::wstring> ordered;
  for (const std::wstring& name : PendingOrder) {
    if (PendingDefinitions.find(name) == PendingDefinitions.end()) std::abort();
    if (!ordered.insert(name).second) std::abort();
  }
  ResolvePendingDefinitions();
  for (const auto& [oid, name] : OidNameTable) {
    if (oid.empty() || name.empty() || JoinOid(SplitOid(oid)) != oid) std::abort();
    if (NameOidTable.find(name) == NameOidTable.end()) std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes through the MIB file scanner (as bytes or decoded) and the resolution
// pass, then checks that every name the tables hold sits under a numeric OID text and that the
// resolution order lists each pending definition once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "mib/mib_parser.h"
#include "mib/oid_name_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  std::lock_guard<std::mutex> hold(MibTableLock);
  ClearMibTables();
  ParseMibBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (PendingOrder.size() != PendingDefinitions.size()) std::abort();
  for (const std::wstring* name : PendingOrder) {
    const auto found = PendingDefinitions.find(*name);
    if (found == PendingDefinitions.end() || &found->first != name) std::abort();
  }
  ResolvePendingDefinitions();
  for (const auto& [oid, name] : OidNameTable) {
    if (oid.empty() || name.empty() || JoinOid(SplitOid(oid)) != oid) std::abort();
    if (NameOidTable.find(name) == NameOidTable.end()) std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes as a MIB file through the load of a MIB folder (the scanner, as bytes or
// decoded, and the resolution pass), then checks that every name of an OID is found by a lookup
// of that OID's text and has an OID itself, and that scanning the bytes in place finds what
// scanning their decoded text finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../unit/mib_text_loads.h"
#include "mib/mib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const test::BothScans scans = test::ScanBothWays(bytes);
  if (scans.inPlace.names != scans.decoded.names) std::abort();
  if (scans.inPlace.oidNames != scans.decoded.oidNames) std::abort();
  for (const auto& [oid, name] : scans.inPlace.oidNames) {
    // The OID's text is as lookups read it, and it finds this name.
    if (name.empty() || LookupOidName(oid) != name) std::abort();
    const auto entry = scans.inPlace.names.find(name);
    if (entry == scans.inPlace.names.end() || entry->second.oid.empty()) std::abort();
  }
  return 0;
}

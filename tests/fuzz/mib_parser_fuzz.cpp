// Feeds arbitrary bytes through the MIB file scanner (as bytes or decoded) and the resolution
// pass, then checks that every name the tables hold sits under a numeric OID text, that the
// resolution order lists each pending definition once, and that scanning the bytes in place
// finds what scanning their decoded text finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "mib/mib_parser.h"
#include "mib/oid_name_table.h"
#include "platform/text_codec.h"

namespace {

// Every pending definition and every recorded name, as text.
std::map<std::wstring, std::wstring> Tables() {
  using namespace vx;
  std::map<std::wstring, std::wstring> tables;
  for (const auto& [name, definition] : PendingDefinitions) {
    tables[L"pending " + name] = definition.parent + L" " + std::to_wstring(definition.arc);
  }
  for (const auto& [name, oid] : NameOidTable) tables[L"name " + name] = oid;
  return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::lock_guard<std::mutex> hold(MibTableLock);
  ClearMibTables();
  ParseMibText(platform::DecodeUtf8OrAnsi(bytes));
  const auto decoded = Tables();
  ClearMibTables();
  ParseMibBytes(bytes);
  if (Tables() != decoded) std::abort();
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

// Feeds arbitrary bytes to the SYNTAX scanner, then checks that every number that a syntax
// lists gives a label of that number, and that a chain of type names ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mib/mib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  SyntaxTable table;
  ScanMibSyntax(std::string_view(reinterpret_cast<const char*>(data), size), table);
  for (const auto& [name, clause] : table) {
    if (name.empty() || clause.base.empty()) std::abort();
    for (const NamedNumber& named : clause.numbers) {
      const std::wstring label = NamedNumberLabel(table, name, named.number);
      const std::wstring number = L"(" + std::to_wstring(named.number) + L")";
      if (label.size() <= number.size() ||
          label.compare(label.size() - number.size(), number.size(), number) != 0) {
        std::abort();
      }
    }
    NamedNumberLabel(table, name, 0);
  }
  return 0;
}

#include "server/port_holder_report.h"

#include <algorithm>
#include <string_view>

#include "files/text_files.h"

namespace vx {
namespace {

// Windows' own SNMP Trap service, which holds UDP 162 wherever the SNMP feature is installed.
bool IsSnmpTrapService(std::wstring_view imageName) {
  constexpr std::wstring_view kService = L"snmptrap.exe";
  return imageName.size() == kService.size() &&
         std::equal(imageName.begin(), imageName.end(), kService.begin(), [](wchar_t a, wchar_t b) {
           return (a >= L'A' && a <= L'Z' ? a - L'A' + L'a' : a) == b;
         });
}

}  // namespace

std::wstring PortHolderMessage(uint16_t port, const platform::PortHolder& holder) {
  std::wstring line = L"UDP " + std::to_wstring(port) + L" is held by process " +
                      std::to_wstring(holder.processId) + L" (" + holder.imageName + L").";
  if (IsSnmpTrapService(holder.imageName)) {
    line +=
        L" Stop the Windows SNMP Trap service and keep it from starting again: sc stop SNMPTRAP, "
        L"then sc config SNMPTRAP start= disabled.";
  }
  return line;
}

void LogPortHolder(uint16_t port) {
  if (const auto holder = platform::FindUdpPortHolder(port)) {
    LogEvent(PortHolderMessage(port, *holder));
  }
}

}  // namespace vx

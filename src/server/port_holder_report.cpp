#include "server/port_holder_report.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "files/text_files.h"

namespace vx {
namespace {

// The journal of the Vextral service, set at start-up.
std::wstring serviceJournalPath;

// Whether a Windows image name is the given lower-case one, as Windows compares file names.
bool IsImageNamed(std::wstring_view imageName, std::wstring_view lowerCaseName) {
  return imageName.size() == lowerCaseName.size() &&
         std::equal(imageName.begin(), imageName.end(), lowerCaseName.begin(),
                    [](wchar_t a, wchar_t b) {
                      return (a >= L'A' && a <= L'Z' ? a - L'A' + L'a' : a) == b;
                    });
}

}  // namespace

std::wstring PortHolderMessage(uint16_t port, const platform::PortHolder& holder) {
  std::wstring line = L"UDP " + std::to_wstring(port) + L" is held by process " +
                      std::to_wstring(holder.processId) + L" (" + holder.imageName + L").";
  // Windows' own SNMP Trap service, which holds UDP 162 wherever the SNMP feature is installed.
  if (IsImageNamed(holder.imageName, L"snmptrap.exe")) {
    line +=
        L" Stop the Windows SNMP Trap service and keep it from starting again: sc stop SNMPTRAP, "
        L"then sc config SNMPTRAP start= disabled.";
  }
  // This program's own service: the traps are being received, only not by this copy.
  if (IsImageNamed(holder.imageName, L"vextral-service.exe")) {
    line += L" The Vextral service is running; its journal is " + serviceJournalPath + L".";
  }
  return line;
}

void SetServiceJournalPath(std::wstring path) { serviceJournalPath = std::move(path); }

void LogPortHolder(uint16_t port, bool ipv6Only) {
  if (const auto holder = platform::FindUdpPortHolder(port, ipv6Only)) {
    LogEvent(PortHolderMessage(port, *holder));
  }
}

}  // namespace vx

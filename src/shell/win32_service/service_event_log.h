// The service's entries in the Windows Application log, source "Vextral": the texts are the
// message table compiled into vextral-service.exe, which the source's registry key names.
#pragma once
#include <string>
#include <string_view>

namespace vx::service {

enum class ServiceEvent { started, stopped, startFailed, writeFailed };

// One entry with its insertion text; nothing when the log cannot be reached.
void ReportServiceEvent(ServiceEvent event, std::wstring_view text);
// The source's registry key, naming this program as its message file; false when denied.
bool RegisterEventSource(const std::wstring& programPath);
void UnregisterEventSource();

}  // namespace vx::service

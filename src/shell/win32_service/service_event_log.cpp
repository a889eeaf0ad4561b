#include "shell/win32_service/service_event_log.h"

#include <windows.h>

#include "platform/win32/unique_win32_handle.h"
#include "vextral_service_messages.h"

namespace vx::service {
namespace {

constexpr wchar_t kSourceKey[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Vextral";

struct EventKind {
  WORD type;
  DWORD id;
};

EventKind KindOf(ServiceEvent event) {
  switch (event) {
    case ServiceEvent::started:
      return {EVENTLOG_INFORMATION_TYPE, MSG_SERVICE_STARTED};
    case ServiceEvent::stopped:
      return {EVENTLOG_INFORMATION_TYPE, MSG_SERVICE_STOPPED};
    case ServiceEvent::startFailed:
      return {EVENTLOG_ERROR_TYPE, MSG_SERVICE_START_FAILED};
    case ServiceEvent::writeFailed:
      return {EVENTLOG_WARNING_TYPE, MSG_JOURNAL_WRITE_FAILED};
  }
  return {EVENTLOG_ERROR_TYPE, MSG_SERVICE_START_FAILED};
}

}  // namespace

void ReportServiceEvent(ServiceEvent event, std::wstring_view text) {
  const platform::UniqueEventSource source(RegisterEventSourceW(nullptr, L"Vextral"));
  if (!source.valid()) return;
  const EventKind kind = KindOf(event);
  const std::wstring insertion(text);
  const wchar_t* strings[] = {insertion.c_str()};
  ReportEventW(source.get(), kind.type, 0, kind.id, nullptr, 1, 0, strings, nullptr);
}

bool RegisterEventSource(const std::wstring& programPath) {
  HKEY created = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSourceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const platform::UniqueRegistryKey key(created);
  const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
  const auto pathBytes = static_cast<DWORD>((programPath.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                        reinterpret_cast<const BYTE*>(programPath.c_str()),
                        pathBytes) == ERROR_SUCCESS &&
         RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&types), sizeof types) == ERROR_SUCCESS;
}

void UnregisterEventSource() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSourceKey); }

}  // namespace vx::service

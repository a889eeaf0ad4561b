#include <windows.h>

#include "platform/clock.h"

namespace vx::platform {

namespace {

// FILETIME counts 100 ns from 1601-01-01; the wall clock counts seconds from 1970-01-01.
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSecondsFrom1601To1970 = 11644473600;

}  // namespace

WallTime WallTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return {
      static_cast<int64_t>(ticks / kTicksPerSecond) - static_cast<int64_t>(kSecondsFrom1601To1970),
      static_cast<unsigned>(ticks % kTicksPerSecond / 10000)};
}

LocalTime LocalTimeOf(int64_t second) {
  const uint64_t ticks =
      static_cast<uint64_t>(second + static_cast<int64_t>(kSecondsFrom1601To1970)) *
      kTicksPerSecond;
  FILETIME utcTicks{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // As GetLocalTime converts the present moment: the time zone's rules for that date.
  if (!FileTimeToSystemTime(&utcTicks, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    GetLocalTime(&local);
  }
  LocalTime result;
  result.year = local.wYear;
  result.month = local.wMonth;
  result.day = local.wDay;
  result.hour = local.wHour;
  result.minute = local.wMinute;
  result.second = local.wSecond;
  return result;
}

uint64_t TickCount64() { return GetTickCount64(); }

void SleepMilliseconds(unsigned ms) { Sleep(ms); }

}  // namespace vx::platform

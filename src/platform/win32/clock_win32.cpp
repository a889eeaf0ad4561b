#include <windows.h>

#include "platform/clock.h"

namespace vx::platform {

LocalTime LocalTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LocalTime result;
  result.year = now.wYear;
  result.month = now.wMonth;
  result.day = now.wDay;
  result.hour = now.wHour;
  result.minute = now.wMinute;
  result.second = now.wSecond;
  result.milliseconds = now.wMilliseconds;
  return result;
}

uint64_t TickCount64() { return GetTickCount64(); }

void SleepMilliseconds(unsigned ms) { Sleep(ms); }

}  // namespace vx::platform

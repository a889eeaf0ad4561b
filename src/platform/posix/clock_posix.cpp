#include <time.h>

#include "platform/clock.h"

namespace vx::platform {

WallTime WallTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<int64_t>(now.tv_sec), static_cast<unsigned>(now.tv_nsec / 1000000)};
}

LocalTime LocalTimeOf(int64_t second) {
  const auto seconds = static_cast<time_t>(second);
  tm parts{};
  localtime_r(&seconds, &parts);
  LocalTime result;
  result.year = static_cast<unsigned>(parts.tm_year + 1900);
  result.month = static_cast<unsigned>(parts.tm_mon + 1);
  result.day = static_cast<unsigned>(parts.tm_mday);
  result.hour = static_cast<unsigned>(parts.tm_hour);
  result.minute = static_cast<unsigned>(parts.tm_min);
  result.second = static_cast<unsigned>(parts.tm_sec);
  return result;
}

uint64_t TickCount64() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void SleepMilliseconds(unsigned ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

}  // namespace vx::platform

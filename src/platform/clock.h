// Local time and a millisecond tick, as the program reads them.
#pragma once
#include <cstdint>

namespace vx::platform {

struct LocalTime {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

LocalTime LocalTimeNow();
// Milliseconds since an arbitrary start (system start on Windows); never goes backwards.
uint64_t TickCount64();
void SleepMilliseconds(unsigned ms);

}  // namespace vx::platform

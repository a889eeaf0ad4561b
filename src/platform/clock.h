// Local time and a millisecond tick, as the program reads them.
#pragma once
#include <cstdint>

namespace vx::platform {

struct LocalTime {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// The wall clock: whole seconds since 1970-01-01 00:00 UTC, and the milliseconds of that second.
struct WallTime {
  int64_t second = 0;
  unsigned milliseconds = 0;
};
WallTime WallTimeNow();
// The local date and time of a wall-clock second (milliseconds 0). Dearer than reading the
// clock: a caller that stamps many events takes it once per second.
LocalTime LocalTimeOf(int64_t second);
// Milliseconds since an arbitrary start (system start on Windows); never goes backwards.
uint64_t TickCount64();
void SleepMilliseconds(unsigned ms);

}  // namespace vx::platform

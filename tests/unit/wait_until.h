// The one wait of the C++ tests and of the GUI driver: polls a condition until it holds or a
// bound far above what it normally takes has passed (a burst under a sanitizer or Wine on a busy
// machine included), so that only a condition that never comes fails; one that holds ends the
// wait at once. Standard library only, so that programs outside the core can use it too.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace vx::test {

inline constexpr unsigned kWaitBoundMs = 120000;

// The result is the condition's last value.
inline bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs = kWaitBoundMs,
                      unsigned intervalMs = 2) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
  }
  return true;
}

}  // namespace vx::test

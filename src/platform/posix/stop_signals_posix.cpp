#include <pthread.h>
#include <signal.h>

#include "platform/stop_signals.h"

namespace vx::platform {
namespace {

sigset_t StopSignalSet() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void BlockStopSignals() {
  const sigset_t signals = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStopSignal() {
  const sigset_t signals = StopSignalSet();
  int received = 0;
  while (sigwait(&signals, &received) != 0) {
  }
}

}  // namespace vx::platform

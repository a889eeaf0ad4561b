#include "platform/worker_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vx::platform {

struct WorkerThreadState {
  std::mutex lock;
  std::condition_variable endedSignal;
  bool ended = false;
  std::thread thread;
};

bool StartWorkerThread(std::function<void()> body, WorkerThread& thread) {
  thread.reset();
  auto state = std::make_shared<WorkerThreadState>();
  try {
    // The thread keeps its own reference, so a thread that is let go still has its state.
    state->thread = std::thread([state, body = std::move(body)] {
      body();
      const std::lock_guard<std::mutex> guard(state->lock);
      state->ended = true;
      state->endedSignal.notify_all();
    });
  } catch (const std::system_error&) {
    return false;
  }
  thread = std::move(state);
  return true;
}

bool WaitForWorkerThread(WorkerThread& thread, unsigned timeoutMs) {
  if (!thread) return false;
  bool ended = false;
  {
    std::unique_lock<std::mutex> guard(thread->lock);
    ended = thread->endedSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                         [&] { return thread->ended; });
  }
  if (ended) {
    thread->thread.join();
  } else {
    thread->thread.detach();
  }
  thread.reset();
  return ended;
}

}  // namespace vx::platform

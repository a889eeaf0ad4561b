// A thread that can be waited for with a time-out: the server's receivers are joined for a
// bounded time and left to end by themselves when they overrun it.
#pragma once
#include <functional>
#include <memory>

namespace vx::platform {

struct WorkerThreadState;
// Empty when no thread is held.
using WorkerThread = std::shared_ptr<WorkerThreadState>;

// Starts body on a new thread; false (and an empty handle) when the thread cannot be created.
bool StartWorkerThread(std::function<void()> body, WorkerThread& thread);
// Waits up to timeoutMs for the thread to end: joins it when it did, lets it go on by itself
// otherwise. Empties the handle either way; true when the thread had ended.
bool WaitForWorkerThread(WorkerThread& thread, unsigned timeoutMs);

}  // namespace vx::platform

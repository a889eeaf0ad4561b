// The tests' own small system layer: what a test has to know of, or do to, the system it runs
// on, kept here so that the tests themselves need no system header and no platform condition.
#pragma once
// Not <windows.h>: this header comes with test_support.h into every test, where its macros
// would clash; the CRT's process id is the system's own.
#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>

namespace vx::test {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

inline uint32_t CurrentProcessId() {
#ifdef _WIN32
  return static_cast<uint32_t>(::_getpid());
#else
  return static_cast<uint32_t>(::getpid());
#endif
}

// A path of the machine that built the tree ("/..."), as the program under test must name it:
// under Wine the machine's root is the drive Z:.
inline std::string HostPath(std::string path) {
  if (kOnWindows && !path.empty() && path[0] == '/') path = "Z:" + path;
  return path;
}

// Whether a test can have the system cut writes short at a file size, as a disk that fills up
// does: POSIX's RLIMIT_FSIZE. Windows has no such limit.
inline constexpr bool kCanLimitFileSize = !kOnWindows;

// While it lives, the files of this process grow to `bytes` at most: a write past that comes
// back short instead of raising SIGXFSZ, which would end the test program (the signal is
// ignored meanwhile). Both are restored when it goes. Never in force where kCanLimitFileSize is
// false.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
#ifdef _WIN32
    (void)bytes;
#else
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    signalSaved_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    rlimit small = saved_;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    inForce_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
#endif
  }
  ~FileSizeLimit() {
#ifndef _WIN32
    if (inForce_) setrlimit(RLIMIT_FSIZE, &saved_);
    if (signalSaved_) sigaction(SIGXFSZ, &previous_, nullptr);
#endif
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool InForce() const { return inForce_; }

 private:
#ifndef _WIN32
  rlimit saved_{};
  struct sigaction previous_ {};
  bool signalSaved_ = false;
#endif
  bool inForce_ = false;
};

}  // namespace vx::test

// A file descriptor that closes itself.
#pragma once
#include <unistd.h>

#include "platform/unique_handle.h"

namespace vx::platform {

struct FdCloser {
  using Handle = int;
  static int Invalid() noexcept { return -1; }
  static void Close(int fd) noexcept { ::close(fd); }
};

using UniqueFd = UniqueHandle<FdCloser>;

}  // namespace vx::platform

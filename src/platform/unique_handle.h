// The owner of one system handle: it closes the handle once, when it goes, so that no return
// path has to. Each kind of handle brings a closer:
//   struct Closer {
//     using Handle = ...;                     // what the system hands out
//     static Handle Invalid() noexcept;       // the value that holds nothing
//     static void Close(Handle) noexcept;     // gives a valid handle back to the system
//   };
// Most kinds hold nothing as null: their closers start from NullMeansEmpty.
#pragma once
#include <utility>

namespace vx::platform {

template <typename Closer>
class UniqueHandle {
 public:
  using Handle = typename Closer::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const noexcept { return handle_; }
  bool valid() const noexcept { return handle_ != Closer::Invalid(); }
  // Hands the handle to the caller, who closes it from then on.
  Handle release() noexcept { return std::exchange(handle_, Closer::Invalid()); }
  // Closes what is held, then holds the given handle.
  void reset(Handle handle = Closer::Invalid()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (old != Closer::Invalid()) Closer::Close(old);
  }

 private:
  Handle handle_ = Closer::Invalid();
};

template <typename HandleType>
struct NullMeansEmpty {
  using Handle = HandleType;
  static HandleType Invalid() noexcept { return nullptr; }
};

}  // namespace vx::platform

// GDI objects that give themselves back: a font, brush or bitmap deleted when its owner goes,
// and a window's device context released when the scope that asked for it ends.
#pragma once
#include <windows.h>

#include "platform/unique_handle.h"

namespace vx::ui {

// HFONT, HBRUSH, HBITMAP, HPEN: whatever DeleteObject takes.
template <typename Object>
struct GdiObjectCloser : platform::NullMeansEmpty<Object> {
  static void Close(Object object) noexcept { DeleteObject(object); }
};
template <typename Object>
using UniqueGdiObject = platform::UniqueHandle<GdiObjectCloser<Object>>;

// GetDC's context of a window (null: the whole screen), for the scope it is made in. ReleaseDC
// needs the window too, so this one keeps both and does not move.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }

  HDC get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace vx::ui

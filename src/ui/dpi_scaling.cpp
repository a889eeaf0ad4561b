#include "ui/dpi_scaling.h"

#include "ui/gdi_objects.h"

namespace vx::ui {
namespace {

using DpiForWindowCall = UINT(WINAPI*)(HWND);
using DpiForSystemCall = UINT(WINAPI*)();
using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// A user32 function that Windows 10 added, or null where it is missing.
template <typename Call>
Call User32Call(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // Through the one function type that converts to every other without a warning.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

SIZE FrameAtDpi(AdjustForDpiCall adjust, DWORD style, DWORD extendedStyle, UINT dpi) {
  RECT frame{0, 0, 0, 0};
  adjust(&frame, style, FALSE, extendedStyle, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

int ScaleToDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), kBaseDpi); }

UINT SystemDpi() {
  static const auto dpiForSystem = User32Call<DpiForSystemCall>("GetDpiForSystem");
  if (dpiForSystem != nullptr) return dpiForSystem();
  const WindowDc screen(nullptr);
  const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

UINT DpiOfWindow(HWND window) {
  static const auto dpiForWindow = User32Call<DpiForWindowCall>("GetDpiForWindow");
  const UINT dpi = dpiForWindow != nullptr ? dpiForWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

SIZE WindowSizeAtDpi(SIZE size96, DWORD style, DWORD extendedStyle, UINT dpi) {
  static const auto adjust = User32Call<AdjustForDpiCall>("AdjustWindowRectExForDpi");
  // Before Windows 10 1607 the frame's size at another DPI is not to be had: all of it scales.
  if (adjust == nullptr) return {ScaleToDpi(size96.cx, dpi), ScaleToDpi(size96.cy, dpi)};
  const SIZE frame96 = FrameAtDpi(adjust, style, extendedStyle, kBaseDpi);
  const SIZE frame = FrameAtDpi(adjust, style, extendedStyle, dpi);
  return {ScaleToDpi(size96.cx - frame96.cx, dpi) + frame.cx,
          ScaleToDpi(size96.cy - frame96.cy, dpi) + frame.cy};
}

}  // namespace vx::ui

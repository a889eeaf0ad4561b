#include "ui/ui_font.h"

#include <utility>
#include <vector>

#include "ui/dpi_scaling.h"
#include "ui/gdi_objects.h"

namespace vx::ui {
namespace {

// Segoe UI with a character height of 14 pixels at 96 DPI.
constexpr int kFontHeight96 = -14;

struct SharedFont {
  UINT dpi;
  UniqueGdiObject<HFONT> font;  // deleted when its entry is erased
  int users;
};

// A few entries at most: one per monitor DPI that a window is on.
std::vector<SharedFont> fonts;

HFONT CreateUiFont(UINT dpi) {
  return CreateFontW(ScaleToDpi(kFontHeight96, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
}

}  // namespace

HFONT AcquireUiFont(UINT dpi) {
  for (SharedFont& shared : fonts) {
    if (shared.dpi != dpi) continue;
    ++shared.users;
    return shared.font.get();
  }
  UniqueGdiObject<HFONT> font(CreateUiFont(dpi));
  if (!font.valid()) return nullptr;
  return fonts.emplace_back(SharedFont{dpi, std::move(font), 1}).font.get();
}

void ReleaseUiFont(HFONT font) {
  if (font == nullptr) return;
  for (auto it = fonts.begin(); it != fonts.end(); ++it) {
    if (it->font.get() != font) continue;
    if (--it->users == 0) fonts.erase(it);
    return;
  }
}

}  // namespace vx::ui

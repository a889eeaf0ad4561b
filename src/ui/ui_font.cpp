#include "ui/ui_font.h"

#include <vector>

#include "ui/dpi_scaling.h"

namespace vx::ui {
namespace {

// Segoe UI with a character height of 14 pixels at 96 DPI.
constexpr int kFontHeight96 = -14;

struct SharedFont {
  UINT dpi;
  HFONT font;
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
    return shared.font;
  }
  const HFONT font = CreateUiFont(dpi);
  if (font != nullptr) fonts.push_back({dpi, font, 1});
  return font;
}

void ReleaseUiFont(HFONT font) {
  if (font == nullptr) return;
  for (auto it = fonts.begin(); it != fonts.end(); ++it) {
    if (it->font != font) continue;
    if (--it->users == 0) {
      DeleteObject(it->font);
      fonts.erase(it);
    }
    return;
  }
}

}  // namespace vx::ui

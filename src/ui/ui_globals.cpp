#include "ui/ui_globals.h"

namespace vx::ui {

HFONT uiFont = nullptr;
HBRUSH backgroundBrush = nullptr;
HWND mainWindow = nullptr;
WindowPaths windowPaths;

}  // namespace vx::ui

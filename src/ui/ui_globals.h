// What every window reads and only the Windows entry sets: the UI font, the white background
// brush, the main window and the paths the windows show or read. Used on the GUI thread only.
#pragma once
#include <windows.h>

#include <string>

namespace vx::ui {

// The UI font at the system DPI, held by the entry for the whole run (ui/ui_font.h); each window
// sets the one of its own DPI.
extern HFONT uiFont;
extern HBRUSH backgroundBrush;
extern HWND mainWindow;

struct WindowPaths {
  std::wstring dataDir;
  std::wstring mibDir;
  std::wstring journalPath;
  std::wstring logPath;
};
// Set once at start-up, before the first window opens.
extern WindowPaths windowPaths;

}  // namespace vx::ui

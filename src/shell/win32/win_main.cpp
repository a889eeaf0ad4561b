// The Windows program entry.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/single_instance.h"
#include "shell/app_paths.h"
#include "shell/startup_steps.h"
#include "shell/win32/main_window.h"
#include "ui/dpi_scaling.h"
#include "ui/find_in_viewer.h"
#include "ui/gdi_objects.h"
#include "ui/ui_font.h"
#include "ui/ui_globals.h"

namespace vx {

namespace {

using ui::backgroundBrush;
using ui::mainWindow;
using ui::uiFont;

// The owner of the brush that ui::backgroundBrush names for the windows.
ui::UniqueGdiObject<HBRUSH> sharedBackgroundBrush;

void CreateSharedResources() {
  if (!sharedBackgroundBrush.valid()) {
    sharedBackgroundBrush.reset(CreateSolidBrush(RGB(255, 255, 255)));
    backgroundBrush = sharedBackgroundBrush.get();
  }
  // The font at the system DPI, kept for the whole run: most windows open at that DPI.
  if (uiFont == nullptr) uiFont = ui::AcquireUiFont(ui::SystemDpi());
}

void ReleaseSharedResources() {
  ui::ReleaseUiFont(uiFont);
  uiFont = nullptr;
  // Deleted here, once the windows that paint with it are gone, not at the process's exit.
  backgroundBrush = nullptr;
  sharedBackgroundBrush.reset();
}

// A second copy would share the data folder with this one; it brings the running copy's
// window to the front instead. A guard that cannot be taken counts as held.
bool AnotherCopyRuns() {
  const platform::InstanceGuard guard = platform::AcquireInstanceGuard(DefaultDataDir());
  if (guard == platform::InstanceGuard::acquired) return false;
  if (HWND running = FindWindowW(L"SNMP_MAIN_WND", nullptr)) {
    if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
  }
  return true;
}

// Runs until the quit message (0) or an error (negative). The viewers' Find keys and the
// keyboard of the modeless Find dialog (Tab, Enter, Esc) are taken before dispatching.
void RunMessageLoop() {
  const HACCEL findKeys = ui::CreateFindAccelerators();
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    const HWND keysTarget = ui::FindKeysTarget(message);
    if (keysTarget != nullptr && TranslateAcceleratorW(keysTarget, findKeys, &message)) continue;
    const HWND findDialog = ui::OpenFindDialog();
    if (findDialog != nullptr && IsDialogMessageW(findDialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DestroyAcceleratorTable(findKeys);
}

// What the windows show and read of the program's files.
void HandPathsToWindows() {
  ui::windowPaths =
      ui::WindowPaths{AppPaths.dataDir, AppPaths.mibDir, AppPaths.journalPath, AppPaths.logPath};
}

void RunMainWindow(HINSTANCE instance, int showCode) {
  RegisterMainWindowClass();
  mainWindow = CreateMainWindow(instance);
  if (mainWindow == nullptr) return;
  ShowWindow(mainWindow, showCode);
  UpdateWindow(mainWindow);
  RunMessageLoop();
}

}  // namespace
}  // namespace vx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCode) {
  if (vx::AnotherCopyRuns()) return 0;
  InitCommonControls();
  vx::CreateSharedResources();
  vx::InitAppPaths();
  vx::HandPathsToWindows();
  if (!vx::StartProgramCore()) return 0;
  vx::RunMainWindow(instance, showCode);
  vx::StopProgramCore();
  vx::ReleaseSharedResources();
  return 0;
}

// Find in the Monitor and Log windows: Ctrl+F opens the system's modeless Find dialog for the
// viewer that has the focus; Enter or Find Next searches in the dialog's direction, F3 searches
// again in it and Shift+F3 the other way. The match is selected and scrolled into view.
#pragma once
#include <windows.h>

namespace vx::ui {

// Whether the viewer is still putting its file's text into the edit control, so that a search
// covers only the lines in so far (and the answer says so).
using StillFills = bool (*)(HWND viewerWindow);

// Lets the keys and the dialog search the viewer window's edit control. Called once the edit
// control exists; it lasts until the window is destroyed, which also closes its dialog.
void EnableFindIn(HWND viewerWindow, HWND edit, StillFills stillFills);

// For the message loop, which translates the keys before it dispatches a message:
// Ctrl+F, F3 and Shift+F3 as accelerators (the loop destroys the table when it ends);
HACCEL CreateFindAccelerators();
// the window whose accelerators a key message is (the viewer it was sent to, or the viewer that
// the Find dialog searches), nullptr for any other message;
HWND FindKeysTarget(const MSG& message);
// the Find dialog while it is open (for IsDialogMessageW), otherwise nullptr.
HWND OpenFindDialog();

}  // namespace vx::ui

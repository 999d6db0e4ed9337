// The dialog manager's own view: dialogs made from templates, the one modal
// loop every modal window runs (message boxes included), and the keyboard
// handling of IsDialogMessageA.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

namespace w32::user {

struct Window;

// The name of the layer's dialog class, used when a template names none.
inline constexpr const char* dialog_class_name = "#32770";

// Makes a dialog from template bytes (at most size bytes are read). A
// dialog without WS_CHILD is a top-level window owned by owner, placed
// relative to the owner's client area (the screen with DS_ABSALIGN or no
// owner; centred with DS_CENTER). The procedure gets WM_INITDIALOG with
// param; WS_VISIBLE shows it unless modal (the modal loop shows it).
// nullptr when the template is malformed or a window cannot be made.
HWND create_dialog(HINSTANCE instance, const void* bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal);

struct ModalRun {
    // Windows that take no input while the dialog runs (besides the owner).
    std::vector<HWND> also_disable;
    // Called once the dialog is shown, before the loop takes its first
    // message (tests queue input for it here).
    std::function<void(HWND)> shown;
    // Out: the loop ended because no message could ever arrive; the dialog
    // was then answered as Enter would answer it.
    bool starved = false;
};

// Runs a dialog made with create_dialog(..., modal = true) until EndDialog:
// the owner (and also_disable) disabled, messages through IsDialogMessageA,
// then the owner enabled and active again and the dialog destroyed. A
// WM_QUIT taken by the loop ends it and is posted again for the caller's
// loop. Returns EndDialog's result, -1 when the dialog is not one.
INT_PTR run_modal(HWND dialog, HWND owner, ModalRun& run);

// True for a window made by create_dialog.
bool is_dialog(const Window* window);

// Push buttons show as the default one while one of them has the focus;
// otherwise the dialog's default button does. Called as the focus moves.
void update_default_look(HWND dialog);

// What Enter does in a dialog: WM_COMMAND BN_CLICKED with the focused push
// button's id, else the default button's, else IDOK. Returns the id, or 0
// when the default button is disabled (nothing is sent).
int press_enter(HWND dialog);

// Moves the focus to a control of a dialog as the keyboard does: a push
// button that gets it shows as the default, and the dialog's default
// button again when the focus leaves push buttons.
void focus_dialog_control(HWND dialog, HWND control);

// The id of the dialog's default push button (DM_SETDEFID, else the first
// BS_DEFPUSHBUTTON), or 0.
int default_button_id(HWND dialog);

}  // namespace w32::user

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes. Every box the program shows goes through FwMessageBox, which
// hands it to the current handler: the GUI installs one that shows a real
// box, tests install one that records and answers, and the default (no GUI)
// prints caption and text to stderr.

#include <functional>

#include "base/CString.h"

class CWnd;

// Box types (buttons and icon), combined with |.
enum : UINT {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button is the default (No of Yes/No): for a question
    // whose Yes destroys something.
    MB_DEFBUTTON2 = 0x100,
};

// Buttons pressed.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxRequest {
    CWnd* owner;
    CString text;
    CString caption;  // empty: the application's name
    UINT type;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a box and returns the button pressed.
int FwMessageBox(CWnd* owner, const CString& text, const CString& caption, UINT type);

// Installs a handler; returns the one it replaces. An empty handler restores
// the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The default: "caption: text" on stderr. It answers IDOK, except for a
// Yes/No box, which it answers IDNO: without someone to ask, nothing that
// needs a Yes (such as erasing the chip) may go ahead; a Yes/No/Cancel
// box (save the changes?) it answers IDCANCEL, so nothing is lost.
int StderrMessageBox(const MessageBoxRequest& request);
// The answer StderrMessageBox gives a box of `type`, for a handler of the
// same kind.
int UnattendedAnswer(UINT type);

// The application's name, the caption of the framework's own boxes.
const CString& AfxGetAppName();

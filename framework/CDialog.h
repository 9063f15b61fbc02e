// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialogs built from a dialog template, and the data exchange between a
// dialog's members and its controls.
//
// DoModal asks the dialog host to build and run the window; the GUI library
// installs one (fw::InstallWidgetDialogs). With no host (the command-line
// tool, window-less tests) DoModal shows nothing and returns IDCANCEL.


#include "framework/CWnd.h"

// One pass of DoDataExchange: the direction, and the control last prepared,
// which gets the focus when validation fails.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control `id`; null when the dialog has no such control.
    CWnd* PrepareCtrl(int id);
    CWnd* PrepareEditCtrl(int id);
    // Ends the exchange as failed: focus (and selection) back on the control
    // last prepared. Never returns; UpdateData catches it.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// Thrown by CDataExchange::Fail, caught by UpdateData.
class CDataExchangeFailure {};

// A check box's state and a BOOL.
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);
// An edit's text and an unsigned number (decimal). A text that is not one
// is refused with the framework's prompt.
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
// Refuses, with the framework's prompt, a value outside min..max; checked
// only when saving, right after the DDX_Text of that edit.
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minValue, UINT maxValue);

// The framework's own prompts.
extern const char kPromptParseUInt[];     // not an unsigned number
extern const char kPromptRangeUIntFmt[];  // "%u" ... "%u": outside the range

class CDialog;

namespace fw {

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Builds the dialog's window from its template, runs it modally and
    // returns the value given to EndDialog.
    virtual int RunModal(CDialog& dialog) = 0;
};

// Installs the host; returns the previous one. Null removes it.
DialogHost* SetDialogHost(DialogHost* host);
DialogHost* GetDialogHost();

// A handler runs with the user's input held back, unless it runs an event
// loop of its own for work done on another thread (a transfer): then an
// InputScope lets input reach the windows while it lives. The dialog host
// supplies the gate: given true it lets input through, and it returns
// whether input went through before.
using InputGate = bool (*)(bool open);
void SetInputGate(InputGate gate);
class InputScope {
public:
    InputScope();
    ~InputScope();
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    bool m_was = true;
};

} // namespace fw

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Runs the dialog modally, owned by its parent or else by the main
    // window, and returns IDOK, IDCANCEL or what EndDialog was given; -1
    // when the window cannot be made (no template of that number).
    virtual int DoModal();

    // After the controls exist, before the window shows: fills the
    // controls from the members. TRUE: the framework puts the focus on the
    // first control of the tab order.
    virtual BOOL OnInitDialog();
    // "OK" or Enter: validates into the members, then ends with IDOK.
    virtual void OnOK();
    // "Cancel", Esc or the close box: ends with IDCANCEL.
    virtual void OnCancel();
    // The close box (or the window manager's close): OnCancel, unless the
    // dialog wants to ask first.
    virtual void OnClose() { OnCancel(); }
    void EndDialog(int result);

    // A notification `code` from control `id`. A click (BN_CLICKED) is a
    // command: it goes through the dialog's message map, where IDOK and
    // IDCANCEL lead to OnOK and OnCancel. TRUE when something handled it.
    virtual BOOL OnCommand(int id, UINT code);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    CWnd* GetParent() const { return m_pParentWnd; }

    // Set by the host while the window runs; read by it after each handler.
    BOOL IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }
    void ResetModalState() { m_bEnded = FALSE; m_nResult = IDCANCEL; }

    DECLARE_MESSAGE_MAP()

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL m_bEnded = FALSE;
    int m_nResult = IDCANCEL;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GUI tests: the offscreen application with the dialogs installed, and a way
// to act on a modal dialog while DoModal runs.

#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/CDialog.h"
#include "framework/WidgetDialogs.h"

// The widget of control `id` of an open dialog.
inline QWidget* Control(const CWnd& dlg, int id) { return fw::WidgetOf(dlg.GetDlgItem(id)); }

template <class W>
W* ControlAs(const CWnd& dlg, int id)
{
    return qobject_cast<W*>(Control(dlg, id));
}

// A script for the next modal dialog, and whether it ran.
struct SDialogScript {
    bool ran = false;
    bool cancelled = false;  // its test is over: a later dialog is not its own
};

// Runs `script` on the next modal dialog once it is up (whoever opens it).
// A script that leaves the window open fails the test and the window is
// closed, so a broken test cannot hang.
inline void RunOnDialog(std::shared_ptr<SDialogScript> state, std::function<void(QDialog&)> script, int triesLeft,
                        int intervalMs = 0)
{
    QTimer::singleShot(intervalMs, [state, script = std::move(script), triesLeft, intervalMs]() mutable {
        if (state->cancelled)
            return;
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            // Not up yet: the loop that shows it has not started.
            if (triesLeft > 0)
                RunOnDialog(state, std::move(script), triesLeft - 1, intervalMs);
            else
                ADD_FAILURE() << "no modal dialog is shown";
            return;
        }
        state->ran = true;
        script(*window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            window->done(-2);
        }
    });
}

// A scheduled script: when it goes out of scope without having run, the
// dialog it was written for never opened, and the test fails.
class [[nodiscard]] CScriptedDialog {
public:
    explicit CScriptedDialog(std::shared_ptr<SDialogScript> state) : m_state(std::move(state)) {}
    CScriptedDialog(CScriptedDialog&&) = default;
    // The script it replaces must have run.
    CScriptedDialog& operator=(CScriptedDialog&& other)
    {
        Finish();
        m_state = std::move(other.m_state);
        return *this;
    }
    ~CScriptedDialog() { Finish(); }
    // The script has run.
    bool operator*() const { return m_state->ran; }

private:
    void Finish()
    {
        if (!m_state)
            return;
        EXPECT_TRUE(m_state->ran) << "the scripted dialog never opened";
        m_state->cancelled = true;
        m_state.reset();
    }

    std::shared_ptr<SDialogScript> m_state;
};

inline CScriptedDialog OnNextDialog(std::function<void(QDialog&)> script)
{
    auto state = std::make_shared<SDialogScript>();
    RunOnDialog(state, std::move(script), 100);
    return CScriptedDialog(state);
}

// The same for a dialog that comes up only after work on another thread
// (a box after a run): looks every 10 ms for up to `seconds`.
inline CScriptedDialog OnNextDialogWithin(int seconds, std::function<void(QDialog&)> script)
{
    auto state = std::make_shared<SDialogScript>();
    RunOnDialog(state, std::move(script), seconds * 100, 10);
    return CScriptedDialog(state);
}

// DoModal with `script` acting on the window; returns DoModal's result.
inline int RunScripted(CDialog& dlg, std::function<void(QDialog&)> script)
{
    const auto ran = OnNextDialog(std::move(script));
    const int result = dlg.DoModal();
    EXPECT_TRUE(*ran) << "the dialog never ran its loop";
    return result;
}

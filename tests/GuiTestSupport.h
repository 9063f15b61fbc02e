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

// Runs `script` on the next modal dialog once it is up (whoever opens it).
// A script that leaves the window open fails the test and the window is
// closed, so a broken test cannot hang. Returns a flag set once it ran.
inline void RunOnDialog(std::shared_ptr<bool> ran, std::function<void(QDialog&)> script, int triesLeft,
                        int intervalMs = 0)
{
    QTimer::singleShot(intervalMs, [ran, script = std::move(script), triesLeft, intervalMs]() mutable {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            // Not up yet: the loop that shows it has not started.
            if (triesLeft > 0)
                RunOnDialog(ran, std::move(script), triesLeft - 1, intervalMs);
            else
                ADD_FAILURE() << "no modal dialog is shown";
            return;
        }
        *ran = true;
        script(*window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            window->done(-2);
        }
    });
}

inline std::shared_ptr<bool> OnNextDialog(std::function<void(QDialog&)> script)
{
    auto ran = std::make_shared<bool>(false);
    RunOnDialog(ran, std::move(script), 100);
    return ran;
}

// The same for a dialog that comes up only after work on another thread
// (a box after a run): looks every 10 ms for up to `seconds`.
inline std::shared_ptr<bool> OnNextDialogWithin(int seconds, std::function<void(QDialog&)> script)
{
    auto ran = std::make_shared<bool>(false);
    RunOnDialog(ran, std::move(script), seconds * 100, 10);
    return ran;
}

// DoModal with `script` acting on the window; returns DoModal's result.
inline int RunScripted(CDialog& dlg, std::function<void(QDialog&)> script)
{
    const auto ran = OnNextDialog(std::move(script));
    const int result = dlg.DoModal();
    EXPECT_TRUE(*ran) << "the dialog never ran its loop";
    return result;
}

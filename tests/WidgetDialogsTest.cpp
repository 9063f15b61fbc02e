// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/AboutDlg.h"
#include "resources/Dialogs.h"
#include "resources/Language.h"
#include "base/Translate.h"
#include "ui/NorvikDoc.h"
#include "base/ScopedHook.h"
#include "port/Port.h"
#include "sim/SimPortDevice.h"
#include "tests/GuiTestSupport.h"
#include "tests/PortTrace.h"
#include "tests/TestSupport.h"
#include "ui/WindowProgrammer.h"
#include "ui/EraseDlg.h"

namespace {

struct Doc : CNorvikDoc {
    Doc() { OnNewDocument(); }
};

QString Qs(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(DialogUnits, ConvertAsWindowsMapsThemWithRoundedEdges)
{
    struct Case {
        QRect dlu;
        QSize base;
        QRect px;
    } cases[] = {
        {{0, 0, 206, 86}, {6, 13}, {0, 0, 309, 140}},
        {{100, 68, 50, 14}, {6, 13}, {150, 111, 75, 22}},  // edges 110.5 -> 111, 133.25 -> 133
        {{4, 4, 196, 60}, {7, 16}, {7, 8, 343, 120}},
        {{11, 17, 18, 20}, {5, 11}, {14, 23, 22, 28}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::DialogUnitsToPixels(c.dlu, c.base), c.px) << c.dlu.x() << "," << c.dlu.y();
}

// Every control where its template puts it, inside the dialog, and wide
// enough for its whole text in the dialog's font, in either language; a
// text that needs more room takes it to the right, or, its right edge kept,
// to the left, never over what another control draws.
TEST(DialogTemplates, ControlsSitWhereTheTemplateSaysWithNothingClipped)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Italian");
        const fw::ScopedHook<fw::SetTranslator> language(english ? EnglishText : nullptr);
        for (UINT id : {UINT(IDD_ABOUTBOX), UINT(IDD_DLGIO), UINT(IDD_ERASE)}) {
            const DialogTemplate* dt = FindNorvikDialog(id);
            ASSERT_TRUE(dt);
            CDialog dlg(id);
            RunScripted(dlg, [&](QDialog& w) {
                EXPECT_EQ(w.windowTitle(), Qs(fw::Tr(dt->caption)));
                const QSize base = fw::DialogBaseUnits(w.font());
                EXPECT_GT(base.width(), 2);
                EXPECT_EQ(w.size(), fw::DialogUnitsToPixels(QRect(0, 0, dt->cx, dt->cy), base).size());
                const QList<QWidget*> controls = w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                ASSERT_EQ(size_t(controls.size()), dt->items.size()) << "dialog " << id;
                const QFontMetrics fm(w.font());
                auto drawn = [](const QWidget* c) {
                    QRect r = c->geometry();
                    if (qobject_cast<const QLabel*>(c) || qobject_cast<const QCheckBox*>(c))
                        r.setWidth(std::min(r.width(), c->sizeHint().width()));
                    return r;
                };
                for (size_t i = 0; i < dt->items.size(); ++i) {
                    const DlgItemTemplate& item = dt->items[i];
                    QWidget* c = controls[int(i)];
                    const QRect r = fw::DialogUnitsToPixels(QRect(item.x, item.y, item.cx, item.cy), base);
                    const std::string what = std::to_string(id) + " item " + std::to_string(i) + " " + fw::Tr(item.text);
                    EXPECT_TRUE(w.rect().contains(c->geometry())) << what;
                    if (item.kind == DlgControlKind::Icon) {
                        EXPECT_EQ(c->pos(), r.topLeft()) << what;
                        EXPECT_FALSE(static_cast<QLabel*>(c)->pixmap().isNull()) << what;
                        continue;
                    }
                    EXPECT_EQ(c->height(), r.height()) << what;
                    if (qobject_cast<QLabel*>(c) || qobject_cast<QCheckBox*>(c)) {
                        // As wide as the template says, or as its text needs,
                        // from the template's left or back from its right.
                        EXPECT_EQ(c->y(), r.y()) << what;
                        EXPECT_TRUE(c->x() == r.x() || c->geometry().right() == r.right()) << what;
                        EXPECT_GE(c->width(), r.width()) << what;
                        EXPECT_LE(c->sizeHint().width(), c->width()) << what << ": text clipped";
                    } else {
                        EXPECT_EQ(c->geometry(), r) << what;
                    }
                    if (auto* b = qobject_cast<QPushButton*>(c)) {
                        EXPECT_LE(fm.horizontalAdvance(b->text()) + 8, b->width()) << what << ": text clipped";
                    }
                    if (auto* g = qobject_cast<QGroupBox*>(c)) {
                        EXPECT_LT(fm.horizontalAdvance(g->title()), g->width()) << what;
                        continue;
                    }
                    for (size_t k = 0; k < i; ++k) {
                        const QWidget* o = controls[int(k)];
                        if (!qobject_cast<const QGroupBox*>(o)) {
                            EXPECT_FALSE(drawn(o).intersects(drawn(c))) << what << " over item " << k;
                        }
                    }
                }
                QTest::keyClick(&w, Qt::Key_Escape);
            });
        }
    }
}

TEST(AboutBox, ShowsCentredAndClosesWithOkEnterOrEsc)
{
    struct Case {
        const char* how;
        std::function<void(QDialog&)> close;
        int result;
    } cases[] = {
        {"OK", [](QDialog& w) { QTest::mouseClick(w.findChild<QPushButton*>(), Qt::LeftButton); }, IDOK},
        {"Enter", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Return); }, IDOK},
        {"Esc", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](QDialog& w) { w.close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CAboutDlg about;
        const int result = RunScripted(about, [&](QDialog& w) {
            QStringList texts;
            for (QLabel* l : w.findChildren<QLabel*>())
                texts << l->text();
            EXPECT_TRUE(texts.contains("Norvik Versione 1.3"));
            EXPECT_TRUE(texts.contains(Qs(kAboutSecondLine)));
            const QRect area = w.screen()->availableGeometry();
            EXPECT_LE((w.frameGeometry().center() - area.center()).manhattanLength(), 2);
            EXPECT_EQ(w.focusWidget(), w.findChild<QPushButton*>());
            c.close(w);
        });
        EXPECT_EQ(result, c.result) << c.how;
    }
}

TEST(EraseDialog, OkFollowsTheTwoCheckBoxes)
{
    // Clicks in order, then whether OK is enabled.
    struct Case {
        std::vector<int> clicks;
        bool ok;
    } cases[] = {
        {{IDC_ERASE_PROGRAM}, true},
        {{IDC_ERASE_DATA}, true},
        {{IDC_ERASE_PROGRAM, IDC_ERASE_PROGRAM}, false},
        {{IDC_ERASE_PROGRAM, IDC_ERASE_DATA, IDC_ERASE_PROGRAM}, true},
        {{IDC_ERASE_DATA, IDC_ERASE_PROGRAM, IDC_ERASE_DATA, IDC_ERASE_PROGRAM}, false},
    };
    for (const Case& c : cases) {
        CEraseDlg dlg;
        RunScripted(dlg, [&](QDialog& w) {
            for (int id : c.clicks)
                QTest::mouseClick(Control(dlg, id), Qt::LeftButton);
            EXPECT_EQ(Control(dlg, IDOK)->isEnabled(), c.ok) << testing::PrintToString(c.clicks);
            QTest::keyClick(&w, Qt::Key_Escape);
        });
    }
}

TEST(MessageBox, ShowsTheTypeWithItalianButtons)
{
    struct Case {
        UINT type;
        QMessageBox::Icon icon;
        QString buttons;  // what the buttons say, sorted
        QString press;
        int result;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, "OK", "OK", IDOK},
        {MB_OK | MB_ICONERROR, QMessageBox::Critical, "OK", "OK", IDOK},
        {MB_OK, QMessageBox::NoIcon, "OK", "OK", IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, "&No|&Sì", "&Sì", IDYES},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::Warning, "&No|&Sì", "&No", IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        const auto ran = OnNextDialog([&](QDialog& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->windowTitle().toStdString(), "Norvik") << "no caption: the application's name";
            EXPECT_EQ(box->text().toStdString(), "Words scritte: 3;\n<b>Words</b> immutate: 1.");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.icon);
            QStringList texts;
            QAbstractButton* press = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                texts << b->text();
                if (b->text() == c.press)
                    press = b;
            }
            texts.sort();
            EXPECT_EQ(texts.join('|').toStdString(), c.buttons.toStdString());
            if (press)
                press->click();
            else
                box->done(0);
        });
        EXPECT_EQ(FwMessageBox(nullptr, "Words scritte: 3;\r\n<b>Words</b> immutate: 1.", CString(), c.type), c.result);
        EXPECT_TRUE(*ran) << "no box was shown";
    }
}

TEST(MessageBox, RemoveProtectionThroughTheRealBox)
{
    CapturedTrace trace;
    std::string error;
    auto sim = CreateSimPortDevice("clock=virtual,protect", error);
    ASSERT_TRUE(sim) << error;
    std::optional<CCommandPortBinding> bound(sim.get());
    Doc doc;
    std::optional<CScriptedDialog> result;
    std::string resultText;
    for (const char* press : {"&No", "&Sì"}) {
        SCOPED_TRACE(press);
        const bool yes = std::string(press) != "&No";
        const auto ran = OnNextDialog([&](QDialog& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->windowTitle().toStdString(), "Attenzione");
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No)) << "No by default";
            if (yes)  // the result, after the confirming read
                result.emplace(OnNextDialogWithin(10, [&](QDialog& info) {
                    resultText = qobject_cast<QMessageBox*>(&info)->text().toStdString();
                    info.done(QMessageBox::Ok);
                }));
            for (QAbstractButton* b : box->buttons())
                if (b->text() == Qs(press))
                    b->click();
        });
        doc.OnRemoveProtection();
        EXPECT_TRUE(*ran) << "no box was shown";
        if (yes) {
            EXPECT_TRUE(result && **result) << "no result box";
            EXPECT_EQ(resultText, "Protezione rimossa; il chip e` cancellato.");
        }
        if (std::string(press) == "&No") {
            EXPECT_TRUE(trace.Lines().empty()) << "No writes nothing to the port";
            EXPECT_TRUE(sim->IsProtected());
        }
    }
    bound.reset();
    EXPECT_FALSE(sim->IsProtected());
    EXPECT_TRUE(sim->Memory() == SChipMemory::Blank());
    const std::vector<std::string> lines = trace.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(LastLine(lines), "W 24") << "lines idle";
}

// A top-level window for dialogs and boxes to open over, as the main window is.
struct OwnerWindow {
    OwnerWindow()
    {
        widget.setWindowTitle("owner");
        widget.setGeometry(120, 90, 500, 360);
        widget.show();
        wnd.SetPeer(&peer);
    }
    ~OwnerWindow() { wnd.SetPeer(nullptr); }
    QWidget widget;
    fw::WidgetPeer peer{&widget};
    CWnd wnd;
};

// A template dialog and a box: a title and a close button only, owned by
// the window they open over (so transient for it), and a minimise, which
// some window managers offer on every dialog, undone at once with the
// owner's (openbox takes the owner along).
TEST(ModalWindows, ShowACloseButtonOnlyAndComeBackFromAMinimise)
{
    OwnerWindow owner;
    struct Case {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"dialog", [&] { CDialog(IDD_ERASE, &owner.wnd).DoModal(); }},
        {"box", [&] { FwMessageBox(&owner.wnd, "Testo", "Errore", MB_OK | MB_ICONERROR); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ran = OnNextDialog([&](QDialog& w) {
            const Qt::WindowFlags flags = w.windowFlags();
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_TRUE(flags & Qt::WindowTitleHint);
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_EQ(w.parentWidget(), &owner.widget);
            ASSERT_TRUE(w.windowHandle());
            EXPECT_EQ(w.windowHandle()->transientParent(), owner.widget.windowHandle());

            owner.widget.setWindowState(Qt::WindowMinimized);
            w.setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(w.isMinimized());
            QApplication::processEvents();  // the queued restore
            EXPECT_FALSE(w.isMinimized());
            EXPECT_FALSE(owner.widget.isMinimized());
            EXPECT_TRUE(w.isVisible());
            w.done(0);
        });
        c.open();
        EXPECT_TRUE(*ran);
    }
}

// A box stays centred on the window it opens over, also when that window
// moves or resizes while the box is up (a window manager may place the
// main window only after the box of a start has opened).
TEST(MessageBox, OpensCentredOnItsOwnerAndFollowsItsMoves)
{
    OwnerWindow owner;
    const auto off = [&](const QWidget& box) {
        return (box.frameGeometry().center() - owner.widget.frameGeometry().center()).manhattanLength();
    };
    const auto ran = OnNextDialog([&](QDialog& box) {
        EXPECT_LE(off(box), 2);
        owner.widget.move(260, 200);
        EXPECT_LE(off(box), 2) << "after the owner moved";
        owner.widget.resize(300, 250);
        EXPECT_LE(off(box), 2) << "after the owner was resized";
        box.done(0);
    });
    FwMessageBox(&owner.wnd, "Impossibile installare il driver", "Errore", MB_OK | MB_ICONERROR);
    EXPECT_TRUE(*ran);
}

TEST(DialogHost, DoModalShowsNothingWithoutAHostOrATemplate)
{
    CDialog unknown(999);
    EXPECT_EQ(unknown.DoModal(), -1);
    {
        const fw::ScopedHook<fw::SetDialogHost> noHost(nullptr);
        CAboutDlg about;
        EXPECT_EQ(about.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

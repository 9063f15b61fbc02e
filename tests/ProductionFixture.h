// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The production window's tests: the window offscreen over the sample
// image, its fields filled by name, the trays and the log read back.

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "document/ImageDocument.h"
#include "programmer/Timing.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"
#include "ui/ProductionDlg.h"
#include "ui/WindowProgrammer.h"

namespace {

QString Blink() { return QString::fromStdString(SourcePath("examples/blink.hex")); }

// A simulated programmer with a tray of `chips` in `dir`, on the virtual
// clock unless `realTime`.
QString Tray(const QString& dir, int chips, bool realTime = false)
{
    return QString(realTime ? "sim:" : "sim:clock=virtual,") + "tray=" + dir + ":" + QString::number(chips);
}

// A chip of a tray as the simulator kept it.
struct SChip {
    bool read = false;
    CDeviceImage image;
};
SChip ReadChip(const QString& tray, int k)
{
    CImageDocument doc;
    SChip chip;
    chip.read = doc.OnOpenDocument((tray + "/chip-" + QString::number(k) + ".hex").toStdString().c_str());
    chip.image = doc;
    return chip;
}

class Production : public testing::Test {
protected:
    Production()
    {
        CImageDocument doc;
        EXPECT_TRUE(doc.OnOpenDocument(Blink().toStdString().c_str()));
        image = doc;
    }
    ~Production() override
    {
        dlg.reset();
    }

    void Open()
    {
        dlg = std::make_unique<CProductionDlg>(image, "blink.hex");
        dlg->show();
    }
    template <class W>
    W* Find(const char* name)
    {
        W* w = dlg->findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    void SetPorts(const QStringList& ports)
    {
        QListWidget* list = Find<QListWidget>("ports");
        list->clear();
        list->addItems(ports);
    }
    struct SSettings {
        SSettings(QString first_ = "1", QString step_ = "1", QString kind_ = "id", QString address_ = "0",
                  int bytes_ = 2, QString count_ = {}, QString state_ = {}, QString log_ = {})
            : first(first_), step(step_), kind(kind_), address(address_), bytes(bytes_), count(count_),
              state(state_), log(log_)
        {
        }
        QString first, step, kind, address;
        int bytes;
        QString count, state, log;
    };
    void Fill(const SSettings& s)
    {
        Find<QCheckBox>("serialOn")->setChecked(true);
        Find<QLineEdit>("first")->setText(s.first);
        Find<QLineEdit>("step")->setText(s.step);
        QComboBox* kind = Find<QComboBox>("placeKind");
        kind->setCurrentIndex(kind->findData(s.kind));
        Find<QLineEdit>("placeAddress")->setText(s.address);
        Find<QSpinBox>("placeBytes")->setValue(s.bytes);
        Find<QLineEdit>("count")->setText(s.count);
        Find<QLineEdit>("state")->setText(s.state);
        Find<QLineEdit>("log")->setText(s.log);
    }
    // The numbers and records in a database instead of the files.
    void UseDatabase(const QString& url, const QString& batch)
    {
        Find<QCheckBox>("dbOn")->setChecked(true);
        Find<QLineEdit>("dbUrl")->setText(url);
        Find<QLineEdit>("dbBatch")->setText(batch);
    }
    // Starts the batch and waits until it ended.
    void RunToTheEnd(int seconds = 60)
    {
        QTest::mouseClick(Find<QPushButton>("start"), Qt::LeftButton);
        ASSERT_TRUE(dlg->Running()) << Error();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->Running(); }, seconds * 1000)) << "still running";
    }
    std::string Error() { return Find<QLabel>("error")->text().toStdString(); }
    std::string Messages() { return Find<QPlainTextEdit>("messages")->toPlainText().toStdString(); }
    std::string Cell(int row, int column)
    {
        const QTableWidgetItem* item = Find<QTableWidget>("stations")->item(row, column);
        return item ? item->text().toStdString() : "<none>";
    }

    fw::ScopedHook<SetTiming> m_timing{CurrentTiming()};
    fw::ScopedHook<fw::SetVirtualClock> m_clock{true};
    // No port of the window's own unless a test binds one.
    CCommandPortBinding m_port{SCommandPort(nullptr, "")};
    CDeviceImage image;
    QTemporaryDir dir;
    std::unique_ptr<CProductionDlg> dlg;
};

} // namespace

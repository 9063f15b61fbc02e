// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CompareWindow.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Translate.h"
#include "framework/CFrameWnd.h"
#include "ui/NorvikDoc.h"

namespace {

QPointer<QDialog> g_window;

QString Tr(const char* italian) { return QString::fromUtf8(fw::Tr(italian)); }

// The block as the transfer dialog's check boxes name it.
QString BlockName(memmap::ESection block)
{
    static const char* const kNames[] = {NT("Program EEPROM"), NT("Data EEPROM"), NT("ID Words"),
                                         NT("Configuration Word")};
    return Tr(kNames[int(block)]);
}

// The word's address as the tool's JSON gives it: the index within its
// block, the configuration word's 0x2007.
QString Address(const SDifference& d)
{
    if (d.block == memmap::ESection::config)
        return QString::asprintf("0x%04X", memmap::kConfigAddress);
    return QString::asprintf(d.block == memmap::ESection::data ? "0x%02X" : "0x%04X", unsigned(d.index));
}

QString Value(const SDifference& d, WORD value)
{
    return QString::asprintf(d.block == memmap::ESection::data ? "%02X" : "%04X", unsigned(value));
}

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

QDialog* CompareWindow() { return g_window; }

void ShowCompareWindow(CNorvikDoc& doc, const SCompareList& list)
{
    delete g_window.data();
    const auto* frame = dynamic_cast<const CFrameWnd*>(AfxGetMainWnd());
    auto* window = new QDialog(frame ? frame->GetMainWindow() : nullptr);
    g_window = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("compareWindow");
    window->setWindowTitle(Tr(list.blank ? NT("Controllo vuoto: word scritte") : NT("Verifica: differenze")));
    window->setAccessibleName(window->windowTitle());
    auto* layout = new QVBoxLayout(window);

    auto* verdict = new QLabel(list.verdict.toQString(), window);
    verdict->setObjectName("verdict");
    verdict->setWordWrap(true);
    verdict->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    verdict->setAccessibleName(Tr(NT("Esito del confronto")));
    layout->addWidget(verdict);

    if (!list.differences.empty()) {
        const size_t shown = std::min(list.differences.size(), kListedDifferences);
        auto* table = new QTableWidget(int(shown), 4, window);
        table->setObjectName("differences");
        table->setAccessibleName(Tr(list.blank ? NT("Word non cancellate") : NT("Differenze")));
        table->setAccessibleDescription(Tr(NT("Doppio clic o Invio su una riga: la word nel dump")));
        table->setToolTip(table->accessibleDescription());
        table->setHorizontalHeaderLabels(
            {Tr(NT("Blocco")), Tr(NT("Indirizzo")), Tr(list.blank ? NT("Atteso") : NT("File")), Tr(NT("Chip"))});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        for (size_t row = 0; row < shown; ++row) {
            const SDifference& d = list.differences[row];
            table->setItem(int(row), 0, Cell(BlockName(d.block)));
            table->setItem(int(row), 1, Cell(Address(d)));
            table->setItem(int(row), 2, Cell(Value(d, d.expected)));
            table->setItem(int(row), 3, Cell(Value(d, d.chip)));
        }
        table->resizeColumnsToContents();
        table->horizontalHeader()->setStretchLastSection(true);
        const std::vector<SDifference> rows(list.differences.begin(), list.differences.begin() + long(shown));
        QObject::connect(table, &QTableWidget::cellActivated, window, [&doc, rows](int row, int) {
            CShowWordHint hint(rows[size_t(row)].block, rows[size_t(row)].index);
            doc.UpdateAllViews(nullptr, kHintShowWord, &hint);
        });
        layout->addWidget(table, 1);
        if (list.differences.size() > shown) {
            const size_t more = list.differences.size() - shown;
            auto* rest = new QLabel(QString::asprintf(fw::TrN(NT("... e %zu altra differenza"),
                                                              NT("... e altre %zu differenze"), more),
                                                      more),
                                    window);
            rest->setObjectName("more");
            rest->setAccessibleName(rest->text());
            layout->addWidget(rest);
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setText(Tr(NT("Chiudi")));
    close->setAccessibleName(close->text());
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    // Room for the rows up to a screenful's worth.
    const int rows = int(std::min(list.differences.size(), kListedDifferences));
    window->resize(460, list.differences.empty() ? 120 : std::clamp(150 + 30 * rows, 220, 460));
    window->show();
    window->raise();
    window->activateWindow();
}

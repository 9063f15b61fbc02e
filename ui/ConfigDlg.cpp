// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/CString.h"
#include "base/Translate.h"
#include "framework/WidgetDialogs.h"
#include "ui/NorvikDoc.h"

namespace {

QString T(const char* italian) { return QString::fromUtf8(fw::Tr(italian)); }

constexpr EPart kParts[] = {EPart::pic16c84, EPart::pic16f84, EPart::pic16f84a, EPart::pic16f83};

QString Hex4(WORD w) { return QString::asprintf("%04X", unsigned(w)); }

// The accessible name is the label's text without its mnemonic.
template <class W>
W* Named(W* widget, const char* objectName, const char* italianLabel)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(T(italianLabel).remove('&'));
    return widget;
}

} // namespace

std::optional<WORD> ParseWord14(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    bool ok = false;
    const unsigned value = t.toUInt(&ok, 16);
    if (!ok || value > 0x3FFF)
        return std::nullopt;
    return WORD(value);
}

CConfigDialog::CConfigDialog(const CDeviceImage& image, const SPartChoice& part, QWidget* parent)
    : QDialog(parent), m_config(WORD(image.m_wConfig & 0x3FFF))
{
    setWindowTitle(T(NT("Configurazione e ID")));
    setObjectName("configDialog");
    setAccessibleName(windowTitle());
    for (int i = 0; i < 4; ++i)
        m_ids[size_t(i)] = WORD(image.m_wId[i] & 0x3FFF);

    auto* layout = new QVBoxLayout(this);

    auto* chip = new QFormLayout;
    m_part = Named(new QComboBox, "part", NT("&Chip"));
    for (EPart p : kParts)
        m_part->addItem(QString::fromLatin1(PartInfo(p).name), int(p));
    m_part->setCurrentIndex(m_part->findData(int(part.autoDetect ? kDefaultPart : part.part)));
    // A chip the user named is the one the fuses are for; under auto the
    // dialog cannot know and asks.
    m_part->setEnabled(part.autoDetect);
    chip->addRow(T(NT("&Chip")), m_part);
    if (!part.autoDetect)
        m_part->setToolTip(T(NT("Il chip scelto per i comandi del programmatore")));
    layout->addLayout(chip);

    auto* fuses = new QGroupBox(T(NT("Configuration word")));
    auto* form = new QFormLayout(fuses);
    m_oscillator = Named(new QComboBox, "oscillator", NT("&Oscillatore"));
    for (WORD osc = 0; osc < 4; ++osc)
        m_oscillator->addItem(QString::fromLatin1(OscillatorName(osc)), int(osc));
    form->addRow(T(NT("&Oscillatore")), m_oscillator);
    m_watchdog = Named(new QCheckBox(T(NT("&Watchdog attivo (WDTE, bit 2)"))), "watchdog",
                       NT("&Watchdog attivo (WDTE, bit 2)"));
    form->addRow(m_watchdog);
    m_powerUpTimer =
        Named(new QCheckBox(T(NT("&Power-up timer attivo"))), "powerUpTimer", NT("&Power-up timer attivo"));
    m_powerUpPolarity = new QLabel;
    m_powerUpPolarity->setObjectName("powerUpPolarity");
    auto* pwrt = new QHBoxLayout;
    pwrt->addWidget(m_powerUpTimer);
    pwrt->addWidget(m_powerUpPolarity);
    pwrt->addStretch();
    form->addRow(pwrt);
    m_codeProtection = Named(new QCheckBox(T(NT("Protezione del co&dice"))), "codeProtection",
                             NT("Protezione del co&dice"));
    form->addRow(m_codeProtection);
    m_protectionWarning = new QLabel(T(NT("Attenzione: un chip protetto non si puo` rileggere (la sua memoria si "
                                          "legge come zeri), e togliere la protezione cancella tutto il chip.")));
    m_protectionWarning->setObjectName("protectionWarning");
    m_protectionWarning->setAccessibleName(m_protectionWarning->text());
    m_protectionWarning->setWordWrap(true);
    m_protectionWarning->setStyleSheet("color: #b00000");
    // The dialog keeps its place, so that ticking protection moves nothing.
    QSizePolicy keep = m_protectionWarning->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_protectionWarning->setSizePolicy(keep);
    m_raw = Named(new QLineEdit, "configWord", NT("&Valore (esadecimale)"));
    m_raw->setMaxLength(4);
    form->addRow(T(NT("&Valore (esadecimale)")), m_raw);
    m_rawNote = new QLabel;
    m_rawNote->setObjectName("configNote");
    m_rawNote->setWordWrap(true);
    layout->addWidget(fuses);
    layout->addWidget(m_rawNote);
    layout->addWidget(m_protectionWarning);

    auto* idBox = new QGroupBox(T(NT("ID word (esadecimali, 14 bit)")));
    auto* ids = new QHBoxLayout(idBox);
    for (int i = 0; i < 4; ++i) {
        QLineEdit*& e = m_id[size_t(i)];
        e = new QLineEdit(Hex4(m_ids[size_t(i)]));
        e->setObjectName(QString("id%1").arg(i));
        e->setAccessibleName(QString::fromStdString(
            CString::Formatted(fw::Tr(NT("ID word %d")), i + 1).str()));
        e->setMaxLength(4);
        ids->addWidget(e);
        connect(e, &QLineEdit::textEdited, this, [this] { IdEdited(); });
    }
    layout->addWidget(idBox);

    m_error = new QLabel;
    m_error->setObjectName("error");
    m_error->setWordWrap(true);
    m_error->setStyleSheet("color: #b00000");
    layout->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(T(NT("OK")));
    m_ok->setAccessibleName(T(NT("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(T(NT("Annulla")));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(T(NT("Annulla")));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Valid())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_part, &QComboBox::currentIndexChanged, this, [this] { PartChanged(); });
    connect(m_oscillator, &QComboBox::currentIndexChanged, this, [this] { FusesChanged(); });
    for (QCheckBox* c : {m_watchdog, m_powerUpTimer, m_codeProtection})
        connect(c, &QCheckBox::toggled, this, [this] { FusesChanged(); });
    connect(m_raw, &QLineEdit::textEdited, this, [this] { RawEdited(); });

    ShowRaw();
    ShowFuses();
    UpdateState();
    setMinimumWidth(560);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    fw::PrepareModalWindow(*this);
}

EPart CConfigDialog::Part() const { return EPart(m_part->currentData().toInt()); }

const SPart& CConfigDialog::CurrentPart() const { return PartInfo(Part()); }

bool CConfigDialog::Valid() const
{
    return m_rawValid && std::all_of(m_idValid.begin(), m_idValid.end(), [](bool v) { return v; });
}

void CConfigDialog::PartChanged()
{
    // The word stays what the image holds; what it means changes with the chip.
    ShowFuses();
    UpdateState();
}

void CConfigDialog::FusesChanged()
{
    const SConfigFuses fuses{EOscillator(m_oscillator->currentData().toInt()), m_watchdog->isChecked(),
                             m_powerUpTimer->isChecked(), m_codeProtection->isChecked()};
    m_config = ConfigWithFuses(CurrentPart(), m_config, fuses);
    m_rawValid = true;
    ShowRaw();
    ShowFuses();
    UpdateState();
}

void CConfigDialog::RawEdited()
{
    const std::optional<WORD> w = ParseWord14(m_raw->text());
    m_rawValid = w.has_value();
    if (w) {
        m_config = *w;
        ShowFuses();
    }
    UpdateState();
}

void CConfigDialog::IdEdited()
{
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<WORD> w = ParseWord14(m_id[i]->text());
        m_idValid[i] = w.has_value();
        if (w)
            m_ids[i] = *w;
    }
    UpdateState();
}

void CConfigDialog::ShowRaw()
{
    const QSignalBlocker block(m_raw);
    m_raw->setText(Hex4(m_config));
}

void CConfigDialog::ShowFuses()
{
    const SPart& part = CurrentPart();
    const SConfigFuses f = ConfigFuses(part, m_config);
    {
        const QSignalBlocker b1(m_oscillator), b2(m_watchdog), b3(m_powerUpTimer), b4(m_codeProtection);
        m_oscillator->setCurrentIndex(int(f.oscillator));
        m_watchdog->setChecked(f.watchdog);
        m_powerUpTimer->setChecked(f.powerUpTimer);
        m_codeProtection->setChecked(f.codeProtected);
    }
    m_powerUpPolarity->setText(
        T(part.pwrteOnWhenSet ? NT("(PWRTE, bit 3: attivo a 1)") : NT("(/PWRTE, bit 3: attivo a 0)")));
    m_protectionWarning->setVisible(f.codeProtected);
    // Bits the chip does not have: it reads them as 1, whatever the image says.
    const WORD missing = WORD(~part.configImplemented & 0x3FFF);
    const bool odd = missing != 0 && (m_config & missing) != missing;
    m_rawNote->setText(odd ? QString::fromStdString(CString::Formatted(fw::Tr(NT("Il %s non ha i bit %04X della "
                                                                                "configuration word: li legge 1.")),
                                                                       part.name, unsigned(missing))
                                                        .str())
                           : QString());
    m_rawNote->setVisible(odd);
}

void CConfigDialog::UpdateState()
{
    QString error;
    if (!m_rawValid)
        error = QString::fromStdString(CString::Formatted(fw::Tr(NT("Configuration word: \"%s\" non va: scrivere da 1 "
                                                                    "a 4 cifre esadecimali, da 0000 a 3FFF (14 bit).")),
                                                          m_raw->text().toStdString().c_str())
                                           .str());
    for (size_t i = 0; i < 4 && error.isEmpty(); ++i)
        if (!m_idValid[i])
            error = QString::fromStdString(CString::Formatted(fw::Tr(NT("ID word %d: \"%s\" non va: scrivere da 1 a 4 "
                                                                        "cifre esadecimali, da 0000 a 3FFF (14 bit).")),
                                                              int(i + 1), m_id[i]->text().toStdString().c_str())
                                               .str());
    m_error->setText(error);
    m_error->setAccessibleName(error);
    m_error->setVisible(!error.isEmpty());
    m_ok->setEnabled(Valid());
}

bool EditConfiguration(CNorvikDoc& doc, const SPartChoice& part, QWidget* parent)
{
    CConfigDialog dlg(doc, part, parent);
    if (dlg.exec() != QDialog::Accepted || !dlg.Valid())
        return false;
    const std::array<WORD, 4> ids = dlg.Ids();
    const bool configChanged = dlg.Config() != (doc.m_wConfig & 0x3FFF);
    bool idChanged = false;
    for (size_t i = 0; i < ids.size(); ++i)
        idChanged |= ids[i] != (doc.m_wId[i] & 0x3FFF);
    if (!configChanged && !idChanged)
        return false;
    // A word the user set is the image's own, as one a file gave: the
    // next write offers it.
    if (configChanged) {
        doc.m_wConfig = dlg.Config();
        doc.m_bConfigLoaded = TRUE;
    }
    if (idChanged) {
        std::copy(ids.begin(), ids.end(), doc.m_wId);
        doc.m_bIdLoaded = TRUE;
    }
    doc.SetModifiedFlag();
    doc.UpdateAllViews(nullptr);
    return true;
}

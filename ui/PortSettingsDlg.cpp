// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PortSettingsDlg.h"

#include "programmer/ProbeReport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/CString.h"
#include "base/Translate.h"
#include "devices/Devices.h"
#include "framework/WidgetDialogs.h"
#include "programmer/Parts.h"
#include "programmer/Timing.h"
#include "ui/WindowProgrammer.h"

namespace {

QString T(const char* italian) { return QString::fromUtf8(fw::Tr(italian)); }

std::string F(const char* italianFormat, const char* a, const char* b = "")
{
    return CString::Formatted(fw::Tr(italianFormat), a, b).str();
}

// One setting as the environment or the file alone gives it.
SSetting FromEnvironment(const SSettingKey& key, const SSettingSources& sources)
{
    return ResolveSetting(key, std::nullopt, {.environment = sources.environment, .file = {}});
}
SSetting FromFile(const SSettingKey& key, const SSettingSources& sources)
{
    return ResolveSetting(key, std::nullopt, {.environment = {}, .file = sources.file});
}

QString KindText(const SPortChoice& c)
{
    switch (c.kind) {
    case SPortChoice::EKind::ppdev:
        return T(NT("Porta parallela (ppdev)"));
    case SPortChoice::EKind::directIo:
        return T(NT("Accesso diretto all'indirizzo"));
    case SPortChoice::EKind::ftdi:
        return T(NT("Adattatore FTDI")) + " " + QString::fromStdString(c.label);
    case SPortChoice::EKind::sim:
        return T(NT("Programmatore simulato, con il chip nel file"));
    }
    return {};
}

} // namespace

std::string PortStateText(const SPortChoice& c)
{
    switch (c.state) {
    case EPortState::usable:
        return fw::Tr(NT("utilizzabile"));
    case EPortState::noPermission:
        return F(NT("nessun permesso: aggiungersi al gruppo %s (sudo adduser $USER %s) e rientrare"), c.group.c_str(),
                 c.group.c_str());
    case EPortState::inUse:
        return fw::Tr(NT("in uso da un altro programma o driver (di solito la stampante, lp): chiuderlo o "
                         "scaricarlo (sudo rmmod lp)"));
    case EPortState::inUseHere:
        return fw::Tr(NT("in uso da questa finestra"));
    case EPortState::noPort:
        return fw::Tr(NT("nessuna porta parallela dietro il dispositivo"));
    case EPortState::needsRoot:
        return fw::Tr(NT("vuole root o la capacita` CAP_SYS_RAWIO"));
    case EPortState::failed:
        return F(NT("non si apre: %s"), c.detail.c_str());
    }
    return {};
}

std::string ProbeReportText(const std::string& portName, const SProbeResult& r)
{
    const SProbeReport report = DescribeProbe(r, portName, std::nullopt);
    std::string text;
    for (const std::string& line : report.lines)
        text += line + "\n";
    return text;
}

CPortSettingsDialog::CPortSettingsDialog(SPortSettingsContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(T(NT("Porta e tempi")));
    setObjectName("portDialog");
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    // The file's own choice first: it is what OK writes back.
    const SSetting filePort = FromFile(kPortSetting, m_context.sources);
    const std::string port =
        filePort.Given() ? filePort.value : PortSettingName(m_context.portInUse.value_or(std::string()));
    // The simulator's row offers the chip file already chosen.
    if (m_context.listing.simChip.empty() && port.starts_with("sim:chip=") && port.find(',') == std::string::npos)
        m_context.listing.simChip = port.substr(9);
    std::string ftdiError;
    m_choices = ListPortChoices(m_context.listing, ftdiError);

    auto* portBox = new QGroupBox(T(NT("Porta del programmatore")));
    auto* portLayout = new QVBoxLayout(portBox);
    m_table = new QTableWidget(int(m_choices.size()), 3);
    m_table->setObjectName("ports");
    m_table->setAccessibleName(T(NT("Dispositivi")));
    m_table->setHorizontalHeaderLabels({T(NT("Dispositivo")), T(NT("Impostazione")), T(NT("Stato"))});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideMiddle);
    // The kind as wide as it needs, the setting (long with a chip file's
    // path, whole in the field below) cut in the middle, the state wrapped
    // in what is left.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int row = 0; row < int(m_choices.size()); ++row) {
        const SPortChoice& c = m_choices[size_t(row)];
        m_table->setItem(row, 0, new QTableWidgetItem(KindText(c)));
        auto* setting = new QTableWidgetItem(QString::fromStdString(c.setting));
        setting->setToolTip(setting->text());
        m_table->setItem(row, 1, setting);
        m_table->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(PortStateText(c))));
    }
    m_table->setColumnWidth(1, 260);
    m_table->setMinimumHeight(m_table->fontMetrics().lineSpacing() * 11);
    portLayout->addWidget(m_table);
    if (std::none_of(m_choices.begin(), m_choices.end(),
                     [](const SPortChoice& c) { return c.kind == SPortChoice::EKind::ftdi; })) {
        auto* ftdi = new QLabel(ftdiError.empty() ? T(NT("Adattatori FTDI: nessuno collegato."))
                                                  : QString::fromStdString(F(NT("Adattatori FTDI: %s."),
                                                                             ftdiError.c_str())));
        ftdi->setObjectName("ftdiNote");
        ftdi->setWordWrap(true);
        portLayout->addWidget(ftdi);
    }
    auto* settingForm = new QFormLayout;
    m_setting = new QLineEdit;
    m_setting->setObjectName("portSetting");
    m_setting->setAccessibleName(T(NT("Impostazione della porta")));
    m_setting->setToolTip(T(NT("Si puo` correggere: un altro indirizzo (io:0x278), un altro file del chip")));
    settingForm->addRow(T(NT("&Impostazione:")), m_setting);
    portLayout->addLayout(settingForm);
    layout->addWidget(portBox);

    auto* timingBox = new QGroupBox(T(NT("Tempi")));
    auto* timingForm = new QFormLayout(timingBox);
    m_timing = new QComboBox;
    m_timing->setObjectName("timing");
    m_timing->setAccessibleName(T(NT("Profilo dei tempi")));
    m_timing->addItem(T(NT("standard: le pause del protocollo")), "standard");
    m_timing->addItem(T(NT("fast: i minimi del chip per un margine")), "fast");
    timingForm->addRow(T(NT("&Profilo:")), m_timing);
    m_margin = new QDoubleSpinBox;
    m_margin->setObjectName("margin");
    m_margin->setAccessibleName(T(NT("Margine sui minimi")));
    m_margin->setRange(1, 100);
    m_margin->setDecimals(1);
    m_margin->setSingleStep(0.5);
    m_margin->setValue(kDefaultTimingMargin);
    timingForm->addRow(T(NT("&Margine:")), m_margin);
    layout->addWidget(timingBox);

    // What the environment sets wins over the file, now and at every start.
    QStringList overrides;
    for (const SSettingKey* key : {&kPortSetting, &kTimingSetting})
        if (const SSetting env = FromEnvironment(*key, m_context.sources); env.Given())
            overrides << QString::fromStdString(
                F(NT("%s e` impostata nell'ambiente e prevale su questa scelta, ora e a ogni avvio finche' resta "
                     "impostata."),
                  env.where.c_str()));
    if (!overrides.isEmpty()) {
        auto* env = new QLabel(overrides.join('\n'));
        env->setObjectName("environmentNote");
        env->setAccessibleName(env->text());
        env->setWordWrap(true);
        env->setStyleSheet("color: #b05000");
        layout->addWidget(env);
    }

    auto* probeRow = new QHBoxLayout;
    m_probe = new QPushButton(T(NT("P&rova")));
    m_probe->setObjectName("probe");
    m_probe->setAccessibleName(T(NT("Prova la porta scelta")));
    probeRow->addWidget(m_probe);
    probeRow->addStretch();
    layout->addLayout(probeRow);
    m_result = new QPlainTextEdit;
    m_result->setObjectName("probeResult");
    m_result->setAccessibleName(T(NT("Esito della prova")));
    m_result->setReadOnly(true);
    m_result->setMaximumBlockCount(20);
    m_result->setFixedHeight(m_result->fontMetrics().lineSpacing() * 6 + 10);
    layout->addWidget(m_result);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText(T(NT("OK")));
    ok->setAccessibleName(T(NT("OK")));
    cancel->setText(T(NT("Annulla")));
    cancel->setAccessibleName(T(NT("Annulla")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_setting->setText(QString::fromStdString(port));
    for (int row = 0; row < int(m_choices.size()); ++row)
        if (m_choices[size_t(row)].setting == port)
            m_table->selectRow(row);
    const SSetting fileTiming = FromFile(kTimingSetting, m_context.sources);
    const std::string timing = fileTiming.Given() ? fileTiming.value : TimingProfileName();
    const bool fast = timing.starts_with("fast");
    m_timing->setCurrentIndex(fast ? 1 : 0);
    if (timing.starts_with("fast:margin="))
        m_margin->setValue(QString::fromStdString(timing.substr(12)).toDouble());
    TimingChosen();

    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { RowChosen(); });
    connect(m_timing, &QComboBox::currentIndexChanged, this, [this] { TimingChosen(); });
    connect(m_probe, &QPushButton::clicked, this, [this] { Probe(); });
    resize(860, sizeHint().height());
    m_table->resizeRowsToContents();
    fw::PrepareModalWindow(*this);
}

void CPortSettingsDialog::RowChosen()
{
    const QList<QTableWidgetItem*> items = m_table->selectedItems();
    if (items.isEmpty())
        return;
    m_setting->setText(QString::fromStdString(m_choices[size_t(items.front()->row())].setting));
    m_result->clear();
}

void CPortSettingsDialog::TimingChosen() { m_margin->setEnabled(m_timing->currentIndex() == 1); }

std::string CPortSettingsDialog::PortSetting() const { return m_setting->text().trimmed().toStdString(); }

std::string CPortSettingsDialog::TimingProfile() const
{
    if (m_timing->currentIndex() == 0)
        return "standard";
    const double margin = m_margin->value();
    if (margin == kDefaultTimingMargin)
        return "fast";
    return "fast:margin=" + QString::number(margin).toStdString();
}

std::string CPortSettingsDialog::Probe()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string setting = PortSetting();
    std::string text;
    // The port held now cannot be opened twice: its own session probes it.
    CProgrammerSession* session = CommandSession();
    if (session && m_context.portInUse && PortSettingName(*m_context.portInUse) == PortSettingName(setting)) {
        const SProbeResult r = session->Probe();
        text = r.portFailure.empty() ? ProbeReportText(session->Name(), r) : r.portFailure;
    } else {
        SOpenedDevice opened = OpenDevice({setting, ESettingSource::file, setting});
        if (!opened.device) {
            text = PortFailureText(setting, opened.cause, opened.badSetting);
        } else {
            const SProbeResult r = ProbeProgrammer(*opened.device);
            const std::string name = opened.device->Name().empty() ? PortSettingName(setting) : opened.device->Name();
            text = r.portFailure.empty() ? ProbeReportText(name, r) : r.portFailure;
            if (!ReleaseDevice(opened.device))
                text += fw::Tr(NT("Il file del chip simulato non si e` potuto salvare."));
        }
    }
    std::string shown = text;
    for (size_t p; (p = shown.find("\r\n")) != std::string::npos;)
        shown.erase(p, 1);
    m_result->setPlainText(QString::fromStdString(shown));
    QApplication::restoreOverrideCursor();
    return shown;
}

bool CPortSettingsDialog::Save(std::string& error) const
{
    QSettings file(QString::fromStdString(m_context.sources.file), QSettings::IniFormat);
    file.setValue(QString::fromLatin1(kPortSetting.fileKey), QString::fromStdString(PortSetting()));
    file.setValue(QString::fromLatin1(kTimingSetting.fileKey), QString::fromStdString(TimingProfile()));
    file.sync();
    if (file.status() != QSettings::NoError) {
        error = F(NT("Impossibile scrivere le impostazioni in %s."), m_context.sources.file.c_str());
        return false;
    }
    error.clear();
    return true;
}

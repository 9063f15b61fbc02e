// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Porta e tempi...": the devices the user can choose (each parallel port
// with its state, direct I/O, the FTDI adapters plugged in, the simulated
// programmer with its chip file) and the timing profile. "Prova" probes the
// chosen device; OK writes [Port] device= and [Timing] profile= in the
// settings file, which NORVIK_PORT and NORVIK_TIMING still override.

#include <string>
#include <vector>

#include <QDialog>

#include "devices/PortChoices.h"
#include "devices/Settings.h"
#include "programmer/Probe.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

struct SPortSettingsContext {
    // The environment and the settings file the program reads; OK writes
    // the file.
    SSettingSources sources;
    // The port setting the program drives now ([Port] device= or
    // NORVIK_PORT as resolved), when it has one open.
    std::optional<std::string> portInUse;
    SPortListing listing;  // where the parallel ports are, and who asks
};

class CPortSettingsDialog : public QDialog {
public:
    explicit CPortSettingsDialog(SPortSettingsContext context, QWidget* parent = nullptr);

    // The chosen port setting and timing profile, as the file keeps them.
    std::string PortSetting() const;
    std::string TimingProfile() const;
    const std::vector<SPortChoice>& Choices() const { return m_choices; }

    // "Prova": probes the chosen device and shows what it found; returns
    // the text shown. The port this program drives is probed through its
    // own session; any other is opened for the probe and given back.
    std::string Probe();
    // Writes the two keys; false with `error` when the file cannot be written.
    bool Save(std::string& error) const;

private:
    void RowChosen();
    void TimingChosen();

    SPortSettingsContext m_context;
    std::vector<SPortChoice> m_choices;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_setting = nullptr;
    QComboBox* m_timing = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QPushButton* m_probe = nullptr;
    QPlainTextEdit* m_result = nullptr;
};

// A state as the dialog's list says it, in the user's language.
std::string PortStateText(const SPortChoice& choice);
// The probe's findings as norvik-cli probe words them, one a line.
std::string ProbeReportText(const std::string& portName, const SProbeResult& r);

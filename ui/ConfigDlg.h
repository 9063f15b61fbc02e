// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Configurazione e ID...": the image's configuration word through its fuses
// for the chip in use (oscillator, watchdog, power-up timer with the part's
// polarity, code protection) beside the raw word, kept in step both ways,
// and the four ID words. OK puts them in the image; Cancel leaves it.

#include <array>
#include <optional>

#include <QDialog>

#include "image/DeviceImage.h"
#include "programmer/Parts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CNorvikDoc;

class CConfigDialog : public QDialog {
public:
    // `part`: the chip the user chose; under auto the dialog offers the
    // four, starting from the part table's default.
    CConfigDialog(const CDeviceImage& image, const SPartChoice& part, QWidget* parent = nullptr);

    // What the fields hold; meaningful once Valid().
    WORD Config() const { return m_config; }
    std::array<WORD, 4> Ids() const { return m_ids; }
    EPart Part() const;
    bool Valid() const;

private:
    void PartChanged();
    void FusesChanged();
    void RawEdited();
    void IdEdited();
    // The fuses and the notes from m_config, the raw field left as typed.
    void ShowFuses();
    void ShowRaw();
    void UpdateState();
    const SPart& CurrentPart() const;

    WORD m_config = 0x3FFF;
    std::array<WORD, 4> m_ids{};
    bool m_rawValid = true;
    std::array<bool, 4> m_idValid{true, true, true, true};

    QComboBox* m_part = nullptr;
    QComboBox* m_oscillator = nullptr;
    QCheckBox* m_watchdog = nullptr;
    QCheckBox* m_powerUpTimer = nullptr;
    QLabel* m_powerUpPolarity = nullptr;
    QCheckBox* m_codeProtection = nullptr;
    QLabel* m_protectionWarning = nullptr;
    QLineEdit* m_raw = nullptr;
    QLabel* m_rawNote = nullptr;
    std::array<QLineEdit*, 4> m_id{};
    QLabel* m_error = nullptr;
    QPushButton* m_ok = nullptr;
};

// A 14-bit word as a user types it: 1 to 4 hex digits, at most 3FFF.
std::optional<WORD> ParseWord14(const QString& text);

// Runs the dialog on the document with the part the commands use; on OK
// changes the image, marks the document modified and redraws its views
// when anything changed. Returns whether it did.
bool EditConfiguration(CNorvikDoc& doc, const SPartChoice& part, QWidget* parent);

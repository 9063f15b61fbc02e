// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Produzione...": the production batch of norvik-cli batch in a window.
// The stations (one per port), the serial numbers (first, step, place),
// the state file and the log are the tool's: the same loop
// (production/Station.h) hands out the numbers under the same state file
// lock and appends the same log lines, so either face goes on with the
// other's batch. The stations run on threads of their own; their events
// reach the window through its event loop.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>

#include "image/DeviceImage.h"
#include "port/PortDevice.h"
#include "production/Station.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class CStopOnSignals;

class CProductionDlg : public QDialog {
public:
    // `image`: the open document's, copied; `imageName` as the window shows
    // it. The station list starts with the window's own port.
    CProductionDlg(const CDeviceImage& image, const std::string& imageName, QWidget* parent = nullptr);
    // A batch still running is stopped and waited for.
    ~CProductionDlg() override;

    bool Running() const { return m_thread.joinable(); }

    // The columns of the stations' table.
    enum EColumn { kColumnStation, kColumnPort, kColumnSerial, kColumnState, kColumns };

protected:
    // During a batch the window stops it and closes once it ended.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class CObserver;
    struct SPort {
        std::string name;
        std::unique_ptr<CPortDevice> device;  // null: the window's own session
        std::unique_ptr<CProgrammerSession> session;
        CProgrammerSession* use = nullptr;
    };

    void Build();
    void UpdateControls();
    void AddPort();
    void RemovePort();
    void BrowseState();
    void BrowseLog();

    void Start();
    void Stop();
    void Go();
    // On the window's thread once every station ended.
    void Finished();

    // Why the settings cannot start a batch; empty when they can, `plan`
    // then made.
    std::string MakePlan(SBatchPlan& plan, std::optional<std::uint64_t>& first, std::uint64_t& step);
    std::string OpenStore(const std::optional<std::uint64_t>& first, std::uint64_t step);
    std::string OpenPorts(const std::vector<std::string>& names);
    bool ReleasePorts();

    void ShowError(const std::string& text);
    void Say(const std::string& text);
    void SetRow(int station, const std::optional<std::uint64_t>& serial, const std::string& text);
    void ShowCounts(SBatchCounts counts);

    // The go gate: a station whose programmer cannot see a chip come waits
    // for "Chip inserito".
    bool WaitForGo(const std::function<bool()>& ending);

    CDeviceImage m_image;
    std::string m_imageName;

    QListWidget* m_ports = nullptr;
    QPushButton* m_addPort = nullptr;
    QPushButton* m_removePort = nullptr;
    QCheckBox* m_serialOn = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_step = nullptr;
    QComboBox* m_placeKind = nullptr;
    QLineEdit* m_placeAddress = nullptr;
    QSpinBox* m_placeBytes = nullptr;
    QLineEdit* m_count = nullptr;
    QCheckBox* m_auto = nullptr;
    QLineEdit* m_state = nullptr;
    QPushButton* m_browseState = nullptr;
    QLineEdit* m_log = nullptr;
    QPushButton* m_browseLog = nullptr;
    QCheckBox* m_dbOn = nullptr;
    QLineEdit* m_dbUrl = nullptr;
    QLineEdit* m_dbBatch = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_counts = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_messages = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_go = nullptr;
    QPushButton* m_close = nullptr;

    // The batch while it runs.
    SBatchPlan m_plan;
    std::unique_ptr<CBatchStore> m_store;
    std::vector<SPort> m_open;
    std::vector<SStation> m_stations;
    std::unique_ptr<CObserver> m_observer;
    std::unique_ptr<CBatchRun> m_run;
    std::unique_ptr<CStopOnSignals> m_signals;
    std::thread m_thread;
    std::atomic<bool> m_stopAsked{false};
    bool m_closeWhenDone = false;
    bool m_goWanted = false;
    SBatchCounts m_shownCounts;  // a station waits for "Chip inserito"

    std::mutex m_goMutex;
    unsigned long m_goPresses = 0;
};

// Opens the window over `image` (or brings the one open to the front),
// modal to the application: the main window's commands share the window's
// port with it.
CProductionDlg* OpenProductionWindow(const CDeviceImage& image, const std::string& imageName, QWidget* parent);

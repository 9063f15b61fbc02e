// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProductionDlg.h"

#include <algorithm>
#include <chrono>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/CString.h"
#include "base/Clock.h"
#include "base/Translate.h"
#include "devices/Devices.h"
#include "devices/Settings.h"
#include "production/BatchDatabase.h"
#include "production/BatchLog.h"
#include "production/SerialCounter.h"
#include "programmer/StopRequest.h"
#include "ui/WindowProgrammer.h"

namespace {

// What a station does, when it waits for "Chip inserito".
constexpr SText kWaitGo{NT("inserire un chip e premere \"Chip inserito\"")};
constexpr SText kOkGoFmt{NT("ok: %d scritte, %d immutate; inserire il chip seguente e premere \"Chip inserito\"")};
constexpr SText kFailedGoFmt{NT("FALLITO (%s: %s); inserire il chip seguente e premere \"Chip inserito\"")};
constexpr SText kNoChipGo{NT("nessun chip ha risposto: ogni word letta valeva 0; inserire un chip e premere \"Chip inserito\"")};
constexpr char kProgressFmt[] = "%s  %3d %%";

// Why a batch does not start.
constexpr SText kNoStations{NT("Nessuna stazione: aggiungere la porta di un programmatore")};
constexpr SText kTooManyFmt{NT("Le stazioni sono %zu; un batch ne guida al piu` %d")};
constexpr SText kTwiceFmt{NT("La porta %s e` data due volte; ogni stazione vuole un programmatore suo")};
constexpr SText kNotANumberFmt{NT("%s: %s non e` un numero (decimale o esadecimale 0x)")};
constexpr SText kStepRange{NT("Il passo vuole un numero da 1 in su")};
constexpr SText kCountRange{NT("Chip da programmare: un numero da 1 in su, o niente per programmare fino a \"Ferma\"")};
constexpr SText kPlaceFmt{NT("Posto del numero di serie: %s")};
constexpr SText kSameFileFmt{NT("Il file di stato %s e il registro %s sono lo stesso file: il salvataggio del numero sostituirebbe il registro; sceglierne due diversi")};
constexpr SText kDbNeedsSerial{NT("Il database tiene i numeri di serie: attivare \"Numeri di serie\"")};
constexpr SText kDbNeedsName{NT("Il database vuole il nome del batch, che ogni PC del batch da` uguale")};
constexpr SText kNoBlock{NT("L'immagine non fornisce alcun blocco da scrivere")};
constexpr SText kPortOpenFmt{NT("La porta della stazione %d non si e` potuta aprire, percio` nessuna stazione e` partita: %s")};
constexpr SText kPortDeadFmt{NT("La porta della stazione %d, %s, non risponde: %s; controllare che il programmatore sia collegato e alimentato; nessuna stazione e` partita")};
constexpr SText kVirtualPortFmt{NT("La porta %s va a tempo simulato (clock=virtual) e il programma a tempo reale; togliere clock=virtual, o avviare il programma su una porta con clock=virtual")};
constexpr SText kRealPortFmt{NT("Il programma va a tempo simulato (la porta della finestra ha clock=virtual) e la porta %s a tempo reale; dare clock=virtual anche a questa porta")};

// What the batch tells as it goes.
constexpr SText kResumedFmt{NT("File di stato %s: si riprende dal numero di serie %llu")};
constexpr SText kNoStateFmt{NT("Nessun file di stato: la prossima volta i numeri di serie ripartono da %llu; scegliere un file di stato per riprendere da dove il batch finisce")};
constexpr SText kPullUpFmt{NT("Stazione %d: il programmatore tiene alta la linea di stato, percio` uno zoccolo vuoto si legge come un chip vergine; la stazione non puo` vedere un chip arrivare o andarsene, e aspetta \"Chip inserito\" prima di ogni chip")};
constexpr SText kEndFmt{NT("Batch finito: %d programmati, %d falliti%s")};
constexpr SText kNextSerialFmt{NT("; prossimo numero di serie %llu")};
constexpr SText kStopped{NT("Fermato; le linee di ogni porta sono a riposo, e i chip in corso sono stati registrati come stopped")};
constexpr SText kCountsFmt{NT("Programmati: %d    Falliti: %d    Prossimo numero di serie: %s")};
constexpr SText kNotKept{NT("Il chip simulato di una stazione non si e` potuto salvare; il simulatore ha detto perche'")};

std::string Fmt(const char* fmt, auto... args) { return CString::Formatted(fmt, args...).str(); }

QString Q(const char* italian) { return QString::fromUtf8(fw::Tr(italian)); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// A field's label without its colon and accelerator, as a message names it.
std::string Quoted(const char* italian)
{
    std::string label = fw::Tr(italian);
    std::erase(label, '&');
    if (!label.empty() && label.back() == ':')
        label.pop_back();
    return "\"" + label + "\"";
}

// The labels the messages name.
constexpr const char* kStateLabel = NT("File di &stato:");
constexpr const char* kLogLabel = NT("&Registro:");
constexpr const char* kFirstLabel = NT("Pri&mo numero:");
constexpr const char* kStepLabel = NT("P&asso:");
constexpr const char* kPlaceLabel = NT("P&osto:");
constexpr const char* kDbUrlLabel = NT("Indiri&zzo del database:");
constexpr const char* kDbBatchLabel = NT("Nome de&l batch:");

} // namespace

// The stations' events, from their threads to the window's: each is
// queued to the window, which shows it; progress only when its percent
// moved.
class CProductionDlg::CObserver : public CStationObserver {
public:
    explicit CObserver(CProductionDlg& dlg) : m_dlg(dlg)
    {
        for (auto& p : m_percent)
            p = -1;
    }

    void OnWaitingForChip(int station) override { Post(station, std::nullopt, kStationWaitChip); }
    void OnWriting(int station, const std::optional<std::uint64_t>& serial, int percent) override
    {
        if (m_percent[size_t(station - 1)].exchange(percent) == percent)
            return;
        Post(station, serial, Fmt(kProgressFmt, static_cast<const char*>(kStationWriting), percent));
        // A chip begun took its number: the next one moved.
        if (percent == 0)
            QMetaObject::invokeMethod(&m_dlg, [this] { m_dlg.ShowCounts(m_dlg.m_shownCounts); }, Qt::QueuedConnection);
    }
    void OnChipDone(int station, const SBatchRecord& record, bool ok, bool stopped, SBatchCounts counts) override
    {
        m_percent[size_t(station - 1)] = -1;
        const bool go = m_goMode[size_t(station - 1)];
        const std::string text = stopped ? std::string(record.result)
                                 : ok    ? Fmt(go ? kOkGoFmt : kStationOkFmt, record.written, record.unchanged)
                                         : Fmt(go ? kFailedGoFmt : kStationFailedFmt, record.result.c_str(),
                                               record.detail.c_str());
        Post(station, record.serial, text);
        QMetaObject::invokeMethod(&m_dlg, [this, counts] { m_dlg.ShowCounts(counts); }, Qt::QueuedConnection);
    }
    void OnPortFailed(int station, const std::string& portFailure) override
    {
        Post(station, std::nullopt,
             portFailure.empty() ? std::string(kStationNoProgrammer) : Fmt(kStationPortFailedFmt, portFailure.c_str()));
    }
    void OnEnded(int station) override { Post(station, std::nullopt, kStationEnded); }
    void OnPullUp(int station) override
    {
        m_goMode[size_t(station - 1)] = true;
        const std::string why = Fmt(kPullUpFmt, station);
        QMetaObject::invokeMethod(
            &m_dlg,
            [this, why] {
                m_dlg.Say(why);
                m_dlg.m_goWanted = true;
                m_dlg.UpdateControls();
            },
            Qt::QueuedConnection);
        Post(station, std::nullopt, kWaitGo);
    }
    bool WaitForGo(int, const std::function<bool()>& ending) override { return m_dlg.WaitForGo(ending); }
    std::string GoEnded(int, std::optional<std::uint64_t>, int) override { return {}; }
    void OnNoChipAtGo(int station) override { Post(station, std::nullopt, kNoChipGo); }
    bool StopRequested() override { return m_dlg.m_stopAsked.load() || TransferStopRequested(); }
    int StopSignal() override { return m_dlg.m_stopAsked.load() ? 0 : TransferStopSignal(); }

private:
    void Post(int station, const std::optional<std::uint64_t>& serial, const std::string& text)
    {
        QMetaObject::invokeMethod(
            &m_dlg, [this, station, serial, text] { m_dlg.SetRow(station, serial, text); }, Qt::QueuedConnection);
    }

    CProductionDlg& m_dlg;
    std::array<std::atomic<int>, kMaxStations> m_percent;
    std::array<bool, kMaxStations> m_goMode{};  // each station's, written by its thread alone
};

CProductionDlg::CProductionDlg(const CDeviceImage& image, const std::string& imageName, QWidget* parent)
    : QDialog(parent), m_image(image), m_imageName(imageName)
{
    Build();
    UpdateControls();
}

CProductionDlg::~CProductionDlg()
{
    if (m_thread.joinable()) {
        m_stopAsked = true;
        m_thread.join();
    }
    m_run.reset();
    ReleasePorts();
    m_store.reset();
}

void CProductionDlg::Build()
{
    setWindowTitle(Q(NT("Produzione")));
    setAccessibleName(windowTitle());
    auto* top = new QVBoxLayout(this);

    auto* image = new QLabel(Q(CString::Formatted(fw::Tr(NT("Immagine: %s")), m_imageName.c_str()).str()));
    image->setObjectName("image");
    image->setAccessibleName(image->text());
    top->addWidget(image);

    auto* settings = new QHBoxLayout;
    top->addLayout(settings);

    // The stations: one port each.
    auto* stationsBox = new QGroupBox(Q(NT("Stazioni")));
    auto* stationsLayout = new QVBoxLayout(stationsBox);
    auto* portsLabel = new QLabel(Q(NT("&Porte dei programmatori, una per stazione (fino a 16):")));
    m_ports = new QListWidget;
    m_ports->setObjectName("ports");
    m_ports->setAccessibleName(Q(NT("Porte delle stazioni")));
    portsLabel->setBuddy(m_ports);
    const std::string own = CommandPortName();
    if (!own.empty()) {
        auto* item = new QListWidgetItem(Q(own));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_ports->addItem(item);
    }
    m_addPort = new QPushButton(Q(NT("A&ggiungi")));
    m_addPort->setAccessibleName(Q(NT("Aggiungi una stazione")));
    m_removePort = new QPushButton(Q(NT("&Togli")));
    m_removePort->setAccessibleName(Q(NT("Togli la stazione scelta")));
    auto* portButtons = new QHBoxLayout;
    portButtons->addWidget(m_addPort);
    portButtons->addWidget(m_removePort);
    portButtons->addStretch();
    stationsLayout->addWidget(portsLabel);
    stationsLayout->addWidget(m_ports);
    stationsLayout->addLayout(portButtons);
    settings->addWidget(stationsBox);

    // The numbers, the count and the files.
    auto* batchBox = new QGroupBox(Q(NT("Batch")));
    auto* form = new QFormLayout(batchBox);
    m_serialOn = new QCheckBox(Q(NT("&Numeri di serie")));
    m_serialOn->setObjectName("serialOn");
    m_serialOn->setAccessibleName(Q(NT("Numeri di serie")));
    m_serialOn->setChecked(true);
    form->addRow(m_serialOn);
    m_first = new QLineEdit("1");
    m_first->setObjectName("first");
    m_first->setAccessibleName(Q(NT("Primo numero di serie")));
    form->addRow(Q(kFirstLabel), m_first);
    m_step = new QLineEdit("1");
    m_step->setObjectName("step");
    m_step->setAccessibleName(Q(NT("Passo dei numeri di serie")));
    form->addRow(Q(kStepLabel), m_step);
    m_placeKind = new QComboBox;
    m_placeKind->setObjectName("placeKind");
    m_placeKind->setAccessibleName(Q(NT("Posto del numero di serie")));
    m_placeKind->addItem(Q(NT("ID word (16 bit)")), "id");
    m_placeKind->addItem(Q(NT("EEPROM dati")), "data");
    m_placeKind->addItem(Q(NT("Memoria di programma (RETLW)")), "prog");
    form->addRow(Q(kPlaceLabel), m_placeKind);
    m_placeAddress = new QLineEdit("0");
    m_placeAddress->setObjectName("placeAddress");
    m_placeAddress->setAccessibleName(Q(NT("Indirizzo del numero di serie")));
    m_placeBytes = new QSpinBox;
    m_placeBytes->setObjectName("placeBytes");
    m_placeBytes->setAccessibleName(Q(NT("Byte del numero di serie")));
    m_placeBytes->setRange(1, 8);
    m_placeBytes->setValue(2);
    auto* where = new QHBoxLayout;
    where->addWidget(m_placeAddress);
    auto* bytesLabel = new QLabel(Q(NT("&Byte:")));
    bytesLabel->setBuddy(m_placeBytes);
    where->addWidget(bytesLabel);
    where->addWidget(m_placeBytes);
    auto* addressLabel = new QLabel(Q(NT("&Indirizzo:")));
    addressLabel->setBuddy(m_placeAddress);
    form->addRow(addressLabel, where);
    m_count = new QLineEdit;
    m_count->setObjectName("count");
    m_count->setAccessibleName(Q(NT("Chip da programmare")));
    m_count->setPlaceholderText(Q(NT("fino a \"Ferma\"")));
    form->addRow(Q(NT("&Chip da programmare:")), m_count);
    m_auto = new QCheckBox(Q(NT("Scrivi solo le word &diverse")));
    m_auto->setObjectName("auto");
    m_auto->setAccessibleName(Q(NT("Scrivi solo le word diverse")));
    m_auto->setChecked(true);
    form->addRow(m_auto);
    const auto fileRow = [&](const char* label, const char* name, QLineEdit*& edit, QPushButton*& browse) {
        edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setPlaceholderText(Q(NT("nessuno")));
        std::string accessible = fw::Tr(label);
        std::erase(accessible, '&');
        accessible.pop_back();
        edit->setAccessibleName(Q(accessible));
        browse = new QPushButton(Q(NT("Sfoglia...")));
        browse->setAccessibleName(Q(accessible) + " - " + Q(NT("Sfoglia...")));
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        auto* l = new QLabel(Q(label));
        l->setBuddy(edit);
        form->addRow(l, row);
    };
    fileRow(kStateLabel, "state", m_state, m_browseState);
    fileRow(kLogLabel, "log", m_log, m_browseLog);
    // Or the numbers and records in the database several PCs share, as
    // norvik-cli batch --db URL --batch NAME keeps them.
    m_dbOn = new QCheckBox(Q(NT("Databas&e condiviso")));
    m_dbOn->setObjectName("dbOn");
    m_dbOn->setAccessibleName(Q(NT("Database condiviso")));
    form->addRow(m_dbOn);
    m_dbUrl = new QLineEdit;
    m_dbUrl->setObjectName("dbUrl");
    m_dbUrl->setAccessibleName(Q(NT("Indirizzo del database")));
    m_dbUrl->setPlaceholderText("postgresql://...");
    m_dbUrl->setToolTip(Q(NT("postgresql://UTENTE@HOST/DB; vuoto: le variabili PG*")));
    auto* urlLabel = new QLabel(Q(kDbUrlLabel));
    urlLabel->setBuddy(m_dbUrl);
    form->addRow(urlLabel, m_dbUrl);
    m_dbBatch = new QLineEdit;
    m_dbBatch->setObjectName("dbBatch");
    m_dbBatch->setAccessibleName(Q(NT("Nome del batch")));
    auto* batchLabel = new QLabel(Q(kDbBatchLabel));
    batchLabel->setBuddy(m_dbBatch);
    form->addRow(batchLabel, m_dbBatch);
    settings->addWidget(batchBox, 1);

    // The live table and the counts.
    m_table = new QTableWidget(0, kColumns);
    m_table->setObjectName("stations");
    m_table->setAccessibleName(Q(NT("Stato delle stazioni")));
    m_table->setHorizontalHeaderLabels(
        {Q(NT("Stazione")), Q(NT("Porta")), Q(NT("Numero di serie")), Q(NT("Stato"))});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    for (int c = 0; c < kColumnState; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(kColumnState, QHeaderView::Stretch);
    m_table->setMinimumHeight(120);
    top->addWidget(m_table, 1);
    m_counts = new QLabel;
    m_counts->setObjectName("counts");
    top->addWidget(m_counts);
    ShowCounts({});
    m_error = new QLabel;
    m_error->setObjectName("error");
    m_error->setAccessibleName(Q(NT("Errore")));
    m_error->setWordWrap(true);
    m_error->setStyleSheet("color: #b00000");
    m_error->hide();
    top->addWidget(m_error);
    m_messages = new QPlainTextEdit;
    m_messages->setObjectName("messages");
    m_messages->setAccessibleName(Q(NT("Messaggi del batch")));
    m_messages->setReadOnly(true);
    m_messages->setMaximumBlockCount(1000);
    m_messages->setFixedHeight(90);
    top->addWidget(m_messages);

    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(Q(NT("A&vvia")));
    m_start->setObjectName("start");
    m_start->setAccessibleName(Q(NT("Avvia il batch")));
    m_start->setDefault(true);
    m_stop = new QPushButton(Q(NT("&Ferma")));
    m_stop->setObjectName("stop");
    m_stop->setAccessibleName(Q(NT("Ferma il batch")));
    m_go = new QPushButton(Q(NT("C&hip inserito")));
    m_go->setObjectName("go");
    m_go->setAccessibleName(Q(NT("Chip inserito")));
    m_close = new QPushButton(Q(NT("Chiudi")));
    m_close->setObjectName("close");
    m_close->setAccessibleName(Q(NT("Chiudi")));
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_go);
    buttons->addStretch();
    buttons->addWidget(m_close);
    top->addLayout(buttons);

    connect(m_addPort, &QPushButton::clicked, this, [this] { AddPort(); });
    connect(m_removePort, &QPushButton::clicked, this, [this] { RemovePort(); });
    connect(m_ports, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(m_serialOn, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(m_dbOn, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(m_placeKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(m_browseState, &QPushButton::clicked, this, [this] { BrowseState(); });
    connect(m_browseLog, &QPushButton::clicked, this, [this] { BrowseLog(); });
    connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(m_go, &QPushButton::clicked, this, [this] { Go(); });
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    resize(860, 560);
}

void CProductionDlg::UpdateControls()
{
    const bool idle = !Running();
    const bool serial = m_serialOn->isChecked();
    const bool placed = m_placeKind->currentData().toString() != "id";
    m_ports->setEnabled(idle);
    m_addPort->setEnabled(idle && m_ports->count() < kMaxStations);
    m_removePort->setEnabled(idle && m_ports->currentRow() >= 0);
    m_serialOn->setEnabled(idle);
    const bool db = m_dbOn->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_step, m_placeKind})
        w->setEnabled(idle && serial);
    m_state->setEnabled(idle && serial && !db);
    m_browseState->setEnabled(idle && serial && !db);
    m_placeAddress->setEnabled(idle && serial && placed);
    m_placeBytes->setEnabled(idle && serial && placed);
    for (QWidget* w : std::initializer_list<QWidget*>{m_count, m_auto, m_dbOn, m_start, m_close})
        w->setEnabled(idle);
    m_log->setEnabled(idle && !db);
    m_browseLog->setEnabled(idle && !db);
    m_dbUrl->setEnabled(idle && db);
    m_dbBatch->setEnabled(idle && db);
    m_stop->setEnabled(!idle && !m_stopAsked);
    m_go->setEnabled(!idle && m_goWanted);
}

void CProductionDlg::AddPort()
{
    auto* item = new QListWidgetItem("sim:");
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_ports->addItem(item);
    m_ports->setCurrentItem(item);
    m_ports->editItem(item);
    UpdateControls();
}

void CProductionDlg::RemovePort()
{
    delete m_ports->takeItem(m_ports->currentRow());
    UpdateControls();
}

void CProductionDlg::BrowseState()
{
    const QString path = QFileDialog::getSaveFileName(this, Q(NT("File di stato")), m_state->text(), {}, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_state->setText(path);
}

void CProductionDlg::BrowseLog()
{
    const QString path = QFileDialog::getSaveFileName(this, Q(NT("Registro")), m_log->text(),
                                                      Q(NT("Registri CSV (*.csv);;Tutti i file (*)")), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_log->setText(path);
}

void CProductionDlg::ShowError(const std::string& text)
{
    m_error->setText(Q(text));
    m_error->setVisible(!text.empty());
}

void CProductionDlg::Say(const std::string& text) { m_messages->appendPlainText(Q(text)); }

void CProductionDlg::SetRow(int station, const std::optional<std::uint64_t>& serial, const std::string& text)
{
    const int row = station - 1;
    if (row < 0 || row >= m_table->rowCount())
        return;
    if (serial)
        m_table->item(row, kColumnSerial)->setText(QString::number(qulonglong(*serial)));
    else if (text == std::string(kStationWaitChip) || text == std::string(kWaitGo))
        m_table->item(row, kColumnSerial)->setText({});
    m_table->item(row, kColumnState)->setText(Q(text));
}

void CProductionDlg::ShowCounts(SBatchCounts counts)
{
    m_shownCounts = counts;
    const std::optional<std::uint64_t> next = m_store ? m_store->Next() : std::nullopt;
    const std::string nextText = next ? std::to_string(*next) : std::string("-");
    m_counts->setText(Q(Fmt(kCountsFmt, counts.programmed, counts.failed, nextText.c_str())));
    m_counts->setAccessibleName(m_counts->text());
}

std::string CProductionDlg::MakePlan(SBatchPlan& plan, std::optional<std::uint64_t>& first, std::uint64_t& step)
{
    plan = SBatchPlan{};
    plan.image = &m_image;
    plan.part = CommandPortPart();
    const SPart& named = PartInfo(plan.part.part);
    if (const std::string text = Trimmed(m_count->text()); !text.empty()) {
        const auto n = ParseSerialNumber(text);
        if (!n || *n == 0)
            return kCountRange;
        plan.count = *n;
    }
    STransferRequest& request = plan.request;
    request.write = true;
    request.programWords = named.programWords;
    request.progTo = UINT(memmap::kProgramWords - 1);
    request.program = m_image.m_bProgramLoaded;
    request.data = m_image.m_bDataLoaded;
    request.id = m_image.m_bIdLoaded;
    request.config = m_image.m_bConfigLoaded;
    request.autoSkip = m_auto->isChecked();
    first.reset();
    step = 1;
    if (m_serialOn->isChecked()) {
        const std::string firstText = Trimmed(m_first->text());
        first = ParseSerialNumber(firstText);
        if (!first)
            return Fmt(kNotANumberFmt, Quoted(kFirstLabel).c_str(), firstText.c_str());
        const std::string stepText = Trimmed(m_step->text());
        const auto s = ParseSerialNumber(stepText);
        if (!s)
            return Fmt(kNotANumberFmt, Quoted(kStepLabel).c_str(), stepText.c_str());
        if (*s == 0)
            return kStepRange;
        step = *s;
        // The place as the tool's --serial-at takes it, so that both say
        // the same of it.
        std::string where = m_placeKind->currentData().toString().toStdString();
        if (where != "id")
            where.append(1, ':').append(Trimmed(m_placeAddress->text())).append(1, ':').append(
                std::to_string(m_placeBytes->value()));
        std::string error;
        const std::optional<SSerialPlace> place = ParseSerialPlace(where, error);
        if (!place)
            return Fmt(kPlaceFmt, error.c_str());
        if (const std::string e = CheckSerialPlace(*place, BoundingPart(plan.part), m_image); !e.empty())
            return Fmt(kPlaceFmt, e.c_str());
        if (*first > place->Largest())
            return Fmt(kSerialTooLargeFmt, static_cast<unsigned long long>(*first), place->Describe().c_str(),
                       static_cast<unsigned long long>(place->Largest()));
        plan.place = place;
        request.program = request.program || SerialInProgram(*place);
        request.data = request.data || SerialInData(*place);
        request.id = request.id || SerialInId(*place);
    }
    if (!request.AnyBlockSelected())
        return kNoBlock;
    if (m_dbOn->isChecked()) {
        if (!m_serialOn->isChecked())
            return kDbNeedsSerial;
        if (Trimmed(m_dbBatch->text()).empty())
            return kDbNeedsName;
        return {};
    }
    const std::string state = m_serialOn->isChecked() ? Trimmed(m_state->text()) : std::string();
    const std::string log = Trimmed(m_log->text());
    if (!state.empty() && !log.empty() && CSerialCounter::FileOf(state) == CSerialCounter::FileOf(log))
        return Fmt(kSameFileFmt, state.c_str(), log.c_str());
    return {};
}

std::string CProductionDlg::OpenStore(const std::optional<std::uint64_t>& first, std::uint64_t step)
{
    if (m_dbOn->isChecked()) {
        const SBatchDefinition definition{Trimmed(m_dbBatch->text()), ImageChecksum(m_image, BoundingPart(m_plan.part)),
                                          *first, step, m_plan.place->Describe(), m_plan.place->Largest()};
        SDatabaseWords words;
        words.application = "norvik";
        words.batch = Quoted(kDbBatchLabel);
        words.serial = Quoted(kFirstLabel);
        words.step = Quoted(kStepLabel);
        words.place = Quoted(kPlaceLabel);
        std::string notice, error;
        EDatabaseFault fault{};
        m_store = OpenBatchDatabase(Trimmed(m_dbUrl->text()), definition, words, notice, error, fault);
        if (!m_store)
            return error;
        Say(notice);
        return {};
    }
    std::unique_ptr<CSerialCounter> counter;
    const std::string state = Trimmed(m_state->text());
    if (first) {
        std::string error;
        counter = CSerialCounter::Open(*first, step, m_plan.place->Largest(),
                                       state.empty() ? std::nullopt : std::optional<std::string>(state), error,
                                       Quoted(kStateLabel));
        if (!counter)
            return error;
        if (!counter->Notice().empty())
            Say(counter->Notice());
        if (counter->Resumed())
            Say(Fmt(kResumedFmt, state.c_str(), static_cast<unsigned long long>(counter->Next())));
        if (state.empty())
            Say(Fmt(kNoStateFmt, static_cast<unsigned long long>(*first)));
    }
    std::unique_ptr<CBatchLog> log;
    if (const std::string path = Trimmed(m_log->text()); !path.empty()) {
        std::string error;
        log = CBatchLog::Open(path, error, Quoted(kLogLabel));
        if (!log)
            return error;
        if (!log->Notice().empty())
            Say(log->Notice());
    }
    m_store = std::make_unique<CFileBatchStore>(std::move(counter), std::move(log));
    return {};
}

std::string CProductionDlg::OpenPorts(const std::vector<std::string>& names)
{
    for (size_t i = 0; i < names.size(); ++i) {
        const int number = int(i + 1);
        SPort port;
        port.name = names[i];
        // The window's own port is its session already: a second open
        // would find the device claimed.
        if (CommandSession() && names[i] == CommandPortName()) {
            port.use = CommandSession();
            m_open.push_back(std::move(port));
            continue;
        }
        SSetting setting;
        setting.value = names[i];
        setting.source = ESettingSource::option;
        setting.where = names[i];
        SOpenedDevice opened = OpenDevice(setting);
        if (!opened.device)
            return Fmt(kPortOpenFmt, number, PortFailureText(names[i], opened.cause, opened.badSetting).c_str());
        port.device = std::move(opened.device);
        m_open.push_back(std::move(port));
        if (opened.virtualClock && !fw::IsVirtualClock())
            return Fmt(kVirtualPortFmt, names[i].c_str());
        if (!opened.virtualClock && fw::IsVirtualClock() && names[i].rfind("sim", 0) != 0)
            return Fmt(kRealPortFmt, names[i].c_str());
        SPort& p = m_open.back();
        p.session = std::make_unique<CProgrammerSession>(*p.device, names[i]);
        p.use = p.session.get();
        if (const std::optional<SFailure>& failure = p.session->OpenFailure())
            return Fmt(kPortDeadFmt, number, names[i].c_str(), failure->cause.c_str());
    }
    return {};
}

bool CProductionDlg::ReleasePorts()
{
    bool kept = true;
    for (SPort& p : m_open) {
        p.session.reset();  // the lines idle first
        if (p.device)
            kept = ReleaseDevice(p.device) && kept;
    }
    m_open.clear();
    m_stations.clear();
    return kept;
}

void CProductionDlg::Start()
{
    if (Running())
        return;
    ShowError({});
    std::vector<std::string> names;
    for (int i = 0; i < m_ports->count(); ++i)
        if (const std::string name = Trimmed(m_ports->item(i)->text()); !name.empty())
            names.push_back(name);
    if (names.empty())
        return ShowError(kNoStations);
    if (names.size() > size_t(kMaxStations))
        return ShowError(Fmt(kTooManyFmt, names.size(), kMaxStations));
    for (size_t i = 0; i < names.size(); ++i)
        if (std::find(names.begin(), names.begin() + long(i), names[i]) != names.begin() + long(i))
            return ShowError(Fmt(kTwiceFmt, names[i].c_str()));
    std::optional<std::uint64_t> first;
    std::uint64_t step = 1;
    if (const std::string e = MakePlan(m_plan, first, step); !e.empty())
        return ShowError(e);
    m_messages->clear();
    if (const std::string e = OpenStore(first, step); !e.empty()) {
        m_store.reset();
        return ShowError(e);
    }
    if (const std::string e = OpenPorts(names); !e.empty()) {
        ReleasePorts();
        m_store.reset();
        return ShowError(e);
    }

    m_table->setRowCount(int(m_open.size()));
    for (size_t i = 0; i < m_open.size(); ++i) {
        const int number = int(i + 1);
        m_stations.push_back({number, m_open[i].name, m_open[i].use});
        const QString cells[kColumns] = {QString::number(number), Q(m_open[i].name), {}, {}};
        for (int c = 0; c < kColumns; ++c)
            m_table->setItem(int(i), c, new QTableWidgetItem(cells[c]));
    }
    ShowCounts({});

    m_stopAsked = false;
    m_goWanted = false;
    {
        const std::lock_guard lock(m_goMutex);
        m_goPresses = 0;
    }
    // A signal that would end the program (a logout's SIGTERM) stops the
    // chips in progress instead, so the lines go idle first.
    m_signals = std::make_unique<CStopOnSignals>();
    m_observer = std::make_unique<CObserver>(*this);
    m_run = std::make_unique<CBatchRun>(m_plan, *m_store, *m_observer);
    m_thread = std::thread([this] {
        fw::LowerTimerSlack();
        m_run->Run(m_stations);
        QMetaObject::invokeMethod(this, [this] { Finished(); }, Qt::QueuedConnection);
    });
    UpdateControls();
}

void CProductionDlg::Stop()
{
    m_stopAsked = true;
    UpdateControls();
}

void CProductionDlg::Go()
{
    const std::lock_guard lock(m_goMutex);
    ++m_goPresses;
}

bool CProductionDlg::WaitForGo(const std::function<bool()>& ending)
{
    // Slept rather than waited on: on the simulator's virtual clock the
    // wait is time that passes, in which its tray takes a chip out.
    const auto pressed = [this] {
        const std::lock_guard lock(m_goMutex);
        return m_goPresses;
    };
    const unsigned long seen = pressed();
    while (pressed() == seen && !ending())
        Sleep(50);
    return pressed() != seen;
}

void CProductionDlg::Finished()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    const SBatchCounts counts = m_run->Counts();
    const std::string fatal = m_run->Fatal();
    const bool stopped = m_stopAsked.load() || TransferStopRequested();
    m_run.reset();
    m_signals.reset();
    const bool kept = ReleasePorts();
    if (!fatal.empty())
        ShowError(fatal);
    else if (!kept)
        ShowError(kNotKept);
    ShowCounts(counts);
    const std::optional<std::uint64_t> next = m_store->Next();
    if (stopped)
        Say(kStopped);
    Say(Fmt(kEndFmt, counts.programmed, counts.failed,
            next ? Fmt(kNextSerialFmt, static_cast<unsigned long long>(*next)).c_str() : ""));
    // The state file's lock goes with the store: another batch may have it.
    m_store.reset();
    m_observer.reset();
    UpdateControls();
    if (m_closeWhenDone)
        close();
}

void CProductionDlg::closeEvent(QCloseEvent* event)
{
    if (Running()) {
        m_closeWhenDone = true;
        Stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CProductionDlg::reject()
{
    if (Running()) {
        m_closeWhenDone = true;
        Stop();
        return;
    }
    QDialog::reject();
}

CProductionDlg* OpenProductionWindow(const CDeviceImage& image, const std::string& imageName, QWidget* parent)
{
    static QPointer<CProductionDlg> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    open = new CProductionDlg(image, imageName, parent);
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->setWindowModality(Qt::ApplicationModal);
    open->show();
    return open;
}

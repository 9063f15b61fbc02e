// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstring>
#include <stdexcept>
#include <chrono>
#include <thread>

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ui/NorvikDoc.h"
#include "base/ScopedHook.h"
#include "port/Port.h"
#include "sim/SimChipFile.h"
#include "programmer/ProgrammingLink.h"
#include "programmer/StopRequest.h"
#include "sim/SimPortDevice.h"
#include "tests/GuiTestSupport.h"
#include "tests/PortTrace.h"
#include "tests/SimFixture.h"
#include "tests/TestSupport.h"
#include "ui/WindowProgrammer.h"
#include "ui/CompareWindow.h"
#include "ui/DlgIO.h"
#include "resources/Dialogs.h"

namespace {

// Counts the updates its views would get.
struct Doc : CNorvikDoc, CDocumentObserver {
    Doc()
    {
        OnNewDocument();
        AddObserver(this);
    }
    void OnDocumentUpdate(CView* /*sender*/, LPARAM /*hint*/, CObject* /*hintObject*/) override { ++viewUpdates; }
    int viewUpdates = 0;
};

// The transfer dialog and its commands against a simulated chip on the
// virtual clock, with the port trace captured and the boxes recorded.
class Transfer : public SimChipTest<> {
protected:
    void Bind(CSimPortDevice* chip) override
    {
        bound.reset();
        if (chip)
            bound.emplace(chip);
    }
    void SetUp() override
    {
        UseChip("");
        ClearTransferStop();
    }
    void TearDown() override { ReleaseChip(); }

    void OpenSample() { ASSERT_TRUE(doc.OnOpenDocument(SourcePath("examples/blink.hex").c_str())); }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& b : boxes.boxes)
            texts.push_back(b.text.str());
        return texts;
    }

    std::optional<CCommandPortBinding> bound;  // the commands' port: sim
    Doc doc;
    MessageBoxRecorder boxes;
};

void Click(const CWnd& dlg, int id) { QTest::mouseClick(Control(dlg, id), Qt::LeftButton); }

void SetText(const CWnd& dlg, int id, const char* text) { ControlAs<QLineEdit>(dlg, id)->setText(text); }

// Which controls are checked and enabled, in a line that a failure shows.
std::string Controls(const CWnd& dlg)
{
    std::string s;
    for (int id : {IDC_PROGRAM, IDC_DATA, IDC_ID, IDC_CONFIG, IDC_AUTO, IDC_VERIFY_AFTER})
        s += ControlAs<QCheckBox>(dlg, id)->isChecked() ? "x" : "-";
    s += " enabled:";
    const std::pair<const char*, int> names[] = {
        {"P", IDC_PROGRAM}, {"D", IDC_DATA}, {"I", IDC_ID}, {"C", IDC_CONFIG}, {" p", IDC_PROG_FROM_LABEL},
        {"p", IDC_PROG_FROM}, {"p", IDC_PROG_TO_LABEL}, {"p", IDC_PROG_TO}, {" d", IDC_DATA_FROM_LABEL},
        {"d", IDC_DATA_FROM}, {"d", IDC_DATA_TO_LABEL}, {"d", IDC_DATA_TO}, {" Go", IDOK}, {" Cancel", IDCANCEL},
        {" Auto", IDC_AUTO}, {" V", IDC_VERIFY_AFTER}};
    for (const auto& [name, id] : names) {
        std::string n = name;
        if (!Control(dlg, id)->isEnabled())
            for (char& ch : n)
                ch = ch == ' ' ? ' ' : '.';
        s += n;
    }
    return s;
}

CDialog& DialogOfWindow(QDialog& w)
{
    CDialog* dlg = fw::DialogOf(&w);
    if (!dlg)
        throw std::runtime_error("a modal window without its dialog");
    return *dlg;
}

void SetLoaded(CNorvikDoc& doc, const std::string& loaded)
{
    doc.m_bProgramLoaded = loaded.find('P') != std::string::npos;
    doc.m_bDataLoaded = loaded.find('D') != std::string::npos;
    doc.m_bIdLoaded = loaded.find('I') != std::string::npos;
    doc.m_bConfigLoaded = loaded.find('C') != std::string::npos;
}

} // namespace

TEST_F(Transfer, PresetsAndTheEnablingRule)
{
    struct Case {
        const char* what;
        bool write;
        const char* loaded;  // P D I C: the loaded flags
        std::vector<int> clicks;
        const char* controls;  // checked P D I C Auto, then the enabled controls
    } cases[] = {
        {"write, nothing loaded", true, "", {}, "----x- enabled:PDIC .... .... .. Cancel Auto V"},
        {"write, program and config loaded", true, "PC", {}, "x--xx- enabled:PDIC pppp .... Go Cancel Auto V"},
        {"write, all loaded", true, "PDIC", {}, "xxxxx- enabled:PDIC pppp dddd Go Cancel Auto V"},
        {"read: every block, a backup that restores the chip", false, "", {}, "xxxxx- enabled:PDIC pppp dddd Go Cancel .... ."},
        {"ID only", true, "", {IDC_ID}, "--x-x- enabled:PDIC .... .... Go Cancel Auto V"},
        {"config only", true, "", {IDC_CONFIG}, "---xx- enabled:PDIC .... .... Go Cancel Auto V"},
        {"data on, then off", true, "", {IDC_DATA, IDC_DATA}, "----x- enabled:PDIC .... .... .. Cancel Auto V"},
        {"program off", true, "PC", {IDC_PROGRAM}, "---xx- enabled:PDIC .... .... Go Cancel Auto V"},
        {"Auto off in write", true, "P", {IDC_AUTO}, "x----- enabled:PDIC pppp .... Go Cancel Auto V"},
        {"read, data and config off", false, "", {IDC_DATA, IDC_CONFIG}, "x-x-x- enabled:PDIC pppp .... Go Cancel .... ."},
    };
    for (const Case& c : cases) {
        SetLoaded(doc, c.loaded);
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = DialogOfWindow(w);
            EXPECT_EQ(ControlAs<QProgressBar>(dlg, IDC_PROGRESS)->value(), 0);
            for (int id : c.clicks)
                Click(dlg, id);
            EXPECT_EQ(Controls(dlg), c.controls) << c.what;
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        c.write ? doc.OnWrite() : doc.OnRead();
    }
    EXPECT_TRUE(trace.Lines().empty()) << "no run, no port traffic";
}

TEST_F(Transfer, TabOrderIsTheTemplateOrder)
{
    SetLoaded(doc, "PDIC");
    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
        CDialog& dlg = DialogOfWindow(w);
        std::vector<int> order;
        for (int step = 0; step < 12; ++step) {
            for (int id : std::initializer_list<int>{IDC_PROGRAM, IDC_DATA, IDC_ID, IDC_CONFIG, IDC_PROG_FROM, IDC_PROG_TO, IDC_DATA_FROM,
                           IDC_DATA_TO, IDC_AUTO, IDC_VERIFY_AFTER, int(IDOK), int(IDCANCEL), IDC_PROGRESS})
                if (Control(dlg, id) == w.focusWidget())
                    order.push_back(id);
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        }
        // "Cancel" is no tab stop; after "Go!" the focus comes round again.
        EXPECT_EQ(order, (std::vector<int>{IDC_PROGRAM, IDC_PROG_FROM, IDC_PROG_TO, IDC_DATA, IDC_DATA_FROM, IDC_DATA_TO,
                                           IDC_ID, IDC_CONFIG, IDC_AUTO, IDC_VERIFY_AFTER, IDOK, IDC_PROGRAM}));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    doc.OnWrite();
}

TEST_F(Transfer, EveryControlSaysWhatItDoes)
{
    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
        CDialog& dlg = DialogOfWindow(w);
        for (int id : std::initializer_list<int>{IDC_PROGRAM, IDC_DATA, IDC_ID, IDC_CONFIG, IDC_PROG_FROM, IDC_PROG_TO, IDC_DATA_FROM,
                       IDC_DATA_TO, IDC_AUTO, IDC_VERIFY_AFTER, int(IDOK), int(IDCANCEL)})
            EXPECT_FALSE(Control(dlg, id)->toolTip().isEmpty()) << id;
        EXPECT_EQ(Control(dlg, IDC_AUTO)->toolTip().toStdString(),
                  "Scrivendo, legge prima ogni word e lascia com'e` quella che vale gia` come nell'immagine: molto "
                  "piu` veloce su un chip quasi uguale");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    doc.OnWrite();
}

TEST_F(Transfer, GoValidatesTheRangesAndKeepsTheDialogOpen)
{
    const std::string parse = kPromptParseUInt;
    struct Case {
        bool program;  // "Program EEPROM" checked
        int edit;
        const char* text;
        std::string box;
        int focus;  // 0: focus stays where it was
    } cases[] = {
        {true, IDC_PROG_TO, "1024", "Immettere un intero tra 0 e 1023.", IDC_PROG_TO},
        {true, IDC_PROG_FROM, "abc", parse, IDC_PROG_FROM},
        {true, IDC_PROG_FROM, "", parse, IDC_PROG_FROM},
        {true, IDC_PROG_FROM, "-1", parse, IDC_PROG_FROM},
        {true, IDC_PROG_FROM, "4294967296", parse, IDC_PROG_FROM},
        {true, IDC_DATA_TO, "64", "Immettere un intero tra 0 e 63.", IDC_DATA_TO},
        {true, IDC_DATA_FROM, "0x10", parse, IDC_DATA_FROM},
        {true, IDC_DATA_FROM, "63", "Range non corretto: Data EEPROM da 63 a 62. Da e A vanno da 0 a 63, Da non oltre A.",
         0},
        // With the "A" edit at 5 below.
        {false, IDC_PROG_FROM, "10",
         "Range non corretto: Program EEPROM da 10 a 5. Da e A vanno da 0 a 1023, Da non oltre A.", 0},
    };
    for (const Case& c : cases) {
        CDlgIO dlg;
        dlg.m_pDoc = &doc;
        dlg.m_bWrite = TRUE;
        dlg.m_bProgram = c.program;
        dlg.m_bData = TRUE;
        dlg.m_nDataTo = 62;
        dlg.m_nProgTo = c.program ? 1023 : 5;
        boxes.boxes.clear();
        const int result = RunScripted(dlg, [&](QDialog& w) {
            SetText(dlg, c.edit, c.text);
            const std::string before = Controls(dlg);
            Click(dlg, IDOK);
            EXPECT_TRUE(w.isVisible()) << c.text;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.text;
            EXPECT_EQ(boxes.boxes[0].text.str(), c.box) << c.text;
            EXPECT_EQ(boxes.boxes[0].caption.str(), c.focus ? "" : "Intervallo non valido");
            EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION)) << c.text;
            if (c.focus) {
                EXPECT_EQ(w.focusWidget(), Control(dlg, c.focus)) << c.text;
                EXPECT_EQ(ControlAs<QLineEdit>(dlg, c.focus)->selectedText(), QString(c.text)) << c.text;
            }
            EXPECT_EQ(Controls(dlg), before) << c.text;
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(Transfer, GoIsDisabledWithoutABlockAndCancelBeforeARunSaysNothing)
{
    struct Case {
        const char* how;
        std::function<void(QDialog&)> close;
    } cases[] = {
        {"Cancel", [](QDialog& w) { Click(DialogOfWindow(w), IDCANCEL); }},
        {"Esc", [](QDialog& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](QDialog& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            Click(DialogOfWindow(w), IDOK);
            QTest::keyClick(&w, Qt::Key_Return);
            EXPECT_TRUE(w.isVisible()) << "Go! is disabled with no block";
            c.close(w);
        });
        doc.OnWrite();
        EXPECT_TRUE(boxes.boxes.empty()) << c.how << ": no run, no counts";
    }
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(Transfer, WriteTheSampleThenAgainWithAutoLeavesEveryWord)
{
    OpenSample();
    for (int round = 0; round < 2; ++round) {
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = DialogOfWindow(w);
            EXPECT_EQ(Controls(dlg), "xxxxx- enabled:PDIC pppp dddd Go Cancel Auto V");
            Click(dlg, IDOK);
        });
        doc.OnWrite();
    }
    const SChipMemory& chip = sim->Memory();
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(chip.program[size_t(i)], doc.m_wProgram[i] & 0x3FFF) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chip.id[size_t(i)], doc.m_wId[i] & 0x3FFF);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(chip.data[size_t(i)], doc.m_wData[i] & 0xFF);
    EXPECT_EQ(chip.config, doc.m_wConfig & 0x3FFF);
    // The sample has 14 program words, 6 data bytes, four ID words and the
    // configuration word; the rest already holds the blank chip's values.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Words scritte: 25;\r\nWords immutate: 1068.",
                                                    "Words scritte: 0;\r\nWords immutate: 1093."}));
    EXPECT_EQ(boxes.boxes[0].caption.str(), "Info");
    EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(LastLine(trace.Lines()), "W 24") << "lines idle";
}

// Each fault its own box with the error icon, naming what was found and
// what to do; the counts are the failure's detail, never an "Info" box; a
// failed read leaves the image as it was.
TEST_F(Transfer, EachFaultHasItsOwnErrorBoxAndAFailedReadKeepsTheImage)
{
    const std::string noProgrammer =
        "Nessun programmatore ha risposto su sim: ogni word letta valeva tutti uno e la linea di stato non ha seguito "
        "RB7; controllare il cavo, l'alimentazione del programmatore e che NORVIK_PORT nomini la porta a cui e` "
        "collegato";
    const std::string noChip =
        "Nessun chip ha risposto: ogni word letta valeva 0. C'e` un chip nello zoccolo, orientato nel verso giusto?";
    const std::string protectedChip =
        "Il chip e` protetto (configuration word 3FEF), percio` la sua memoria si legge come zeri; \"Rimuovi "
        "protezione...\" toglie la protezione, cancellando il chip.";
    const std::string kept = "\r\n\r\nL'immagine e` rimasta com'era prima della lettura.";
    const struct {
        const char* options;
        std::string write, read;  // the box's text
    } cases[] = {
        {"noprogrammer", noProgrammer + "; non si e` scritto nulla.", noProgrammer + "." + kept},
        {"nochip", noChip + "\r\n\r\nWords scritte: 0;\r\nWords immutate: 0.", noChip + kept},
        // The check at the start refuses a protected chip before the write.
        {"protect",
         "Il chip e` protetto (configuration word 3FEF): non si puo` scrivere; \"Rimuovi protezione...\" toglie la "
         "protezione, cancellando il chip. Non si e` scritto nulla.",
         protectedChip + kept},
        {"stuck=2", "Errore in verifica (prog 0x0002)!\r\n\r\nWords scritte: 2;\r\nWords immutate: 0.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        UseChip(c.options);
        const CCommandPortBinding named({sim.get(), "sim"});
        OpenSample();
        const auto program = std::to_array(doc.m_wProgram);
        const auto id = std::to_array(doc.m_wId);
        const WORD config = doc.m_wConfig;
        for (const bool write : {true, false}) {
            if (!write && c.read.empty())
                continue;
            boxes.boxes.clear();
            const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
            write ? doc.OnWrite() : doc.OnRead();
            ASSERT_EQ(boxes.boxes.size(), 1u) << "one box, no Info after it";
            EXPECT_EQ(boxes.boxes[0].text.str(), write ? c.write : c.read);
            EXPECT_EQ(boxes.boxes[0].caption.str(), "Errore");
            EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | MB_ICONERROR));
            EXPECT_EQ(std::to_array(doc.m_wProgram), program);
            EXPECT_EQ(std::to_array(doc.m_wId), id);
            EXPECT_EQ(doc.m_wConfig, config);
            EXPECT_FALSE(doc.IsModified());
            EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
        }
    }
}

// Under auto a PIC16F83 reads its first words again from 0x0200: the read
// keeps the image's own words there, says why, and the chip found is the
// F83, whose 512 words the dump then shows.
TEST_F(Transfer, AReadOfAPic16f83UnderAutoKeepsTheImagesWordsPastItsEnd)
{
    UseChip("part=16f83");
    const CCommandPortBinding autoPart({sim.get(), "sim"});
    NoteFoundPart(std::nullopt);
    SChipMemory chip = SChipMemory::Blank();
    for (size_t i = 0; i < 512; ++i)
        chip.program[i] = WORD(0x0100 + i);
    sim->SetMemory(chip);
    doc.m_wProgram[0x0200] = 0x2ABC;  // the image's own word past the F83's end

    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
    doc.OnRead();
    EXPECT_EQ(doc.m_wProgram[0x0000], 0x0100);
    EXPECT_EQ(doc.m_wProgram[0x01FF], 0x02FF);
    EXPECT_EQ(doc.m_wProgram[0x0200], 0x2ABC);
    EXPECT_EQ(doc.m_wProgram[0x03FF], 0x3FFF);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.str(),
              "Le word da 0x0200 ripetono quelle da 0x0000: il chip e` un PIC16F83, di 512 word (o un chip di 1024 "
              "che tiene due volte la stessa meta`, e le word non li distinguono); le word dell'immagine da 0x0200 "
              "sono rimaste com'erano; il PIC16F84 scelto in Interfaccia > Chip le prende tutte e 1024.");
    EXPECT_EQ(PartInUse().programWords, 512);
    NoteFoundPart(std::nullopt);
}

TEST_F(Transfer, ReadFillsTheImageAndRefreshesTheViews)
{
    SChipMemory chip = SChipMemory::Blank();
    for (size_t i = 0; i < chip.program.size(); ++i)
        chip.program[i] = WORD((i * 37 + 5) & 0x3FFF);
    for (size_t i = 0; i < chip.data.size(); ++i)
        chip.data[i] = BYTE(0x80 + i);
    chip.config = 0x3FF6;  // HS oscillator, watchdog on
    chip.id = {1, 2, 3, 4};
    sim->SetMemory(chip);

    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDCANCEL); });
    doc.OnRead();
    EXPECT_EQ(doc.viewUpdates, 1) << "refreshed after Cancel too";
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(trace.Lines().empty());

    const CScriptedDialog scriptedAgain = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
    doc.OnRead();
    EXPECT_EQ(doc.viewUpdates, 2);
    EXPECT_TRUE(doc.IsModified());
    for (size_t i = 0; i < chip.program.size(); ++i)
        ASSERT_EQ(doc.m_wProgram[i], chip.program[i]) << i;
    for (size_t i = 0; i < chip.data.size(); ++i)
        ASSERT_EQ(doc.m_wData[i], chip.data[i]) << i;
    EXPECT_EQ(doc.m_wConfig, chip.config) << "read too: a backup keeps the oscillator and watchdog";
    EXPECT_EQ(std::to_array(doc.m_wId), (std::array<WORD, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(doc.m_bProgramLoaded || doc.m_bDataLoaded || doc.m_bIdLoaded || doc.m_bConfigLoaded);
    EXPECT_TRUE(boxes.boxes.empty()) << "no message follows a read";
}

// A run on the real clock: the engine on its own thread, the window live.
// Cancel or Esc stops it at the next word, the lines go idle, and the box
// says how far it got; the chip holds exactly the words written.
TEST_F(Transfer, CancelAndEscStopARunAtTheNextWord)
{
    const fw::ScopedHook<fw::SetVirtualClock> realTime(false);
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        ReleaseChip();
        std::string error;
        sim = CreateSimPortDevice("", error);
        ASSERT_TRUE(sim) << error;
        bound.emplace(sim.get());
        OpenSample();
        for (WORD& w : doc.m_wProgram)
            w = 0x1234;  // every word differs from the blank chip's: each is programmed
        doc.m_bDataLoaded = doc.m_bIdLoaded = doc.m_bConfigLoaded = FALSE;
        boxes.boxes.clear();

        const std::thread::id gui = std::this_thread::get_id();
        std::vector<int> shown;
        bool otherThread = false;
        std::chrono::steady_clock::time_point asked;
        QDialog* window = nullptr;
        CDlgIO* dlg = nullptr;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            window = &w;
            dlg = static_cast<CDlgIO*>(&DialogOfWindow(w));
            dlg->m_onProgress = [&](int done) {
                otherThread |= std::this_thread::get_id() != gui;
                shown.push_back(done);
                if (done >= 20 && asked == std::chrono::steady_clock::time_point{}) {
                    EXPECT_TRUE(Control(*dlg, IDCANCEL)->isEnabled()) << "Cancel is live during the run";
                    EXPECT_FALSE(Control(*dlg, IDOK)->isEnabled());
                    asked = std::chrono::steady_clock::now();
                    if (esc)
                        QTest::keyClick(window, Qt::Key_Escape);
                    else
                        Click(*dlg, IDCANCEL);
                }
            };
            Click(*dlg, IDOK);
        });
        doc.OnWrite();
        const double tookMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();

        ASSERT_FALSE(shown.empty());
        EXPECT_FALSE(otherThread) << "the window's part runs on its own thread";
        EXPECT_LT(shown.size(), 100u) << "the bar moves at most every 30 ms, not every word";
        EXPECT_LT(tookMs, 200.0) << "Cancel takes effect at the next word";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const std::string text = boxes.boxes[0].text.str();
        EXPECT_EQ(boxes.boxes[0].caption.str(), "Interrotto");
        EXPECT_EQ(boxes.boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION)) << "never a plain success";
        const std::string start = "Interrotto; il chip e` scritto solo in parte, scriverlo di nuovo.\r\n\r\nWords scritte: ";
        ASSERT_TRUE(text.starts_with(start)) << text;
        const int written = std::stoi(text.substr(start.size()));
        EXPECT_GE(written, 20);
        EXPECT_LT(written, 1024);
        const SChipMemory& chip = sim->Memory();
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(chip.program[size_t(i)], i < written ? 0x1234 : 0x3FFF) << i;
        EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
    }

    // A read stopped half way leaves the image as it was.
    const auto program = std::to_array(doc.m_wProgram);
    doc.SetModifiedFlag(FALSE);
    boxes.boxes.clear();
    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
        auto& dlg = static_cast<CDlgIO&>(DialogOfWindow(w));
        dlg.m_onProgress = [&w](int done) {
            if (done >= 100)
                QTest::keyClick(&w, Qt::Key_Escape);
        };
        Click(dlg, IDOK);
    });
    doc.OnRead();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string text = boxes.boxes[0].text.str();
    EXPECT_TRUE(text.starts_with("Interrotto; la lettura non e` finita.\r\n\r\nLette ")) << text;
    EXPECT_TRUE(text.ends_with(" words di 1093.\r\nL'immagine e` rimasta com'era prima della lettura.")) << text;
    EXPECT_EQ(std::to_array(doc.m_wProgram), program);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";

    // A verify stopped half way compares nothing and lists nothing.
    for (const bool blank : {false, true}) {
        boxes.boxes.clear();
        const CScriptedDialog verify = OnNextDialog([&](QDialog& w) {
            auto& dlg = static_cast<CDlgIO&>(DialogOfWindow(w));
            dlg.m_onProgress = [&w](int done) {
                if (done >= 100)
                    QTest::keyClick(&w, Qt::Key_Escape);
            };
            Click(dlg, IDOK);
        });
        blank ? doc.OnBlankCheck() : doc.OnVerify();
        EXPECT_FALSE(CompareWindow());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), "Interrotto");
        EXPECT_EQ(boxes.boxes[0].text.str(), "Interrotto; non si e` confrontato nulla.");
        EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
    }
}

// The close box during a run asks first, No by default: No lets the run go
// on, Yes stops it as Cancel does.
TEST_F(Transfer, TheCloseBoxDuringARunAsksFirst)
{
    const fw::ScopedHook<fw::SetVirtualClock> realTime(false);
    ReleaseChip();
    std::string error;
    sim = CreateSimPortDevice("", error);
    ASSERT_TRUE(sim) << error;
    bound.emplace(sim.get());
    OpenSample();
    doc.m_bDataLoaded = doc.m_bIdLoaded = doc.m_bConfigLoaded = FALSE;
    std::vector<MessageBoxRequest> asked;
    int answer = IDNO;
    const fw::ScopedHook<SetMessageBoxHandler> handler([&](const MessageBoxRequest& r) {
        asked.push_back(r);
        return r.caption.str() == "Attenzione" ? answer : IDOK;
    });
    int doneAtYes = 0;
    const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
        auto& dlg = static_cast<CDlgIO&>(DialogOfWindow(w));
        dlg.m_bAuto = FALSE;
        ControlAs<QCheckBox>(dlg, IDC_AUTO)->setChecked(false);
        dlg.m_onProgress = [&](int done) {
            if (done >= 20 && asked.empty()) {
                w.close();  // No: the run goes on
            } else if (done >= 60 && asked.size() == 1) {
                answer = IDYES;
                doneAtYes = done;
                w.close();
            }
        };
        Click(dlg, IDOK);
    });
    doc.OnWrite();
    ASSERT_EQ(asked.size(), 3u);  // the two questions, then the stopped run's box
    for (size_t i : {0u, 1u}) {
        EXPECT_EQ(asked[i].text.str(), "Fermare la scrittura? Il chip restera` scritto solo in parte.");
        EXPECT_EQ(asked[i].type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    }
    EXPECT_EQ(asked[2].caption.str(), "Interrotto");
    const std::string start = "Interrotto; il chip e` scritto solo in parte, scriverlo di nuovo.\r\n\r\nWords scritte: ";
    ASSERT_TRUE(asked[2].text.str().starts_with(start)) << asked[2].text;
    EXPECT_GE(std::stoi(asked[2].text.str().substr(start.size())), doneAtYes) << "No let the run go on";
    EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
}

namespace {

const char kUnplugged[] = "/dev/parport0: writing the data lines failed (PPWDATA: No such device)";

// Passes accesses on to the chip until the Nth, which fails as an unplugged
// adapter's does; from then on nothing reaches the chip.
class UnpluggedPort : public CPortDevice {
public:
    UnpluggedPort(CPortDevice& chip, int failAt) : m_chip(chip), m_failAt(failAt) {}
    void WriteData(std::uint8_t value) override
    {
        if (Works())
            m_chip.WriteData(value);
    }
    std::uint8_t ReadStatus() override { return Works() ? m_chip.ReadStatus() : 0; }

private:
    bool Works()
    {
        if (++m_accesses >= m_failAt)
            SetFailure(kUnplugged);
        return Failure().empty();
    }
    CPortDevice& m_chip;
    int m_failAt;
    int m_accesses = 0;
};

} // namespace

// A port that fails mid-command: the report in an "Errore" box, no counts
// that would pass for success, and no half-read image.
TEST_F(Transfer, APortFailureShowsTheReportAloneAndKeepsTheImage)
{
    const std::string failed = std::string("La porta non risponde: ") + kUnplugged;
    const std::string retry = "controllare il cavo e l'alimentazione del programmatore, poi riprovare";
    struct Case {
        const char* what;
        int failAt;  // the port access that fails
        std::function<void()> command;
        std::string start, end;  // of the error box's text; empty: no error box
    } cases[] = {
        {"write", 3000, [&] {
             const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
             doc.OnWrite();
         },
         failed + ". Il trasferimento si e` fermato dopo ", "words; " + retry + "."},
        {"read", 3000, [&] {
             const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
             doc.OnRead();
         },
         failed + ". Il trasferimento si e` fermato dopo ",
         retry + ".\r\n\r\nL'immagine e` rimasta com'era prima della lettura."},
        // A full program read takes some 75800 accesses: this fails in the EEPROM.
        {"read failing in the EEPROM", 77000, [&] {
             const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
             doc.OnRead();
         },
         failed + ". Il trasferimento si e` fermato dopo 10",
         retry + ".\r\n\r\nL'immagine e` rimasta com'era prima della lettura."},
        {"unprotect", 50, [&] { doc.OnRemoveProtection(); },
         failed + "; " + retry + ".\r\n\r\nLa protezione potrebbe non essere stata rimossa.", ""},
        {"unprotect on a working port", 1 << 30, [&] { doc.OnRemoveProtection(); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip("");
        OpenSample();
        for (WORD& w : doc.m_wProgram)
            w ^= 0x1555;  // every program word differs from the chip's, so a write programs each
        for (WORD& w : doc.m_wData)
            w ^= 0x0F;  // and every EEPROM byte: a half-read one would show
        doc.SetModifiedFlag(FALSE);
        const auto program = std::to_array(doc.m_wProgram);
        const auto data = std::to_array(doc.m_wData);
        const int viewUpdates = doc.viewUpdates;

        UnpluggedPort port(*sim, c.failAt);
        bound.emplace(&port);
        MessageBoxRecorder answers(IDYES);  // Yes to the protection question
        c.command();
        bound.emplace(sim.get());

        std::vector<MessageBoxRequest> errors;
        for (const MessageBoxRequest& b : answers.boxes) {
            if (!c.start.empty()) {
                EXPECT_NE(b.caption.str(), "Info") << "no counts after a port failure";
            }
            if (b.caption.str() == "Errore")
                errors.push_back(b);
        }
        if (c.start.empty()) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].type, UINT(MB_OK | MB_ICONERROR));
        const std::string text = errors[0].text.str();
        EXPECT_TRUE(text.starts_with(c.start)) << text;
        EXPECT_TRUE(text.ends_with(c.end)) << text;
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(std::to_array(doc.m_wProgram), program);
        EXPECT_EQ(std::to_array(doc.m_wData), data);
        if (std::string(c.what).starts_with("read")) {
            EXPECT_EQ(doc.viewUpdates, viewUpdates + 1) << "the views show the image kept";
        }
    }
}

// Nothing on the port: every word reads as a blank chip's, which neither a
// write nor a read may take for one. The port-failure box names the port.
TEST_F(Transfer, NothingOnThePortIsNoBlankChip)
{
    const std::string start = "Nessun programmatore ha risposto su sim:nothing: ogni word letta valeva tutti uno e la "
                              "linea di stato non ha seguito RB7; controllare il cavo, l'alimentazione del "
                              "programmatore e che NORVIK_PORT nomini la porta a cui e` collegato";
    const struct {
        const char* what;
        void (CNorvikDoc::*command)();
        std::string end;
    } cases[] = {
        {"write", &CNorvikDoc::OnWrite, "; non si e` scritto nulla."},
        {"read", &CNorvikDoc::OnRead, ".\r\n\r\nL'immagine e` rimasta com'era prima della lettura."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip("noprogrammer");
        const CCommandPortBinding named({sim.get(), "sim:nothing"});
        std::fill(std::begin(doc.m_wProgram), std::end(doc.m_wProgram), 0x3FFF);  // a blank image to write
        doc.m_bProgramLoaded = TRUE;
        doc.SetModifiedFlag(FALSE);
        const auto program = std::to_array(doc.m_wProgram);
        MessageBoxRecorder answers;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
        (doc.*c.command)();
        ASSERT_EQ(answers.boxes.size(), 1u) << "the report alone, no counts";
        EXPECT_EQ(answers.boxes[0].caption, CString("Errore"));
        const std::string text = answers.boxes[0].text.str();
        EXPECT_TRUE(text.starts_with(start)) << text;
        EXPECT_TRUE(text.ends_with(c.end)) << text;
        EXPECT_EQ(std::to_array(doc.m_wProgram), program);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(Transfer, RemoveProtectionAsksThenErasesAProtectedChip)
{
    UseChip("protect");
    SChipMemory chip = sim->Memory();
    ASSERT_TRUE(chip.IsProtected());

    {
        MessageBoxRecorder no(IDNO);
        doc.OnRemoveProtection();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].caption, CString("Attenzione"));
        EXPECT_EQ(no.boxes[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)) << "No by default";
        EXPECT_EQ(no.boxes[0].text, CString("Procedendo si cancellera` TUTTA la memoria dati e programma del PIC. "
                                            "Si desidera continuare comunque?"));
    }
    EXPECT_TRUE(trace.Lines().empty()) << "No writes nothing to the port";

    MessageBoxRecorder yes(IDYES);
    doc.OnRemoveProtection();
    Expect e;
    e.Enter().Command(kLoadConfiguration).Data(0x3FF0);
    for (int i = 0; i < 7; ++i)
        e.Command(kIncrementAddress);
    e.Command(kCodeProtectStep1).Command(kCodeProtectStep7).Command(kBeginProgramming).S(10).S(10);
    e.Command(kCodeProtectStep1).Command(kCodeProtectStep7).S(100).W(0x24);
    // Then the configuration word is read to confirm it, in a run of its own.
    const std::vector<std::string> lines = trace.Lines();
    ASSERT_GT(lines.size(), e.lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(e.lines.size())), e.lines);
    EXPECT_EQ(lines[e.lines.size()], "W 10") << "the confirming read enters program/verify mode";
    EXPECT_EQ(lines.back(), "W 24");
    ASSERT_EQ(yes.boxes.size(), 2u);
    EXPECT_EQ(yes.boxes[1].caption, CString("Info"));
    EXPECT_EQ(yes.boxes[1].text, CString("Protezione rimossa; il chip e` cancellato."));
    EXPECT_EQ(yes.boxes[1].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_FALSE(sim->IsProtected());
    EXPECT_TRUE(sim->Memory() == SChipMemory::Blank());
}

// With no programmer a run is a port failure too, not silence.
TEST_F(Transfer, WithNoProgrammerARunIsAPortFailure)
{
    const CCommandPortBinding none(SCommandPort{});
    CDlgIO dlg;
    dlg.m_bConfig = TRUE;
    dlg.m_pDoc = &doc;
    dlg.RunTransfer();
    EXPECT_EQ(dlg.m_nOutcome, ETransferOutcome::portFailed);
    EXPECT_EQ(dlg.m_strPortFailure, CString("no parallel port is open"));
}

// A PIC16F83 aliases addresses past 511: "Scrivi..." refuses an image that
// uses them, before any dialog or port traffic.
TEST_F(Transfer, APicSixteenF83WriteOfAWordPastItsEndIsRefused)
{
    UseChip("part=16f83");
    const CCommandPortBinding f83({sim.get(), "sim", SPartChoice{false, EPart::pic16f83}});
    doc.m_wProgram[0x0205] = 0x2805;
    doc.m_bProgramLoaded = TRUE;
    trace.Clear();
    MessageBoxRecorder answers;
    doc.OnWrite();  // no dialog is scripted: one would wait for ever
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, CString("Errore"));
    EXPECT_EQ(answers.boxes[0].text, CString("L'immagine contiene la word di programma 0x0205 (2805), oltre la "
                                             "memoria del PIC16F83, di 512 word: finirebbe sulla word 0x0005, "
                                             "percio` non si e` scritto nulla."));
    EXPECT_TRUE(trace.Lines().empty());
}

// The window checks the chip before a write, as the tool does: a part named
// that the chip contradicts is refused in a box before anything is
// programmed; with auto a PIC16F83 is found at word 512, before anything
// there is programmed over word 0.
TEST_F(Transfer, TheWindowChecksTheChipBeforeAWrite)
{
    const struct {
        const char* sim;
        SPartChoice part;
        const char* caption;
        std::string text;
        WORD word0;  // the chip's program word 0 afterwards
    } cases[] = {
        {"", SPartChoice{false, EPart::pic16f84a}, "Errore",
         "La scelta Interfaccia > Chip nomina un PIC16F84A, ma il chip non ha il device ID di un PIC16F84A (a 0x2006 "
         "legge 3FFF): e` un PIC16C84, PIC16F84 o PIC16F83; non si e` fatto nulla. Dare la parte giusta, o "
         "Interfaccia > Chip > Automatico.",
         0x3FFF},
        {"protect", SPartChoice{}, "Errore",
         "Il chip e` protetto (configuration word 3FEF): non si puo` scrivere; \"Rimuovi protezione...\" toglie la "
         "protezione, cancellando il chip. Non si e` scritto nulla.",
         0x3FFF},
        // 512 + 64 + 4 + 1 words: the walk ended at 511.
        {"part=16f83", SPartChoice{}, "Info", "Words scritte: 25;\r\nWords immutate: 556.", 0x1683},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sim);
        UseChip(c.sim);
        const CCommandPortBinding named({sim.get(), "sim", c.part});
        OpenSample();
        MessageBoxRecorder answers;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
        doc.OnWrite();
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].caption, CString(c.caption));
        EXPECT_EQ(answers.boxes[0].text.str(), c.text);
        EXPECT_EQ(sim->Memory().program[0], c.word0);
    }
}

namespace {

// A chip with every program word 0123, every EEPROM byte 45, ID word 1 0042.
SChipMemory FilledChip()
{
    SChipMemory m = SChipMemory::Blank();
    m.program.fill(0x0123);
    m.data.fill(0x45);
    m.id[1] = 0x0042;
    m.config = 0x3FF5;
    return m;
}

} // namespace

// "Cancella...": the dialog's one rule, its question defaulting to No, the
// erase with its result in a box, and the chip file afterwards.
TEST_F(Transfer, EraseAsksThenErasesTheChosenMemoriesAndSaysWhatItRead)
{
    QTemporaryDir dir;
    const std::string chipFile = dir.filePath("chip.hex").toStdString();
    ReleaseChip();
    std::string error;
    sim = CreateSimPortDevice("clock=virtual,part=16f84a,chip=" + chipFile, error, std::make_unique<CSimChipFile>());
    ASSERT_TRUE(sim) << error;
    bound.emplace(sim.get());
    sim->SetMemory(FilledChip());

    // OK follows the two boxes; Cancel touches nothing.
    const auto script1 = OnNextDialog([&](QDialog& w) {
        CDialog& dlg = DialogOfWindow(w);
        EXPECT_FALSE(ControlAs<QCheckBox>(dlg, IDC_ERASE_PROGRAM)->isChecked());
        EXPECT_FALSE(ControlAs<QCheckBox>(dlg, IDC_ERASE_DATA)->isChecked());
        EXPECT_FALSE(Control(dlg, IDOK)->isEnabled());
        const std::pair<int, bool> steps[] = {{IDC_ERASE_DATA, true}, {IDC_ERASE_DATA, false}, {IDC_ERASE_PROGRAM, true}};
        for (const auto& [id, okEnabled] : steps) {
            Click(dlg, id);
            EXPECT_EQ(Control(dlg, IDOK)->isEnabled(), okEnabled) << id;
        }
        Click(dlg, IDCANCEL);
    });
    doc.OnErase();
    EXPECT_TRUE(boxes.boxes.empty());

    // The question, No by default: answered so, nothing is erased.
    {
        MessageBoxRecorder no(IDNO);
        const auto script2 = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = DialogOfWindow(w);
            Click(dlg, IDC_ERASE_PROGRAM);
            Click(dlg, IDC_ERASE_DATA);
            Click(dlg, IDOK);
        });
        doc.OnErase();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].text.str(), "Procedendo si cancellera` dal chip: memoria di programma e EEPROM dati. "
                                          "Continuare?");
        EXPECT_EQ(no.boxes[0].caption.str(), "Attenzione");
        EXPECT_EQ(no.boxes[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    }
    EXPECT_TRUE(trace.Lines().empty()) << "no erase, no port traffic";

    // Yes, for the EEPROM alone.
    MessageBoxRecorder yes(IDYES);
    const auto script3 = OnNextDialog([&](QDialog& w) {
        CDialog& dlg = DialogOfWindow(w);
        Click(dlg, IDC_ERASE_DATA);
        Click(dlg, IDOK);
    });
    doc.OnErase();
    ASSERT_EQ(yes.boxes.size(), 2u);
    EXPECT_EQ(yes.boxes[0].text.str(), "Procedendo si cancellera` dal chip: EEPROM dati. Continuare?");
    EXPECT_EQ(yes.boxes[1].text.str(), "Cancellato e riletto vergine: EEPROM dati.");
    EXPECT_EQ(yes.boxes[1].caption.str(), "Info");
    EXPECT_EQ(yes.boxes[1].type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(trace.Lines().back(), "W 24") << "the lines idle after it";

    // The chip file: the EEPROM blank, everything else as it was.
    ReleaseChip();
    CNorvikDoc kept;
    ASSERT_TRUE(kept.OnOpenDocument(chipFile.c_str()));
    SChipMemory expected = FilledChip();
    expected.data.fill(0xFF);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(kept.m_wProgram[i], expected.program[size_t(i)]) << i;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(kept.m_wData[i], 0xFF) << i;
    EXPECT_EQ(kept.m_wId[1], 0x0042);
    EXPECT_EQ(kept.m_wConfig, 0x3FF5);
}

// A part named that the chip contradicts: nothing is erased, the box says why.
TEST_F(Transfer, EraseRefusesAChipOtherThanThePartNamed)
{
    UseChip("part=16f84a");
    sim->SetMemory(FilledChip());
    bound.reset();
    bound.emplace(SCommandPort(sim.get(), "sim:", SPartChoice{false, EPart::pic16f84}));
    MessageBoxRecorder yes(IDYES);
    const auto script4 = OnNextDialog([&](QDialog& w) {
        CDialog& dlg = DialogOfWindow(w);
        Click(dlg, IDC_ERASE_PROGRAM);
        Click(dlg, IDOK);
    });
    doc.OnErase();
    ASSERT_EQ(yes.boxes.size(), 2u);
    EXPECT_EQ(yes.boxes[1].text.str(), "Il chip nominato nelle impostazioni, PIC16F84, non e` quello nello zoccolo: il "
                                       "chip risponde con il device ID di un PIC16F84A (0561). Non si e` cancellato "
                                       "nulla.");
    EXPECT_EQ(yes.boxes[1].caption.str(), "Errore");
    SChipMemory expected = FilledChip();
    expected.Normalize(0);
    EXPECT_TRUE(sim->Memory() == expected);
}

// ---------------------------------------------------------------- compares

namespace {

// The sample's words as a chip keeps them, with `change` applied.
SChipMemory SampleChip(const CNorvikDoc& doc, const std::function<void(SChipMemory&)>& change = {})
{
    SChipMemory m = SChipMemory::Blank();
    for (size_t i = 0; i < m.program.size(); ++i)
        m.program[i] = WORD(doc.m_wProgram[i] & 0x3FFF);
    for (size_t i = 0; i < m.data.size(); ++i)
        m.data[i] = BYTE(doc.m_wData[i]);
    for (size_t i = 0; i < m.id.size(); ++i)
        m.id[i] = WORD(doc.m_wId[i] & 0x3FFF);
    m.config = WORD(doc.m_wConfig & 0x3FFF);
    if (change)
        change(m);
    return m;
}

// The compare window's rows, "block address file chip", and the line that
// counts the rest; empty when the window is not open.
struct SListed {
    std::vector<std::string> rows;
    std::string more;
    std::string title;
};
SListed Listed()
{
    SListed listed;
    QDialog* window = CompareWindow();
    if (!window)
        return listed;
    listed.title = window->windowTitle().toStdString();
    if (auto* table = window->findChild<QTableWidget*>("differences"))
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells << table->item(row, column)->text();
            listed.rows.push_back(cells.join(' ').toStdString());
        }
    if (auto* more = window->findChild<QLabel*>("more"))
        listed.more = more->text().toStdString();
    return listed;
}

void CloseCompareWindow()
{
    if (QDialog* window = CompareWindow())
        delete window;
}

// Passes a simulated chip on, and once the write's walk has put `value`
// at program word `address` and the lines went idle, changes the word to
// `corrupt`: a word that verified as it was written and did not stay so.
class CorruptingPort : public CPortDevice {
public:
    CorruptingPort(CSimPortDevice& sim, int address, WORD value, WORD corrupt)
        : m_sim(sim), m_address(address), m_value(value), m_corrupt(corrupt)
    {
    }
    void WriteData(std::uint8_t value) override
    {
        m_sim.WriteData(value);
        if (m_done || value != 0x24 || m_sim.Memory().program[size_t(m_address)] != m_value)
            return;
        SChipMemory m = m_sim.Memory();
        m.program[size_t(m_address)] = m_corrupt;
        m_sim.SetMemory(m);
        m_done = true;
    }
    std::uint8_t ReadStatus() override { return m_sim.ReadStatus(); }

private:
    CSimPortDevice& m_sim;
    int m_address;
    WORD m_value, m_corrupt;
    bool m_done = false;
};

} // namespace

// "Verifica..." lists exactly the words in which the chip differs from the
// image, the first hundred and a count of the rest; a chip that matches,
// or a doubt the words cannot settle, is a box of its own.
TEST_F(Transfer, VerifyListsTheWordsThatDifferFromTheImage)
{
    OpenSample();
    const struct {
        const char* what;
        const char* sim;
        std::function<void(SChipMemory&)> chip;  // from the sample's words; none: the simulator's blank chip
        std::vector<std::string> rows;            // the first rows listed (all when `more` is empty)
        size_t rowCount;
        std::string more;
        std::string caption, box;
    } cases[] = {
        {"three words changed", "",
         [](SChipMemory& m) {
             m.program[3] = 0x1407;
             m.data[2] = 0x00;
             m.id[2] = 0x0007;
         },
         {"Program EEPROM 0x0003 1406 1407", "Data EEPROM 0x02 52 00", "ID Words 0x0002 0003 0007"}, 3, "",
         "Errore", "Il chip differisce da blink.hex in 3 words."},
        {"the configuration word", "", [](SChipMemory& m) { m.config = 0x3FF5; },
         {"Configuration Word 0x2007 3FF1 3FF5"}, 1, "", "Errore", "Il chip differisce da blink.hex in 1 word."},
        {"the same words", "", [](SChipMemory&) {}, {}, 0, "", "Info", "Il chip corrisponde a blink.hex."},
        // Under auto a PIC16F83's words from 0x0200 are its first ones again.
        {"the same words on a PIC16F83", "part=16f83", [](SChipMemory&) {}, {}, 0, "", "Info",
         "Le word da 0x0200 ripetono quelle da 0x0000: il chip e` un PIC16F83, di 512 word (o un chip di 1024 che "
         "tiene due volte la stessa meta`, e le word non li distinguono); dalla 0x0200 si sono confrontate solo le "
         "word che il file vi tiene; il PIC16F84 scelto in Interfaccia > Chip le prende tutte e 1024. Il chip "
         "corrisponde a blink.hex."},
        {"every word different", "",
         [](SChipMemory& m) {
             // Words that do not repeat from 0x0200, which a PIC16F83's would.
             for (size_t i = 0; i < m.program.size(); ++i)
                 m.program[i] = WORD(0x0123 + i);
             m.data.fill(0x45);
             m.id.fill(0x0042);
             m.config = 0x3FF5;
         },
         {"Program EEPROM 0x0000 1683 0123", "Program EEPROM 0x0001 1006 0124"}, 100,
         "... e altre 993 differenze", "Errore", "Il chip differisce da blink.hex in 1093 words."},
        // A blank chip on a programmer that holds the line high may be no
        // chip at all: the tool's doubt, after the differences.
        {"blank, line held high", "pullup", {},
         {"Program EEPROM 0x0000 1683 3FFF"}, 25, "", "Errore", "Il chip differisce da blink.hex in 25 words."},
        {"the same words, line held high", "pullup", [](SChipMemory&) {}, {}, 0, "", "Info",
         "Il chip corrisponde a blink.hex."},
        // A protected chip: only the ID words and configuration word compare.
        {"protected", "",
         [](SChipMemory& m) {
             m.config = 0x3FE1;
             m.id[0] = 0x0009;
         },
         {"ID Words 0x0000 0001 0009", "Configuration Word 0x2007 3FF1 3FE1"}, 2, "", "Errore",
         "Il chip differisce da blink.hex in 2 words. Il chip e` protetto (configuration word 3FE1): la memoria di "
         "programma e l'EEPROM non si possono rileggere; \"Rimuovi protezione...\" toglie la protezione, cancellando "
         "il chip."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(c.sim);
        const CCommandPortBinding named({sim.get(), "sim"});
        if (c.chip)
            sim->SetMemory(SampleChip(doc, c.chip));
        const SChipMemory before = sim->Memory();
        CloseCompareWindow();
        boxes.boxes.clear();
        std::string title;
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            title = w.windowTitle().toStdString();
            CDialog& dlg = DialogOfWindow(w);
            EXPECT_EQ(Controls(dlg), "xxxxx- enabled:PDIC pppp dddd Go Cancel .... .");
            Click(dlg, IDOK);
        });
        doc.OnVerify();
        EXPECT_EQ(title, "Verifica");
        const SListed listed = Listed();
        ASSERT_EQ(listed.rows.size(), c.rowCount);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(listed.rows[i], c.rows[i]);
        EXPECT_EQ(listed.more, c.more);
        if (c.rowCount) {
            EXPECT_EQ(listed.title, "Verifica: differenze");
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), c.caption);
        EXPECT_EQ(boxes.boxes[0].text.str(), c.box);
        EXPECT_TRUE(sim->Memory() == before) << "a verify writes nothing";
        EXPECT_FALSE(doc.IsModified()) << "nor does it change the image";
        EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
    }
    CloseCompareWindow();
}

// "Controllo vuoto..." lists the words that are not erased against 3FFF and
// FF, over the blocks chosen; the tool's hedges where the words cannot tell.
TEST_F(Transfer, BlankCheckListsTheWordsThatAreNotErased)
{
    OpenSample();
    const struct {
        const char* what;
        const char* sim;
        bool written;                    // the chip holds the sample
        std::vector<int> clicks;         // in the dialog before Go
        std::vector<std::string> rows;   // every row listed
        std::string caption, box;
    } cases[] = {
        {"blank", "", false, {}, {}, "Info", "Il chip e` vergine."},
        {"the sample, EEPROM and ID", "", true, {IDC_PROGRAM, IDC_CONFIG},
         {"Data EEPROM 0x00 FF 4E", "Data EEPROM 0x01 FF 4F", "Data EEPROM 0x02 FF 52", "Data EEPROM 0x03 FF 56",
          "Data EEPROM 0x04 FF 49", "Data EEPROM 0x05 FF 4B", "ID Words 0x0000 3FFF 0001", "ID Words 0x0001 3FFF 0002",
          "ID Words 0x0002 3FFF 0003", "ID Words 0x0003 3FFF 0004"},
         "Errore", "Il chip non e` vergine: 10 words non sono cancellate."},
        {"the sample, configuration word", "", true, {IDC_PROGRAM, IDC_DATA, IDC_ID},
         {"Configuration Word 0x2007 3FFF 3FF1"}, "Errore", "Il chip non e` vergine: 1 word non e` cancellata."},
        {"blank, line held high", "pullup", false, {}, {}, "Errore",
         "Il chip si legge vergine, ma ogni word letta valeva 3FFF e questo programmatore tiene alta la linea di "
         "stato: un chip vergine e uno zoccolo vuoto si leggono allo stesso modo, e il confronto non li distingue; "
         "norvik-cli probe dice cosa vede il programmatore."},
        {"protected", "protect", false, {}, {}, "Errore",
         "Il chip e` protetto (configuration word 3FEF), percio` non e` vergine, e la sua memoria si legge come "
         "zeri; \"Rimuovi protezione...\" toglie la protezione, cancellando il chip."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(c.sim);
        const CCommandPortBinding named({sim.get(), "sim"});
        if (c.written)
            sim->SetMemory(SampleChip(doc));
        CloseCompareWindow();
        boxes.boxes.clear();
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = DialogOfWindow(w);
            EXPECT_EQ(w.windowTitle().toStdString(), "Controllo vuoto");
            for (int id : c.clicks)
                Click(dlg, id);
            Click(dlg, IDOK);
        });
        doc.OnBlankCheck();
        EXPECT_EQ(Listed().rows, c.rows);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), c.caption);
        EXPECT_EQ(boxes.boxes[0].text.str(), c.box);
    }
    CloseCompareWindow();
}

// What stops a compare before its words: the tool's words, then that
// nothing was compared; the image stays as it was.
TEST_F(Transfer, ACompareThatCannotReadTheChipSaysWhyAndComparesNothing)
{
    const struct {
        const char* sim;
        SPartChoice part;
        std::string box;
    } cases[] = {
        {"", SPartChoice{false, EPart::pic16f84a},
         "La scelta Interfaccia > Chip nomina un PIC16F84A, ma il chip non ha il device ID di un PIC16F84A (a 0x2006 "
         "legge 3FFF): e` un PIC16C84, PIC16F84 o PIC16F83; non si e` fatto nulla. Dare la parte giusta, o "
         "Interfaccia > Chip > Automatico."},
        {"noprogrammer", SPartChoice{},
         "Nessun programmatore ha risposto su sim: ogni word letta valeva tutti uno e la linea di stato non ha "
         "seguito RB7; controllare il cavo, l'alimentazione del programmatore e che NORVIK_PORT nomini la porta a "
         "cui e` collegato; non si e` confrontato nulla."},
        {"nochip", SPartChoice{},
         "Ogni word letta valeva 0: nessun chip ha risposto, o il chip e` un PIC16F84 o PIC16F83 protetto con "
         "configuration word e ID word 0000, e le word lette non distinguono i due casi. C'e` un chip nello "
         "zoccolo, orientato nel verso giusto?; non si e` fatto nulla."},
    };
    OpenSample();
    for (const auto& c : cases)
        for (const bool blank : {false, true}) {
            SCOPED_TRACE(std::string(c.sim) + (blank ? " blank" : " verify"));
            UseChip(c.sim);
            const CCommandPortBinding named({sim.get(), "sim", c.part});
            CloseCompareWindow();
            boxes.boxes.clear();
            const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) { Click(DialogOfWindow(w), IDOK); });
            blank ? doc.OnBlankCheck() : doc.OnVerify();
            EXPECT_FALSE(CompareWindow());
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].caption.str(), "Errore");
            EXPECT_EQ(boxes.boxes[0].text.str(), c.box);
            EXPECT_FALSE(doc.IsModified());
        }
}

// "Verifica dopo la scrittura": off at first; with it the write reads its
// blocks back once the walk is over and says whether they match, the
// differences listed; a walk that failed a word compares nothing more.
TEST_F(Transfer, VerifyAfterWritingComparesTheBlocksWrittenOnceTheWalkIsOver)
{
    const std::string counts = "Words scritte: 25;\r\nWords immutate: 1068.\r\n\r\n";
    const struct {
        const char* what;
        const char* sim;
        bool verifyAfter;
        bool corrupt;     // program word 5 changes after the walk
        WORD config;      // the image's configuration word
        std::vector<std::string> rows;
        std::string caption, box;
    } cases[] = {
        {"off", "", false, true, 0x3FF1, {}, "Info", "Words scritte: 25;\r\nWords immutate: 1068."},
        {"a chip that keeps the image", "", true, false, 0x3FF1, {}, "Info",
         counts + "Il chip corrisponde a blink.hex."},
        {"a word that changed after it verified", "", true, true, 0x3FF1, {"Program EEPROM 0x0005 1006 0000"},
         "Errore", counts + "Il chip differisce da blink.hex in 1 word."},
        // The image protects the chip: its program memory reads back as zeros.
        {"an image that protects the chip", "", true, false, 0x3FE1, {}, "Errore",
         counts + "Il chip e` protetto (configuration word 3FE1): la memoria di programma e l'EEPROM si leggono come "
                  "zeri e non si sono confrontate; corrispondono a blink.hex solo le ID word e la configuration word. "
                  "\"Rimuovi protezione...\" toglie la protezione, cancellando il chip."},
        // The walk ended at 511, as the chip has no word past it.
        {"a PIC16F83", "part=16f83", true, false, 0x3FF1, {}, "Info",
         "Words scritte: 25;\r\nWords immutate: 556.\r\n\r\nIl chip corrisponde a blink.hex."},
        {"a word that does not program", "stuck=3", true, false, 0x3FF1, {}, "Errore",
         "Errore in verifica (prog 0x0003)!\r\n\r\nWords scritte: 3;\r\nWords immutate: 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseChip(c.sim);
        OpenSample();
        doc.m_wConfig = c.config;
        CorruptingPort corrupting(*sim, 5, 0x1006, 0x0000);
        const CCommandPortBinding named({c.corrupt ? static_cast<CPortDevice*>(&corrupting) : sim.get(), "sim"});
        CloseCompareWindow();
        boxes.boxes.clear();
        const CScriptedDialog scripted = OnNextDialog([&](QDialog& w) {
            CDialog& dlg = DialogOfWindow(w);
            EXPECT_EQ(Controls(dlg), "xxxxx- enabled:PDIC pppp dddd Go Cancel Auto V") << "off at first";
            if (c.verifyAfter)
                Click(dlg, IDC_VERIFY_AFTER);
            Click(dlg, IDOK);
        });
        doc.OnWrite();
        EXPECT_EQ(Listed().rows, c.rows);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption.str(), c.caption);
        EXPECT_EQ(boxes.boxes[0].text.str(), c.box);
        EXPECT_EQ(trace.Lines().back(), "W 24") << "lines idle";
    }
    CloseCompareWindow();
}

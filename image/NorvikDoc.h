#pragma once
// The device image: one chip's program memory, data EEPROM, ID words and
// configuration word, with a flag per area telling whether the HEX file last
// opened supplied it. Words are kept whole and unmasked; masking happens only
// where words meet the chip.

#include <cstdint>

#include "framework/CDocument.h"

class CNorvikDoc : public CDocument {
    DECLARE_DYNCREATE(CNorvikDoc)

public:
    CNorvikDoc() = default;
    ~CNorvikDoc() override = default;

    WORD m_wProgram[1024];
    WORD m_wData[64];   // the chip's byte is the low byte
    WORD m_wConfig;
    WORD m_wId[4];
    BOOL m_bProgramLoaded;
    BOOL m_bDataLoaded;
    BOOL m_bConfigLoaded;
    BOOL m_bIdLoaded;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    void ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT prompt) override;

    // One HEX line: TRUE when accepted (applied or ignored), FALSE when it
    // breaks a rule, in which case nothing was changed.
    BOOL ParseHexLine(const CString& line);
    static int HexDigitValue(char c);
    // The characters the line filter keeps: codes 0x21-0x7F.
    static bool IsRecordChar(char c);
    // A record holds at most 255 data bytes: 11 + 2 * 255 kept characters.
    static constexpr size_t kMaxRecordChars = 521;
    // The warning after a load that rejected `errors` lines.
    static CString LoadWarningText(std::uint64_t errors);
    static void WriteHexRecords(CArchive& ar, const WORD* words, UINT first, UINT count);

    // Commands of the "Interfaccia" menu, defined beside what they drive:
    // the transfer dialog (ui/) and the code-protection removal (programmer/).
    void OnWrite();
    void OnRead();
    void OnRemoveProtection();

    DECLARE_MESSAGE_MAP()
};

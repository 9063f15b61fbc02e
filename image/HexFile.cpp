// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/HexFile.h"

#include <algorithm>

using namespace memmap;

namespace {

void AppendRecords(std::string& text, const WORD* words, UINT first, UINT count)
{
    const UINT end = first + count;
    for (UINT cur = first; cur < end; cur += 8, words += 8) {
        const UINT m = end - cur < 8 ? end - cur : 8;
        const UINT byteAddr = 2 * cur;
        CString line;
        line.Format(":%02X%04X00", 2 * m, byteAddr);
        UINT sum = 2 * m + (byteAddr >> 8) + (byteAddr & 0xFF);
        for (UINT k = 0; k < m; ++k) {
            const UINT v = words[k];
            line += CString::Formatted("%02X%02X", v & 0xFF, v >> 8);
            sum += (v & 0xFF) + (v >> 8);
        }
        line += CString::Formatted("%02X\r\n", (256 - sum % 256) % 256);
        text += line.str();
    }
}

} // namespace

bool IsRecordChar(char c) { return static_cast<signed char>(c) > 0x20; }

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

BOOL ParseHexLine(CDeviceImage& image, const CString& line, EHexRecords records)
{
    // Keep only printable ASCII: blanks, control characters and bytes
    // 0x80-0xFF (negative as signed chars) drop out wherever they stand.
    CString s;
    s.Reserve(size_t(line.GetLength()));
    for (int i = 0; i < line.GetLength(); ++i) {
        const char c = line[i];
        if (IsRecordChar(c))
            s += c;
    }

    const int len = s.GetLength();
    if (len < 11 || s[0] != ':')
        return FALSE;
    auto byteAt = [&](int i) { return 16 * HexDigitValue(s[i]) + HexDigitValue(s[i + 1]); };
    const bool inWords = records == EHexRecords::words;
    const int n = byteAt(1);
    const int a = 256 * byteAt(3) + byteAt(5);
    if (len - (inWords ? 4 : 2) * n != 11)
        return FALSE;

    int sum = 0;
    for (int i = 1; i <= len - 4; i += 2)
        sum += byteAt(i);
    if ((256 - sum % 256) % 256 != byteAt(len - 2))
        return FALSE;

    if (s[7] != '0' || s[8] != '0')
        return TRUE;  // not a data record: accepted, nothing to store
    if (!inWords && (a % 2 != 0 || n % 2 != 0))
        return FALSE;

    const int words = inWords ? n : n / 2;
    const int first = inWords ? a : a / 2;
    const int lowAt = inWords ? 11 : 9;
    const int highAt = inWords ? 9 : 11;
    for (int k = 0; k < words; ++k) {
        const UINT w = UINT(first + k);
        const WORD v = WORD(256 * byteAt(highAt + 4 * k) + byteAt(lowAt + 4 * k));
        if (w <= kProgramLast) {
            image.m_wProgram[w] = v;
            image.m_bProgramLoaded = TRUE;
        } else if (w >= kIdAddress && w < kIdAddress + kIdWords) {
            image.m_wId[w - kIdAddress] = v;
            image.m_bIdLoaded = TRUE;
        } else if (w == kConfigAddress) {
            image.m_wConfig = v;
            image.m_bConfigLoaded = TRUE;
        } else if (w >= kDataAddress && w <= kDataAddress + kDataLast) {
            image.m_wData[w - kDataAddress] = v;
            image.m_bDataLoaded = TRUE;
        }
    }
    return TRUE;
}

std::uint64_t ReadHex(CDeviceImage& image, const fw::LineReader::Source& source)
{
    // Each line is read both ways, into the image and into a copy: a record
    // of either kind breaks the other's length rule unless it is empty.
    CDeviceImage inWords = image;
    std::uint64_t byteErrors = 0;
    std::uint64_t wordErrors = 0;
    fw::LineReader lines(source);
    std::string text;
    // The filter runs as the line is read, so blanks however many cost no
    // memory; more kept characters than a record can have make the line an
    // error without keeping it.
    while (lines.ReadLine(text, IsRecordChar, kMaxRecordChars)) {
        const bool tooLong = lines.IsLineTooLong();
        const CString line(std::move(text));
        if (tooLong || !ParseHexLine(image, line, EHexRecords::bytes))
            ++byteErrors;
        if (tooLong || !ParseHexLine(inWords, line, EHexRecords::words))
            ++wordErrors;
    }
    if (wordErrors < byteErrors) {
        image = inWords;
        return wordErrors;
    }
    return byteErrors;
}

std::optional<SHexRead> ReadHexFile(const std::string& path, fw::FileFailure* failure)
{
    fw::SafeFile file;
    std::optional<fw::FileFailure> failed = file.OpenRead(path);
    SHexRead read;
    if (!failed)
        read.rejectedLines = ReadHex(read.image, [&](char* buffer, size_t size) -> size_t {
            size_t got = 0;
            if (!failed)
                failed = file.Read(buffer, size, &got);
            return got;
        });
    if (failed) {
        if (failure)
            *failure = *failed;
        return std::nullopt;
    }
    return read;
}

std::string HexText(const CDeviceImage& image, EHexSaveFormat format, const SHexSelection& selection)
{
    std::string text;
    // Upper address 0: the chip's byte addresses all lie below 0x10000.
    if (format == EHexSaveFormat::inhx32)
        text += ":020000040000FA\r\n";
    for (const SSection& s : kSections) {
        const SHexSelection::SRange& range = selection.section[int(s.section)];
        const UINT last = std::min(range.to, UINT(s.words - 1));
        if (range.on && range.from <= last)
            AppendRecords(text, image.Words(s.section) + range.from, s.address + range.from, last - range.from + 1);
    }
    text += ":00000001FF\r\n";
    return text;
}

std::optional<fw::FileFailure> WriteHexFile(const std::string& path, const CDeviceImage& image, EHexSaveFormat format,
                                            const SHexSelection& selection)
{
    fw::SafeFile file;
    if (auto failed = file.OpenWrite(path))
        return failed;
    const std::string text = HexText(image, format, selection);
    if (auto failed = file.Write(text.data(), text.size()))
        return failed;
    return file.Commit();
}

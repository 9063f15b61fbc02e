// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/SerialNumber.h"

#include <string_view>

#include "base/CString.h"
#include "base/ParseNumber.h"

namespace {

// The texts of this file.
constexpr char kPlaceSyntax[] =
    "use id, data:ADDR[:N] or prog:ADDR[:N] (ADDR decimal or 0x-hex, N bytes from 1 to 8, 2 by default)";
constexpr char kNotAPlaceFmt[] = "'%s' is not a place for the serial number; %s";
constexpr char kPastEndFmt[] = "%s runs past the end of %s (%s); put it lower or make N smaller";
constexpr char kOverlapFmt[] = "%s overlaps %s 0x%04X, which the file gives (%04X); choose a place the file leaves blank";
constexpr char kDataName[] = "the data EEPROM";
constexpr char kDataLast[] = "its last byte is 0x003F";
constexpr char kProgramName[] = "program memory";
constexpr char kProgramLastFmt[] = "the %s's last word is 0x%04X";
constexpr char kDataWordName[] = "EEPROM byte";
constexpr char kProgramWordName[] = "program word";

constexpr WORD kRetlw = 0x3400;

} // namespace

std::uint64_t SSerialPlace::Largest() const
{
    const int b = kind == EKind::id ? 2 : bytes;
    return b >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * b)) - 1;
}

std::string SSerialPlace::Describe() const
{
    if (kind == EKind::id)
        return "id";
    return CString::Formatted("%s:0x%X:%d", kind == EKind::data ? "data" : "prog", address, bytes).str();
}

std::optional<SSerialPlace> ParseSerialPlace(const std::string& text, std::string& error)
{
    SSerialPlace place;
    const std::string_view t = text;
    auto fail = [&] {
        error = CString::Formatted(kNotAPlaceFmt, text.c_str(), kPlaceSyntax).str();
        return std::nullopt;
    };
    if (t == "id")
        return place;
    std::string_view rest;
    if (t.starts_with("data:"))
        place.kind = SSerialPlace::EKind::data, rest = t.substr(5);
    else if (t.starts_with("prog:"))
        place.kind = SSerialPlace::EKind::prog, rest = t.substr(5);
    else
        return fail();
    const size_t colon = rest.find(':');
    const auto address = fw::ParseDecimalOrHex(rest.substr(0, colon));
    const auto bytes = colon == std::string_view::npos ? std::optional<unsigned>(2)
                                                        : fw::ParseDecimalOrHex(rest.substr(colon + 1));
    if (!address || !bytes || *bytes < 1 || *bytes > 8)
        return fail();
    place.address = *address;
    place.bytes = int(*bytes);
    return place;
}

std::string CheckSerialPlace(const SSerialPlace& place, const SPart& part, const CDeviceImage& image)
{
    if (place.kind == SSerialPlace::EKind::id)
        return {};  // the ID words' upper bits are kept: nothing of the file is lost
    const bool data = place.kind == SSerialPlace::EKind::data;
    const unsigned size = data ? unsigned(memmap::kDataWords) : unsigned(part.programWords);
    // Compared without a sum, which a place near 2^32 would wrap.
    if (place.address >= size || unsigned(place.bytes) > size - place.address) {
        const std::string last = data ? std::string(kDataLast)
                                      : CString::Formatted(kProgramLastFmt, part.name, size - 1).str();
        return CString::Formatted(kPastEndFmt, place.Describe().c_str(), data ? kDataName : kProgramName,
                                  last.c_str())
            .str();
    }
    for (unsigned a = place.address; a < place.address + unsigned(place.bytes); ++a) {
        const WORD word = data ? WORD(image.m_wData[a] & 0xFF) : WORD(image.m_wProgram[a] & 0x3FFF);
        const bool blank = data ? word == 0xFF : word == 0x3FFF;
        const bool given = data ? image.m_bDataLoaded : image.m_bProgramLoaded;
        if (given && !blank)
            return CString::Formatted(kOverlapFmt, place.Describe().c_str(), data ? kDataWordName : kProgramWordName,
                                      a, unsigned(word))
                .str();
    }
    return {};
}

void PutSerial(CDeviceImage& image, const SSerialPlace& place, std::uint64_t number)
{
    switch (place.kind) {
    case SSerialPlace::EKind::id:
        for (int n = 0; n < memmap::kIdWords; ++n) {
            const unsigned nibble = unsigned(number >> (4 * (memmap::kIdWords - 1 - n))) & 0xF;
            image.m_wId[n] = WORD((image.m_wId[n] & ~0xF) | nibble);
        }
        break;
    case SSerialPlace::EKind::data:
    case SSerialPlace::EKind::prog:
        for (int k = 0; k < place.bytes; ++k) {
            const unsigned byte = unsigned(number >> (8 * (place.bytes - 1 - k))) & 0xFF;
            if (place.kind == SSerialPlace::EKind::data)
                image.m_wData[place.address + unsigned(k)] = WORD(byte);
            else
                image.m_wProgram[place.address + unsigned(k)] = WORD(kRetlw | byte);
        }
        break;
    }
}

bool SerialInProgram(const SSerialPlace& place) { return place.kind == SSerialPlace::EKind::prog; }
bool SerialInData(const SSerialPlace& place) { return place.kind == SSerialPlace::EKind::data; }
bool SerialInId(const SSerialPlace& place) { return place.kind == SSerialPlace::EKind::id; }

WORD ImageChecksum(const CDeviceImage& image, const SPart& part)
{
    unsigned sum = 0;
    for (int i = 0; i < part.programWords; ++i)
        sum += image.m_wProgram[i] & 0x3FFF;
    sum += image.m_wConfig & 0x3FFF;
    return WORD(sum & 0xFFFF);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as users type them in settings and options: decimal, or hex with
// a 0x prefix; no sign, nothing around them.

#include <charconv>
#include <optional>
#include <string_view>

namespace fw {

inline std::optional<unsigned> ParseDecimalOrHex(std::string_view text)
{
    int radix = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace fw

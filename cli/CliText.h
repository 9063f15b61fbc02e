// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the tool speaks: its texts are written in Italian, its own language,
// and shown in the run's language; every line it says of itself starts
// with "norvik-cli: ".

#include <optional>
#include <string>

#include "base/Translate.h"
#include "image/DeviceImage.h"
#include "programmer/Parts.h"

// A text in the run's language, formatted as printf formats it.
std::string Text(const char* italianFormat, ...);
// A box's text for a terminal: its lines end in LF alone.
std::string ToTerminal(std::string text);
// One of the tool's own lines on stderr.
void Say(const std::string& text);
// How much the tool says besides its errors: -q, the default, -v.
enum class EVerbosity { quiet, normal, verbose };
void SetVerbosity(EVerbosity verbosity);
EVerbosity Verbosity();
// --json: standard output holds the one JSON object, so success lines stay off it.
void SetJsonOutput(bool json);
// A success line on stdout; -q and --json leave it out.
void Done(const std::string& text);
// A line on stderr that tells what was found, not what went wrong; -q
// leaves it out.
void Inform(const std::string& text);
// What was done, on stderr, with -v only.
void Detail(const std::string& text);
// A usage error told, with the pointer to --help; returns its exit status.
int Usage(const std::string& message);

// An option the one table does not hold.
std::string UnknownOption(const std::string& option);

// Why `file` may not be written to `part`, a chip too small for one of its
// program words (it would land on an earlier word); nothing when it may.
std::optional<std::string> WrapAroundRefusal(const SPart& part, const CDeviceImage& image, const std::string& file);

class CCliImage;
// Why `file`, which lost lines as it was read, may not be programmed or
// compared: what is left is not the file's image. Nothing when it lost none.
std::optional<std::string> DamagedImageRefusal(const CCliImage& image, const std::string& file);

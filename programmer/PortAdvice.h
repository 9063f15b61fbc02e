// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What to check when the parallel port cannot be used, after the cause;
// lines joined by CR LF, %s the port's name. One for a ppdev device, one
// for direct I/O.

extern const char kPpdevAccessAdvice[];
extern const char kDirectIoAccessAdvice[];

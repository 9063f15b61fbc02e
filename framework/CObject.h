// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root of the framework's command targets, and what a view's update
// hint may carry.

#include "base/Types.h"

class CObject {
public:
    virtual ~CObject() = default;
};

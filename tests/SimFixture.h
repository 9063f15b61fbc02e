// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated programmer and chip on the virtual clock, with the port
// trace captured: the fixture of the tests that drive the engine or the
// window against it. Bind hands each chip made to what the test drives.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/ScopedHook.h"
#include "programmer/Timing.h"
#include "sim/SimPortDevice.h"
#include "tests/PortTrace.h"

template <class Base = testing::Test>
class SimChipTest : public Base {
protected:
    // `baseOptions`: the simulator options every chip of the test gets.
    explicit SimChipTest(std::string baseOptions = "clock=virtual") : m_baseOptions(std::move(baseOptions)) {}

    // A new chip with `options` besides the test's own, in place of the last.
    void UseChip(const std::string& options)
    {
        ReleaseChip();
        std::string error;
        sim = CreateSimPortDevice(m_baseOptions + (options.empty() ? "" : "," + options), error);
        ASSERT_TRUE(sim) << error;
        Bind(sim.get());
    }
    // Every run must have kept the chip's timing and never fought it for RB7.
    void ReleaseChip()
    {
        Bind(nullptr);
        if (sim) {
            EXPECT_EQ(sim->ConflictCount(), 0) << testing::PrintToString(sim->Messages());
            EXPECT_EQ(sim->ViolationCount(), 0) << testing::PrintToString(sim->Messages());
        }
        sim.reset();
    }
    virtual void Bind(CSimPortDevice* chip) = 0;

    // In this order: the profile is put back after everything that ran on it
    // is gone; the virtual clock is on before the chip is made.
    fw::ScopedHook<SetTiming> m_timing{CurrentTiming()};
    CapturedTrace trace;
    std::unique_ptr<CSimPortDevice> sim;

private:
    std::string m_baseOptions;
};

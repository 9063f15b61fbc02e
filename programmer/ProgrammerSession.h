// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer as every face uses it: the device the user chose (opened
// and given back by the devices layer, devices/PortClaim.h), the lines idle
// as the session starts and as it ends, and the operations a face asks of
// the chip. Each operation binds
// the device to the calling thread for its length, so that a face may call
// it from a worker thread; one session serves one run at a time.

#include <memory>
#include <optional>
#include <string>

#include "image/DeviceImage.h"
#include "port/PortDevice.h"
#include "programmer/Failure.h"
#include "programmer/Parts.h"
#include "programmer/Probe.h"
#include "programmer/RunReport.h"
#include "programmer/TransferEngine.h"

// The cause an operation gives with no programmer to reach.
const char* NoPortCause();  // "no parallel port is open"

class CProgrammerSession {
public:
    // A device its owner opened and keeps, named as the user reads it.
    // `setIdle`: the session sets the lines idle as it starts and ends.
    CProgrammerSession(CPortDevice& device, std::string name, bool setIdle = true);
    // Sets the lines idle.
    ~CProgrammerSession();
    CProgrammerSession(const CProgrammerSession&) = delete;
    CProgrammerSession& operator=(const CProgrammerSession&) = delete;

    // The port as the user chose it ("/dev/parport0", "sim:...") or as the
    // device names itself (an adapter with its serial number).
    const std::string& Name() const { return m_name; }
    // The failure of the first write, which set the lines idle: a device
    // that opened but refuses it is no port either.
    const std::optional<SFailure>& OpenFailure() const { return m_openFailure; }
    // Sets the lines idle; later operations find no port.
    void Close();

    // The engine's run (programmer/TransferEngine.h).
    STransferResult Transfer(const STransferRequest& request, CDeviceImage& image, CTransferObserver& observer);
    // What a run that ended so found (programmer/RunReport.h): the probe
    // tells an empty socket, a protected chip and a dead programmer apart.
    SRunReport Diagnose(const STransferRequest& request, const STransferResult& result, const CDeviceImage& image,
                        const SPart& part);
    // The check at the start of a run (programmer/Parts.h).
    SPartCheck CheckPart(bool aliasPair, bool loopback);
    // The programmer and the chip: loopback, ID words, device ID, configuration word.
    SProbeResult Probe();
    // The device ID word at 0x2006, through the probe.
    WORD DeviceId() { return Probe().deviceId; }
    // The code-protection disable sequence (programmer/CodeProtection.h),
    // which reads nothing back: ReadConfigurationWord tells what it did.
    std::optional<SFailure> Unprotect(const SPart& part);
    // The configuration word in a run of its own; `config` is set only when
    // the run completed. `observer` may stop it.
    STransferResult ReadConfigurationWord(WORD& config, CTransferObserver* observer = nullptr);
    // Reads `request`'s blocks into `chip` to compare them with an image
    // (verify) or with an erased chip (blank): programmer/ChipCompare.h.
    STransferResult ReadForComparison(STransferRequest request, CDeviceImage& chip, CTransferObserver& observer);
    // Sets the lines idle, as between a batch station's runs.
    void SetIdle();

    // For the engine's own tests and the benchmarks: the device itself.
    CPortDevice& Device() { return *m_device; }

private:
    std::optional<SFailure> SetIdleAndCheck();

    CPortDevice* m_device = nullptr;
    std::string m_name;
    bool m_setIdle = true;
    std::optional<SFailure> m_openFailure;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ProgrammerSession.h"

#include "port/Port.h"
#include "programmer/CodeProtection.h"
#include "programmer/ProgrammingLink.h"

const char* NoPortCause() { return kNoPortOpen; }

CProgrammerSession::CProgrammerSession(CPortDevice& device, std::string name, bool setIdle)
    : m_device(&device), m_name(std::move(name)), m_setIdle(setIdle)
{
    if (m_setIdle)
        m_openFailure = SetIdleAndCheck();
}

CProgrammerSession::~CProgrammerSession() { Close(); }

std::optional<SFailure> CProgrammerSession::SetIdleAndCheck()
{
    const CPortBinding binding(m_device);
    SetIdleLines();
    if (!PortFailed())
        return std::nullopt;
    return SFailure{EFailure::portFailed, PortFailure(), {}};
}

void CProgrammerSession::SetIdle()
{
    const CPortBinding binding(m_device);
    SetIdleLines();
}

void CProgrammerSession::Close()
{
    if (!m_device)
        return;
    if (m_setIdle)
        SetIdle();
    m_device = nullptr;
}

STransferResult CProgrammerSession::Transfer(const STransferRequest& request, CDeviceImage& image,
                                             CTransferObserver& observer)
{
    return RunTransfer(*m_device, request, image, observer);
}

SRunReport CProgrammerSession::Diagnose(const STransferRequest& request, const STransferResult& result,
                                        const CDeviceImage& image, const SPart& part)
{
    return DiagnoseRun(*m_device, request, result, image, part);
}

SPartCheck CProgrammerSession::CheckPart(bool aliasPair, bool loopback)
{
    return ::CheckPart(*m_device, aliasPair, loopback);
}

SProbeResult CProgrammerSession::Probe() { return ProbeProgrammer(*m_device); }

std::optional<SFailure> CProgrammerSession::Unprotect(const SPart& part)
{
    return RemoveCodeProtection(*m_device, part);
}

STransferResult CProgrammerSession::ReadConfigurationWord(WORD& config, CTransferObserver* observer)
{
    CDeviceImage scratch;
    STransferRequest request;
    request.config = true;
    CTransferObserver quiet;
    const STransferResult result = RunTransfer(*m_device, request, scratch, observer ? *observer : quiet);
    if (result.outcome == ETransferOutcome::completed)
        config = scratch.m_wConfig;
    return result;
}

STransferResult CProgrammerSession::ReadForComparison(STransferRequest request, CDeviceImage& chip,
                                                      CTransferObserver& observer)
{
    request.write = false;
    return RunTransfer(*m_device, request, chip, observer);
}

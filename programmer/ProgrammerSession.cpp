// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmer/ProgrammerSession.h"

#include <atomic>

#include "framework/Clock.h"
#include "port/Port.h"
#include "programmer/CodeProtection.h"
#include "programmer/GiveIoLoader.h"
#include "programmer/ProgrammingLink.h"

namespace {

std::atomic<bool> g_closeFailed{false};

// The one place a device is opened from a setting.
SOpenedPort OpenChosenDevice(const std::string& setting, const std::string& origin)
{
    return OpenPortSetting(setting, origin);
}

} // namespace

const char* NoPortCause() { return kNoPortOpen; }

Result<std::unique_ptr<CProgrammerSession>> CProgrammerSession::Open(const std::string& setting,
                                                                     const std::string& origin, bool* virtualClock)
{
    SOpenedPort opened = OpenChosenDevice(setting, origin);
    if (!opened.device)
        return SFailure{opened.badSetting ? EFailure::badSetting : EFailure::unavailable, opened.cause,
                        PortFailureText(setting, opened.cause, opened.badSetting)};
    // Simulated time is a choice of the whole program, switched on before
    // the simulated chip sees its first access.
    if (opened.virtualClock)
        fw::SetVirtualClock(true);
    if (virtualClock)
        *virtualClock = opened.virtualClock;
    std::unique_ptr<CProgrammerSession> session(new CProgrammerSession);
    session->m_owned = std::move(opened.device);
    session->m_device = session->m_owned.get();
    session->m_name = PortSettingName(setting);
    session->m_openFailure = session->SetIdleAndCheck();
    return session;
}

Result<std::unique_ptr<CProgrammerSession>> CProgrammerSession::OpenFromEnvironment()
{
    auto loader = std::make_unique<CGiveIoLoader>();
    if (!loader->m_bReady)
        return SFailure{loader->BadSetting() ? EFailure::badSetting : EFailure::unavailable, loader->Cause(),
                        loader->FailureText()};
    std::unique_ptr<CProgrammerSession> session(new CProgrammerSession);
    session->m_device = loader->Device();
    session->m_name = loader->PortName();
    session->m_loader = std::move(loader);
    session->m_openFailure = session->SetIdleAndCheck();
    return session;
}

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

bool CProgrammerSession::Close()
{
    if (!m_device)
        return true;
    if (m_setIdle)
        SetIdle();
    m_device = nullptr;
    bool kept = true;
    if (m_owned)
        kept = ReleasePortDevice(m_owned);
    if (m_loader) {
        m_loader.reset();
        kept = !CGiveIoLoader::TakeReleaseFailure() && kept;
    }
    if (!kept)
        g_closeFailed = true;
    return kept;
}

bool CProgrammerSession::TakeCloseFailure()
{
    const bool loader = CGiveIoLoader::TakeReleaseFailure();
    return g_closeFailed.exchange(false) || loader;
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

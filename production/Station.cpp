// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/Station.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

#include "base/CString.h"
#include "base/Clock.h"
#include "programmer/Probe.h"
#include "programmer/RunReport.h"

namespace {

constexpr unsigned kChipPollMs = 200;     // between checks for a chip
constexpr unsigned kRemovalPollMs = 1000; // between checks for its removal: the socket unpowered meanwhile
constexpr unsigned kPortRetryMs = 1000;   // after a port failure or a missing programmer
constexpr unsigned kPauseSliceMs = 50;    // a wait looks at the stop this often

// A chip's write: its progress to the face, the face's stop to the engine.
class CChipObserver : public CTransferObserver {
public:
    CChipObserver(CStationObserver& face, int station, std::optional<std::uint64_t> serial, int total)
        : m_face(face), m_station(station), m_serial(serial), m_total(std::max(total, 1))
    {
    }
    void OnProgress(int done) override { m_face.OnWriting(m_station, m_serial, done * 100 / m_total); }
    bool StopRequested() override { return m_face.StopRequested(); }

private:
    CStationObserver& m_face;
    int m_station;
    std::optional<std::uint64_t> m_serial;
    int m_total;
};

} // namespace

std::optional<std::uint64_t> ParseSerialNumber(const std::string& text)
{
    int radix = 10;
    std::string_view t = text;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t.remove_prefix(2), radix = 16;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, radix);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

const SPart& BoundingPart(const SPartChoice& choice)
{
    return choice.autoDetect ? PartInfo(EPart::pic16c84) : PartInfo(choice.part);
}

CBatchRun::CBatchRun(const SBatchPlan& plan, CBatchStore& store, CStationObserver& observer)
    : m_plan(plan), m_store(store), m_observer(observer)
{
}

SBatchCounts CBatchRun::Counts() const
{
    const std::lock_guard lock(m_mutex);
    return {m_programmed, m_failed};
}

std::string CBatchRun::Fatal() const
{
    const std::lock_guard lock(m_mutex);
    return m_fatal;
}

bool CBatchRun::Ending() const { return m_done.load() || m_observer.StopRequested(); }

// A place for one more chip, while the count leaves room.
bool CBatchRun::BeginChip()
{
    const std::lock_guard lock(m_mutex);
    if (m_done || (m_plan.count && std::uint64_t(m_programmed + m_inProgress) >= *m_plan.count))
        return false;
    ++m_inProgress;
    return true;
}

void CBatchRun::EndChip(bool ok)
{
    const std::lock_guard lock(m_mutex);
    --m_inProgress;
    ++(ok ? m_programmed : m_failed);
    if (m_plan.count && std::uint64_t(m_programmed) >= *m_plan.count)
        m_done = true;
}

void CBatchRun::Fail(const std::string& why)
{
    const std::lock_guard lock(m_mutex);
    if (m_fatal.empty())
        m_fatal = why;
    m_done = true;
}

// Waits `ms` with the lines as they are, looking at the stop meanwhile.
void CBatchRun::Pause(unsigned ms) const
{
    for (unsigned waited = 0; waited < ms && !Ending(); waited += kPauseSliceMs)
        Sleep(std::min(kPauseSliceMs, ms - waited));
}

// Programs the chip in the socket; false when the batch had no room for it
// (the count is reached, or it ends).
bool CBatchRun::ProgramChip(SStation& station)
{
    if (!BeginChip())
        return false;
    SBatchRecord record;
    record.station = station.number;
    record.port = station.port;
    // The part named, or the family's first under auto, until the check
    // below tells; the record that follows the write names the one found.
    record.part = PartInfo(m_plan.part.part).name;
    if (std::string error; !m_store.Claim(record, error)) {
        Fail(error);
        EndChip(false);
        return false;
    }
    const std::optional<std::uint64_t> serial = record.serial;
    CDeviceImage image = *m_plan.image;
    if (serial)
        PutSerial(image, *m_plan.place, *serial);
    STransferRequest request = m_plan.request;
    // The part check at the start, as every face makes it: a part named
    // that the chip contradicts, a protected chip, or a size that nothing
    // this write changes can tell, fails the chip before it is programmed.
    const SPartCheck check = station.session->CheckPart(request.program && request.progTo >= 512, false);
    const SPartDecision decision = DecidePart(m_plan.part, check);
    const SPart* part = &PartInfo(decision.part);
    std::optional<SRunReport> refusal;
    if (!check.portFailure.empty()) {
        STransferResult failed;
        failed.outcome = ETransferOutcome::portFailed;
        failed.portFailure = check.portFailure;
        refusal = Report(EFinding::portFailed, failed, true);
    } else {
        refusal = DecideWrite(m_plan.part, check, request, image);
    }
    CChipObserver observer(m_observer, station.number, serial, request.ProgressTotal());
    m_observer.OnWriting(station.number, serial, 0);
    SRunReport report;
    if (refusal) {
        report = *refusal;
    } else {
        report = OutcomeReport(request, station.session->Transfer(request, image, observer));
    }
    const STransferResult& result = report.result;
    if (result.foundSmallChip)
        part = &PartInfo(EPart::pic16f83);

    record.part = part->name;
    record.checksum = ImageChecksum(image, *part);
    record.written = result.Written();
    record.unchanged = result.unchanged;
    const SFaceOutcome outcome = FaceOutcome(report, m_observer.StopSignal());
    record.result = outcome.logResult;
    record.detail = outcome.logDetail;
    const bool ok = outcome.exit == EExitClass::ok;
    if (std::string error; !m_store.Record(record, error))
        Fail(CString::Formatted(kStationLogFailedFmt, error.c_str(), record.result.c_str()).str());
    EndChip(ok);
    m_observer.OnChipDone(station.number, record, ok, outcome.exit == EExitClass::stopped, Counts());
    return true;
}

// One station's loop, on its own thread and port.
void CBatchRun::RunStation(SStation& station)
{
    enum class EWait { chip, removal } wait = EWait::chip;
    bool goMode = false;
    m_observer.OnWaitingForChip(station.number);
    while (!Ending()) {
        if (goMode) {
            if (!m_observer.WaitForGo(station.number, [this] { return Ending(); })) {
                if (!Ending()) {
                    // Fewer chips than asked for is no success.
                    const std::lock_guard lock(m_mutex);
                    const std::string why = m_observer.GoEnded(station.number, m_plan.count, m_programmed);
                    if (m_plan.count && std::uint64_t(m_programmed) < *m_plan.count && m_fatal.empty())
                        m_fatal = why;
                }
                break;
            }
        } else if (wait == EWait::removal) {
            Pause(kRemovalPollMs);
            if (Ending())
                break;
        }
        const SProbeResult probe = station.session->Probe();
        if (!probe.portFailure.empty() || !probe.programmerAnswered) {
            m_observer.OnPortFailed(station.number, probe.portFailure);
            Pause(kPortRetryMs);
            continue;
        }
        if (probe.released && !goMode) {
            goMode = true;
            m_observer.OnPullUp(station.number);
            continue;
        }
        const bool present = !probe.AllZero();
        if (goMode) {
            if (!present)
                m_observer.OnNoChipAtGo(station.number);
            else if (!ProgramChip(station))
                break;
            continue;
        }
        if (wait == EWait::removal) {
            if (!present) {
                wait = EWait::chip;
                m_observer.OnWaitingForChip(station.number);
            }
            continue;
        }
        if (!present) {
            m_observer.OnWaitingForChip(station.number);
            Pause(kChipPollMs);
            continue;
        }
        if (!ProgramChip(station))
            break;
        wait = EWait::removal;
    }
    station.session->SetIdle();
    m_observer.OnEnded(station.number);
}

void CBatchRun::Run(std::vector<SStation>& stations, const std::function<void(const std::atomic<int>&)>& meanwhile)
{
    std::atomic<int> running{int(stations.size())};
    std::vector<std::thread> threads;
    for (SStation& s : stations)
        threads.emplace_back([this, &s, &running] {
            // The thread's own timer slack: short pauses overshoot less.
            fw::LowerTimerSlack();
            RunStation(s);
            --running;
        });
    if (meanwhile)
        meanwhile(running);
    for (std::thread& t : threads)
        t.join();
}

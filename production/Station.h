// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A production batch: for each port, a station in a thread of its own
// waits for a chip (the probe's check), writes the image with a serial
// number put in, records the result and waits for the chip to be taken
// out, then for the next. Every face runs the same loop; it follows the
// stations through an observer and words their events itself, with the
// station texts below.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Translate.h"
#include "image/DeviceImage.h"
#include "production/BatchStore.h"
#include "programmer/Parts.h"
#include "programmer/ProgrammerSession.h"
#include "programmer/SerialNumber.h"
#include "programmer/TransferEngine.h"

// At most this many stations in one batch.
inline constexpr int kMaxStations = 16;

// What a station does, as both faces show it.
inline constexpr SText kStationWaitChip{NT("in attesa di un chip")};
inline constexpr SText kStationWriting{NT("scrittura")};
inline constexpr SText kStationOkFmt{NT("ok: %d scritte, %d immutate; togliere il chip")};
inline constexpr SText kStationFailedFmt{NT("FALLITO (%s: %s); togliere il chip")};
inline constexpr SText kStationNoProgrammer{
    NT("nessun programmatore ha risposto: controllare il cavo, l'alimentazione del programmatore e la porta")};
inline constexpr SText kStationPortFailedFmt{
    NT("la porta non risponde: %s; controllare il cavo e l'alimentazione del programmatore")};
inline constexpr SText kStationEnded{NT("finita")};
// A record the store could not take ends the batch.
inline constexpr SText kStationLogFailedFmt{
    NT("%s; il batch si ferma, perche' il suo registro sarebbe incompleto. Il risultato del chip era %s")};

// A first serial number past its place's largest.
inline constexpr SText kSerialTooLargeFmt{NT("il numero di serie %llu non sta in %s, che ne tiene al piu` %llu")};

// A serial number, a step or a count as the user types it: decimal, or
// hex after 0x; nothing when it is not one.
std::optional<std::uint64_t> ParseSerialNumber(const std::string& text);

// The part whose memory bounds the serial number's place: the largest of
// the family under auto, whose part is known only at the socket.
const SPart& BoundingPart(const SPartChoice& choice);

// What every chip of the batch gets.
struct SBatchPlan {
    const CDeviceImage* image = nullptr;  // without a serial number
    STransferRequest request;             // the blocks, the serial number's included
    SPartChoice part;
    std::optional<SSerialPlace> place;    // none: the batch has no numbers
    std::optional<std::uint64_t> count;   // chips to program, none: until stopped
};

// One station: its number (from 1), its port as the user named it, and
// the session on it, which its owner opened and keeps.
struct SStation {
    int number = 0;
    std::string port;
    CProgrammerSession* session = nullptr;
};

struct SBatchCounts {
    int programmed = 0, failed = 0;
};

// What the stations tell, each on its own thread: an observer serves
// several stations at once.
class CStationObserver {
public:
    virtual ~CStationObserver() = default;

    // The socket is empty, or the station looks for a chip.
    virtual void OnWaitingForChip(int station) = 0;
    // The chip `serial` (none: the batch has no numbers) is being written:
    // `percent` of the words done.
    virtual void OnWriting(int station, const std::optional<std::uint64_t>& serial, int percent) = 0;
    // The chip's end, as it was recorded; `ok` when it was programmed, and
    // `stopped` when the stop broke it off; `counts` with it. The chip is
    // still in the socket.
    virtual void OnChipDone(int station, const SBatchRecord& record, bool ok, bool stopped, SBatchCounts counts) = 0;
    // The probe found the port dead (`portFailure` says how) or, with it
    // empty, no programmer on it; the station tries again in a while.
    virtual void OnPortFailed(int station, const std::string& portFailure) = 0;
    // The station's loop ended, its lines idle.
    virtual void OnEnded(int station) = 0;

    // The programmer holds the status line high, so that an empty socket
    // reads as a blank chip: from now on the station programs the chip in
    // the socket each time WaitForGo says one was put in.
    virtual void OnPullUp(int station) = 0;
    // Waits until the user says a chip is in; false when no more will come
    // (or `ending` turned true meanwhile).
    virtual bool WaitForGo(int station, const std::function<bool()>& ending) = 0;
    // WaitForGo returned false with the batch going on: the station ends.
    // When the batch falls short of its count, the text of why, which ends
    // it; else empty.
    virtual std::string GoEnded(int station, std::optional<std::uint64_t> count, int programmed) = 0;
    // The user said a chip is in, and none answered.
    virtual void OnNoChipAtGo(int station) = 0;

    // The face asks the batch to stop: each chip in progress stops at its
    // next word and is recorded as stopped.
    virtual bool StopRequested() = 0;
    // The signal that asked for the stop, for the record; 0: the face's own.
    virtual int StopSignal() = 0;
};

class CBatchRun {
public:
    CBatchRun(const SBatchPlan& plan, CBatchStore& store, CStationObserver& observer);

    // Runs each station in a thread of its own until every one ended: the
    // count reached, a fatal fault, or the stop. `meanwhile` runs on this
    // thread until then, given the stations still running.
    void Run(std::vector<SStation>& stations, const std::function<void(const std::atomic<int>&)>& meanwhile = {});

    SBatchCounts Counts() const;
    // Why the batch ended early, told once; empty when it did not.
    std::string Fatal() const;
    // The count is reached, a fault ended the batch, or the face stops it.
    bool Ending() const;

private:
    bool BeginChip();
    void EndChip(bool ok);
    void Fail(const std::string& why);
    void Pause(unsigned ms) const;
    bool ProgramChip(SStation& station);
    void RunStation(SStation& station);

    const SBatchPlan& m_plan;
    CBatchStore& m_store;
    CStationObserver& m_observer;

    mutable std::mutex m_mutex;  // guards what follows
    int m_programmed = 0, m_failed = 0, m_inProgress = 0;
    std::string m_fatal;
    std::atomic<bool> m_done{false};
};

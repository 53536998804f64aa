#pragma once

#include <QtGlobal>

#include <functional>

namespace vanteo {

// Told how far a long piece of work has come (done of total, in the work's own units); returning
// false asks the work to stop. Work that stops this way leaves nothing behind. An empty callback
// is never called.
using WorkProgress = std::function<bool(qint64 done, qint64 total)>;

// The done of a report made while the work waits for another writer of the register (another
// desk's save or import) before it can start; the callback may ask to stop waiting.
inline constexpr qint64 WaitingForOtherWriter = -1;

// How many rows a loop handles between two reports: often enough for a repaint, rarely enough
// to cost nothing.
inline constexpr int RowsPerProgressReport = 256;

// True when the work may go on: no callback, or the callback did not ask to stop.
inline bool ContinueWork(const WorkProgress &progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

} // namespace vanteo

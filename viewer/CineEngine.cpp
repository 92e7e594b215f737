// CineSchedule and CineLoop: the timing, the states and the worker of a cine loop.

#include "viewer/CineEngine.h"

// std
#include <utility>

// Orvane
#include "platform/ThreadStart.h"

// Integer division truncates: 40 ms gives 25 and 30 ms gives 33; a zero or negative interval
// returns 0 without clamping.
int CineSchedule::RateFromInterval(int intervalMs)
{
    if (intervalMs <= 0)
        return 0;
    return ClampRate(1000 / intervalMs);
}

std::chrono::nanoseconds CineSchedule::Period(int rate)
{
    // At rate 25 the period is 40,000,000 ns.
    return std::chrono::nanoseconds(1000000000LL / ClampRate(rate));
}

// Slot n falls due at the anchor plus n periods, so re-anchoring makes the next frame due at `at`.
void CineSchedule::Anchor(TimePoint at)
{
    m_anchor = at;
    m_nSlot = 0;
}

bool CineSchedule::Start(int count, int rate, TimePoint now)
{
    if (m_state == kRunning)
        return true;
    // Resuming ignores count and rate and keeps the paused index, only re-anchoring to now so the
    // pause time is not counted as missed slots.
    if (m_state == kPaused) {
        m_state = kRunning;
        Anchor(now);
        return true;
    }
    // A stopped schedule with fewer than two frames stays stopped and unchanged.
    if (count <= 1)
        return false;
    m_nCount = count;
    m_nRate = ClampRate(rate);
    m_nIndex = 0;
    m_bShownOnce = false;
    m_state = kRunning;
    Anchor(now);
    return true;
}

void CineSchedule::Pause()
{
    if (m_state == kRunning)
        m_state = kPaused;
}

void CineSchedule::Stop()
{
    // Count and rate survive a stop; only the position and the shown flag are reset.
    m_state = kStopped;
    m_nIndex = 0;
    m_bShownOnce = false;
}

void CineSchedule::Seek(int index, TimePoint now)
{
    if (m_nCount <= 0)
        return;
    // The index wraps both ways: with 10 frames, -1 becomes 9 and 23 becomes 3; the sought frame
    // is due at once.
    index %= m_nCount;
    if (index < 0)
        index += m_nCount;
    m_nIndex = index;
    Anchor(now);
}

void CineSchedule::SetRate(int rate, TimePoint now)
{
    m_nRate = ClampRate(rate);
    TimePoint next = now;
    // The next frame comes one new period after the last shown one, or now if that time has
    // passed: shown at 100 ms, rate 10, now 150 ms gives 200 ms.
    if (m_bShownOnce && m_lastShown + Period(m_nRate) > now)
        next = m_lastShown + Period(m_nRate);
    Anchor(next);
}

CineSchedule::TimePoint CineSchedule::GetDue() const
{
    return m_anchor + Period(m_nRate) * m_nSlot;
}

CineSchedule::Turn CineSchedule::Take(TimePoint now)
{
    Turn turn;
    if (m_state != kRunning || m_nCount <= 0 || now < GetDue())
        return turn;
    // The latest slot that has begun; the ones between were missed
    const long long latest = (now - m_anchor) / Period(m_nRate);
    const long long missed = latest > m_nSlot ? latest - m_nSlot : 0;
    m_nIndex = int((m_nIndex + missed) % m_nCount);
    turn.bShow = true;
    turn.nIndex = m_nIndex;
    turn.nDropped = int(missed);
    m_nSlot += missed + 1;
    // After the turn the index points at the frame after the one shown.
    m_nIndex = (m_nIndex + 1) % m_nCount;
    m_lastShown = now;
    m_bShownOnce = true;
    return turn;
}

CineLoop::~CineLoop()
{
    // Stopping here joins the worker before the members it uses are destroyed.
    Stop();
}

bool CineLoop::Start(int count, int rate, Render render, Ended ended)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_schedule.GetState() == CineSchedule::kRunning)
            return true;
        // Resume wakes the worker, which is blocked waiting for a running state.
        if (m_schedule.GetState() == CineSchedule::kPaused) {
            m_schedule.Start(count, rate, CineSchedule::Clock::now());
            m_wake.notify_all();
            return true;
        }
    }
    // Stopped: a worker that ended by itself is gone before a new one begins
    if (m_thread.joinable())
        m_thread.join();
    // The frame count is checked only after the join, so a refused start still leaves no finished
    // worker behind.
    if (count <= 1)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = false;
        m_schedule.Start(count, rate, CineSchedule::Clock::now());
    }
    // Callbacks and counters are replaced only after the join, while no worker can read them.
    m_render = std::move(render);
    m_ended = std::move(ended);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bInFlight = false;
    }
    m_nShown = 0;
    m_nDropped = 0;
    if (StartThread(m_thread, [this] { Run(); }))
        return true;
    // No worker: nothing plays, and the callbacks of a run that never began are not kept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_schedule.Stop();
    }
    m_render = nullptr;
    m_ended = nullptr;
    return false;
}

void CineLoop::Pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_schedule.Pause();
    m_wake.notify_all();
}

// The join happens outside the mutex, since the worker needs it to see m_bStop and leave its
// waits.
void CineLoop::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_schedule.Stop();
    // m_bStop is cleared so a later Start's worker does not exit at once.
    m_bStop = false;
}

void CineLoop::Seek(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_schedule.Seek(index, CineSchedule::Clock::now());
    m_wake.notify_all();
}

// The UI thread calls this when it has used a rendered frame; until then the worker takes no
// further slot.
void CineLoop::FrameTaken()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bInFlight = false;
    }
    m_wake.notify_all();
}

void CineLoop::SetRate(int rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_schedule.SetRate(rate, CineSchedule::Clock::now());
    m_wake.notify_all();
}

CineSchedule::State CineLoop::GetState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_schedule.GetState();
}

int CineLoop::GetIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_schedule.GetIndex();
}

int CineLoop::GetRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_schedule.GetRate();
}

bool CineLoop::IsWaitingForFrameTaken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bWaitingForTaken && m_bInFlight;
}

// Runs on the worker thread.
void CineLoop::Run()
{
    // Only a false return from the render or an exception sets failed; a requested stop ends the
    // run with failed false.
    bool failed = false;
    try {
        for (;;) {
            int index = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                for (;;) {
                    if (m_bStop)
                        break;
                    if (m_schedule.GetState() != CineSchedule::kRunning) {
                        // Paused or stopped: sleep until a command notifies.
                        m_wake.wait(lock);
                        continue;
                    }
                    const CineSchedule::TimePoint now = CineSchedule::Clock::now();
                    const CineSchedule::TimePoint due = m_schedule.GetDue();
                    if (now < due) {
                        // A sleep that any command cuts short
                        m_wake.wait_until(lock, due);
                        continue;
                    }
                    if (m_bInFlight) {
                        // The UI thread has not taken the last frame yet: the slot waits for it,
                        // as late as a slot the render made late
                        m_bWaitingForTaken = true;
                        m_wake.wait(lock);
                        m_bWaitingForTaken = false;
                        continue;
                    }
                    const CineSchedule::Turn turn = m_schedule.Take(now);
                    m_nDropped += turn.nDropped;
                    index = turn.nIndex;
                    m_bInFlight = true;
                    break;
                }
                if (m_bStop)
                    break;
            }
            // The render runs without the lock, so commands and FrameTaken can proceed meanwhile.
            if (!m_render(index)) {
                failed = true;
                break;
            }
            ++m_nShown;
        }
    } catch (...) {
        failed = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The schedule reads as stopped after the worker ends on its own, so a later Start joins
        // this thread and begins afresh.
        m_schedule.Stop();
    }
    try {
        // Exceptions from the ended callback are swallowed so they do not escape the worker
        // thread.
        if (m_ended)
            m_ended(failed);
    } catch (...) {
    }
}

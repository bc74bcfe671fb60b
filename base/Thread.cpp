/*
 * Runs a procedure on its own thread and lets other threads pause it, wait for it or end it. Each
 * Start makes a new Run, owned jointly by the cThread and the lambda on the thread, so it lives
 * until both have let go. Callers fetch a reference through Current and use it without holding
 * m_mutex. The thread announces its end through finished, after which Finish joins it and makes
 * the object idle.
 */
#include "base/Thread.h"

#include <thread>

#include "base/Log.h"
#include "platform/Clock.h"
#include "platform/WindowQueue.h"

namespace {
std::atomic<bool> g_failNextStart{false};
}

struct cThread::Run {
    std::shared_ptr<platform::ThreadControl> control;
    std::thread thread;
    std::atomic<bool> finished{false};
    // Keeps two threads from joining or detaching the same std::thread at once; the second finds
    // it no longer joinable.
    std::mutex joinMutex;
};

cThread::~cThread() {
    // Globals die at process exit; a thread still running then is left to the process's end.
    auto run = Current();
    if (run) {
        std::lock_guard lock(run->joinMutex);
        if (run->thread.joinable()) {
            // Destroying a std::thread that is still joinable would terminate the program, so it
            // is either joined or detached here.
            if (run->finished) run->thread.join();
            else run->thread.detach();
        }
    }
}

void cThread::FailNextStartForTest() { g_failNextStart = true; }

std::shared_ptr<cThread::Run> cThread::Current() const {
    std::lock_guard lock(m_mutex);
    return m_hThread;
}

bool cThread::IsRunning() const {
    auto run = Current();
    return run && !run->finished;
}

bool cThread::IsParked() const {
    auto run = Current();
    return run && run->control->IsParked();
}

int cThread::Start(Proc proc, void* arg) {
    auto old = Current();
    if (old) {
        if (!old->finished) return 0;
        Finish(old);
    }
    // The exchange clears the request, so it fails one Start only.
    if (g_failNextStart.exchange(false)) return 0;
    auto run = std::make_shared<Run>();
    run->control = std::make_shared<platform::ThreadControl>();
    bool ok = platform::StartThread(run->control, [run, proc, arg] {
        proc(arg);
        run->finished = true;
    }, run->thread);
    if (!ok) return 0;
    std::lock_guard lock(m_mutex);
    m_hThread = run;
    m_nThreadId = run->control->Id();
    return 1;
}

// Joins the run once, whoever gets here first, and makes the object idle if it still holds it.
void cThread::Finish(const std::shared_ptr<Run>& run) {
    {
        std::lock_guard lock(run->joinMutex);
        if (run->thread.joinable()) run->thread.join();
    }
    std::lock_guard lock(m_mutex);
    // Another thread may have started a new run since the join; that one must stay.
    if (m_hThread == run) m_hThread.reset();
}

void cThread::Wait() {
    auto run = Current();
    if (!run) return;
    // A waiter on the window thread (the in-process test harness plays there) goes on serving its
    // sends, or a waited thread that plays a sound would never end.
    const bool windowThread = platform::IsWindowThread();
    while (!run->finished) {
        if (windowThread) platform::ServeWindowSends();
        platform::Sleep(1);
    }
    Finish(run);
}

// Only closes the gate and returns at once; IsParked tells when the thread has reached it. The
// result is 1 even without a thread.
int cThread::Suspend() {
    auto run = Current();
    if (run) run->control->SetPaused(true);
    return 1;
}

int cThread::Resume() {
    auto run = Current();
    if (run) run->control->SetPaused(false);
    return 1;
}

void cThread::Exit() {
    auto run = Current();
    if (!run) return;
    // A thread held at its pause gate could not act on the quit request, so the gate is opened
    // first.
    Resume();
    DebugLog("Exit A");
    platform::PostThreadMessage(run->control->Id(), WM_QUIT, 0, 0);
    DebugLog("Exit B");
    run->control->RequestQuit();
    DebugLog("Exit C");
    int polls = 0;
    while (!run->finished) {
        platform::Sleep(1);
        platform::PostThreadMessage(run->control->Id(), WM_QUIT, 0, 0);
        ++polls;
        // Tested for equality, so the line is logged once. With a sleep of 1 ms per poll this
        // comes after about 200 ms, and giving up after about 10 seconds.
        if (polls == EXIT_TERMINATE_POLLS) ReportLog("thread %u has not ended after %d ms", run->control->Id(), polls);
        if (polls >= EXIT_GIVE_UP_POLLS) {
            ReportLog("thread %u left running", run->control->Id());
            {
                std::lock_guard joinLock(run->joinMutex);
                if (run->thread.joinable()) run->thread.detach();
            }
            std::lock_guard lock(m_mutex);
            if (m_hThread == run) m_hThread.reset();
            return;
        }
    }
    DebugLog("Exit D");
    Finish(run);
    DebugLog("Exit E");
}

void WaitForFlag(const std::atomic<int>& flag) {
    while (!flag && !platform::QuitRequested() && !g_bClosing) platform::Sleep(1);
}

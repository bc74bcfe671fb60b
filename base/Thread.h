// The game-side threads. Suspend and Resume are a pause gate that the thread passes at its safe
// points; Exit asks the thread to end (WM_QUIT and the quit flag that every wait loop tests) and
// joins it. Nothing is ever force-terminated.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Threads.h"

class cThread {
public:
    using Proc = unsigned (*)(void*);

    cThread() = default;
    ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    // 1 started, 0 failed (the object stays idle). A thread that has ended but was never waited
    // for is joined first; a running one is not replaced.
    int Start(Proc proc, void* arg);
    // Returns when the thread has ended; safe to call from two threads at once and more than once.
    void Wait();
    int Suspend();
    int Resume();
    void Exit();

    uint32_t ThreadId() const { return m_nThreadId.load(); }
    bool IsRunning() const;
    // True while a suspended thread waits at its pause gate.
    bool IsParked() const;

    // Tests: the next Start fails as if the system could not create the thread.
    static void FailNextStartForTest();

private:
    struct Run;
    std::shared_ptr<Run> Current() const;
    void Finish(const std::shared_ptr<Run>& run);

    std::atomic<uint32_t> m_nThreadId{0};
    mutable std::mutex m_mutex;
    std::shared_ptr<Run> m_hThread;  // the running thread; null when there is none
};

extern cThread thGame;
extern cThread thPause;
extern cThread thRanking;
extern cThread thLoad;

// Polls of Exit after which a thread that has not ended is reported (it would be terminated on the
// original platform); Exit goes on waiting up to EXIT_GIVE_UP_POLLS before it leaves the thread be.
constexpr int EXIT_TERMINATE_POLLS = 200;
constexpr int EXIT_GIVE_UP_POLLS = 10000;

// Waits for a flag another thread sets (the window thread, as a dialog closes); a thread asked to
// quit, or a closing program, stops waiting.
void WaitForFlag(const std::atomic<int>& flag);

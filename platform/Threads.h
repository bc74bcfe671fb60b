// Game-side threads: a mailbox per thread, the pause gate that stands in for suspending a thread,
// and the quit flag that stands in for terminating one (Linux can do neither to another thread).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Win.h"

namespace platform {

class ThreadControl {
public:
    ThreadControl();
    ~ThreadControl();
    ThreadControl(const ThreadControl&) = delete;
    ThreadControl& operator=(const ThreadControl&) = delete;

    ThreadId Id() const { return m_id; }

    // Mailbox: exists before the thread runs, so a post never fails for want of a queue.
    void Post(const Msg& msg);
    bool Peek(Msg& out, bool remove);
    // Waits up to timeoutMs for a message; false on timeout or when asked to quit with none queued.
    bool WaitMessage(Msg& out, uint32_t timeoutMs);

    // Pause gate: while paused, PassGate blocks (unless the thread is asked to quit).
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused.load(); }
    void PassGate();
    // True while the thread waits at its gate.
    bool IsParked() const { return m_parked.load(); }

    void RequestQuit();
    bool QuitRequested() const { return m_quit.load(); }

private:
    ThreadId m_id;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Msg> m_queue;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_parked{false};
};

// The control block of the calling thread, or null for a thread that has none.
ThreadControl* CurrentThread();
// Binds a control block to the calling thread (done by the thread's start and the window thread).
void BindCurrentThread(std::shared_ptr<ThreadControl> control);
ThreadId CurrentThreadId();

bool PostThreadMessage(ThreadId id, uint32_t message, WPARAM wParam, LPARAM lParam);
// Reads the calling thread's own mailbox; false when it is empty or the thread has none.
bool PeekMessage(Msg& out, bool remove = true);

// The calling thread's quit flag (false for threads without a control block).
bool QuitRequested();
// Safe point: blocks while the calling thread is paused.
void PassPauseGate();

// Starts fn on a new thread bound to control. Returns false when the thread cannot be created.
bool StartThread(std::shared_ptr<ThreadControl> control, std::function<void()> fn, std::thread& out);

}  // namespace platform

#include "platform/WindowQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Threads.h"

namespace platform {

namespace {

struct Call {
    std::function<LRESULT()> fn;
    enum State { kPending, kRunning, kDone, kDropped } state = kPending;
    LRESULT result = 0;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable cv;  // wakes senders and the window thread
    std::deque<Msg> posted;
    // While a dialog holds the window thread, the messages that the window's own events make wait
    // here until it is gone, only the last of each kind: the game acts on where the focus, size and
    // place ended, not on how often they changed, and takes its queue one message a pass after the
    // dialog, so a focus that came and went a hundred times meanwhile would keep the close behind
    // hundreds of messages. A close is kept whatever follows it.
    std::vector<Msg> held;
    std::deque<std::shared_ptr<Call>> sends;
    std::thread::id windowThread;
    bool hasWindowThread = false;
    bool closing = false;
    WindowProc proc;
    std::function<void()> wake;
};

Queue& Q() {
    static Queue q;
    return q;
}

void Wake(Queue& q) {
    q.cv.notify_all();
    std::function<void()> wake;
    {
        std::lock_guard lock(q.mutex);
        wake = q.wake;
    }
    if (wake) wake();
}

LRESULT RunProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    WindowProc proc;
    {
        std::lock_guard lock(Q().mutex);
        proc = Q().proc;
    }
    return proc ? proc(message, wParam, lParam) : 0;
}

}  // namespace

void InitWindowThread() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.windowThread = std::this_thread::get_id();
    q.hasWindowThread = true;
    q.closing = false;
}

bool IsWindowThread() {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return q.hasWindowThread && q.windowThread == std::this_thread::get_id();
}

void SetWindowProc(WindowProc proc) {
    std::lock_guard lock(Q().mutex);
    Q().proc = std::move(proc);
}

void SetWindowWake(std::function<void()> wake) {
    std::lock_guard lock(Q().mutex);
    Q().wake = std::move(wake);
}

bool PostWindowMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    auto& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.posted.push_back(Msg{message, wParam, lParam});
    }
    Wake(q);
    return true;
}

void PostHeldMessages() {
    std::vector<Msg> held;
    {
        std::lock_guard lock(Q().mutex);
        held = std::exchange(Q().held, {});
    }
    for (const Msg& m : held) PostWindowMessage(m.message, m.wParam, m.lParam);
}

void PostStateMessage(uint32_t message, WPARAM wParam, LPARAM lParam, bool held) {
    if (!held) {
        PostHeldMessages();
        PostWindowMessage(message, wParam, lParam);
        return;
    }
    std::lock_guard lock(Q().mutex);
    auto& kept = Q().held;
    // Activation and deactivation both stay, in the order of their last: a deactivation in between
    // is what makes the game take its surfaces back at the activation.
    if (message != WM_CLOSE)
        std::erase_if(kept, [&](const Msg& m) {
            return m.message == message && (message != WM_ACTIVATEAPP || m.wParam == wParam);
        });
    kept.push_back(Msg{message, wParam, lParam});
}

void DropHeldMessages() {
    std::lock_guard lock(Q().mutex);
    Q().held.clear();
}

bool PostedMessageWaits(uint32_t message) {
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    return std::any_of(q.posted.begin(), q.posted.end(), [&](const Msg& m) { return m.message == message; });
}

LRESULT CallOnWindowThread(std::function<LRESULT()> fn) {
    auto& q = Q();
    auto call = std::make_shared<Call>();
    {
        std::unique_lock lock(q.mutex);
        if (!q.hasWindowThread || q.windowThread == std::this_thread::get_id()) {
            lock.unlock();
            return fn();
        }
        if (q.closing) return 0;
        call->fn = std::move(fn);
        q.sends.push_back(call);
    }
    Wake(q);
    ThreadControl* self = CurrentThread();
    std::unique_lock lock(q.mutex);
    for (;;) {
        if (call->state == Call::kDone) return call->result;
        if (call->state == Call::kDropped) return 0;
        // A thread asked to quit gives up a call the window thread has not started; a running call
        // may still use the sender's memory, so that one is waited for.
        if (call->state == Call::kPending && self && self->QuitRequested()) {
            call->state = Call::kDropped;
            return 0;
        }
        q.cv.wait_for(lock, std::chrono::milliseconds(5));
    }
}

LRESULT SendWindowMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    return CallOnWindowThread([=] { return RunProc(message, wParam, lParam); });
}

void ServeWindowSends() {
    auto& q = Q();
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(q.mutex);
            while (!q.sends.empty() && q.sends.front()->state != Call::kPending) q.sends.pop_front();
            if (q.sends.empty()) return;
            call = q.sends.front();
            q.sends.pop_front();
            call->state = Call::kRunning;
        }
        LRESULT result = call->fn();
        {
            std::lock_guard lock(q.mutex);
            call->result = result;
            call->state = Call::kDone;
        }
        q.cv.notify_all();
    }
}

bool PeekWindowMessage(Msg& out) {
    ServeWindowSends();
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    if (q.posted.empty()) return false;
    out = q.posted.front();
    q.posted.pop_front();
    return true;
}

void WaitWindowMessage(uint32_t timeoutMs) {
    auto& q = Q();
    std::unique_lock lock(q.mutex);
    q.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                  [&] { return !q.posted.empty() || !q.sends.empty(); });
}

void WaitWindowSends(uint32_t timeoutMs) {
    auto& q = Q();
    std::unique_lock lock(q.mutex);
    q.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (auto& call : q.sends)
            if (call->state == Call::kPending) return true;
        return false;
    });
}

void SetWindowClosing() {
    auto& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.closing = true;
        for (auto& call : q.sends) {
            if (call->state == Call::kPending) call->state = Call::kDropped;
        }
        q.sends.clear();
    }
    q.cv.notify_all();
}

bool IsWindowClosing() {
    std::lock_guard lock(Q().mutex);
    return Q().closing;
}

size_t PendingWindowSends() {
    std::lock_guard lock(Q().mutex);
    size_t n = 0;
    for (auto& call : Q().sends) n += call->state == Call::kPending;
    return n;
}

void ResetWindowQueueForTest() {
    auto& q = Q();
    SetWindowClosing();
    std::lock_guard lock(q.mutex);
    q.posted.clear();
    q.held.clear();
    q.hasWindowThread = false;
    q.closing = false;
    q.proc = nullptr;
    q.wake = nullptr;
}

}  // namespace platform

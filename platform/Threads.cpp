/*
 * Gives each game thread a control block holding its message queue, pause flag and quit flag, and
 * a registry that finds blocks by id. Posters look the block up and push to its queue; the owning
 * thread reaches its own through t_current. The registry holds weak pointers, so it keeps no block
 * alive, and a block's destructor removes its entry.
 */
#include "platform/Threads.h"

#include <SDL2/SDL.h>

#include <map>
#include <system_error>

namespace platform {

namespace {

// Ids count up from 256, which leaves 0 free for CurrentThreadId to mean "no control block".
std::atomic<ThreadId> g_nextId{0x100};
std::mutex g_registryMutex;
std::map<ThreadId, std::weak_ptr<ThreadControl>> g_registry;
thread_local std::shared_ptr<ThreadControl> t_current;

std::shared_ptr<ThreadControl> Find(ThreadId id) {
    std::lock_guard lock(g_registryMutex);
    auto it = g_registry.find(id);
    // The returned shared pointer keeps the block alive while the caller posts to it, even if its
    // thread ends meanwhile.
    return it == g_registry.end() ? nullptr : it->second.lock();
}

}  // namespace

ThreadControl::ThreadControl() : m_id(g_nextId++) {}

ThreadControl::~ThreadControl() {
    std::lock_guard lock(g_registryMutex);
    g_registry.erase(m_id);
}

void ThreadControl::Post(const Msg& msg) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(msg);
    }
    // WaitMessage and PassGate share this condition variable, so everyone is woken and rechecks
    // its own condition.
    m_cv.notify_all();
}

bool ThreadControl::Peek(Msg& out, bool remove) {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty()) return false;
    out = m_queue.front();
    if (remove) m_queue.pop_front();
    return true;
}

bool ThreadControl::WaitMessage(Msg& out, uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                  [&] { return !m_queue.empty() || m_quit.load(); });
    // The queue decides, not the quit flag: with two messages queued at a quit, two calls still
    // return true and the third returns false at once.
    if (m_queue.empty()) return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void ThreadControl::SetPaused(bool paused) {
    {
        std::lock_guard lock(m_mutex);
        // Although atomic, the flag changes under the mutex; otherwise a waiter between its check
        // and its sleep could miss the wake-up.
        m_paused = paused;
    }
    m_cv.notify_all();
}

void ThreadControl::PassGate() {
    if (!m_paused.load()) return;
    std::unique_lock lock(m_mutex);
    m_parked = true;
    m_cv.wait(lock, [&] { return !m_paused.load() || m_quit.load(); });
    m_parked = false;
}

void ThreadControl::RequestQuit() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
}

ThreadControl* CurrentThread() { return t_current.get(); }

void BindCurrentThread(std::shared_ptr<ThreadControl> control) {
    if (control) {
        std::lock_guard lock(g_registryMutex);
        g_registry[control->Id()] = control;
    }
    // Outside the registry lock, because dropping the last reference to the previous block runs
    // its destructor, which takes that same mutex.
    t_current = std::move(control);
}

ThreadId CurrentThreadId() { return t_current ? t_current->Id() : 0; }

bool PostThreadMessage(ThreadId id, uint32_t message, WPARAM wParam, LPARAM lParam) {
    auto control = Find(id);
    if (!control) return false;
    control->Post(Msg{message, wParam, lParam});
    return true;
}

bool PeekMessage(Msg& out, bool remove) {
    return t_current && t_current->Peek(out, remove);
}

bool QuitRequested() { return t_current && t_current->QuitRequested(); }

void PassPauseGate() {
    if (t_current) t_current->PassGate();
}

bool StartThread(std::shared_ptr<ThreadControl> control, std::function<void()> fn, std::thread& out) {
    {
        std::lock_guard lock(g_registryMutex);
        // Registered before the thread starts, so posts sent before it runs are already queued.
        g_registry[control->Id()] = control;
    }
    try {
        out = std::thread([control, fn = std::move(fn)]() mutable {
            BindCurrentThread(control);
            fn();
            BindCurrentThread(nullptr);
            // SDL keeps per-thread data (its error text) that only its own threads free at their end.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        std::lock_guard lock(g_registryMutex);
        g_registry.erase(control->Id());
        return false;
    }
    return true;
}

}  // namespace platform

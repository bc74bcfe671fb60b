// The window thread's queue. Posts append; a send from another thread is a queued call that blocks
// the sender until the window thread has run it wherever it pumps. Once the window thread is
// closing, pending and new sends return 0 at once, so no sender can hang.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/Win.h"

namespace platform {

using WindowProc = std::function<LRESULT(uint32_t message, WPARAM wParam, LPARAM lParam)>;

// Makes the calling thread the window thread and opens the queue (closing state cleared).
void InitWindowThread();
bool IsWindowThread();

// The procedure that runs sent and dispatched messages.
void SetWindowProc(WindowProc proc);
// Called after every post or send so a thread waiting for events wakes up (SDL_PushEvent).
void SetWindowWake(std::function<void()> wake);

// Appends to the queue; works before the window exists (the message waits there).
bool PostWindowMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
// From the window thread itself the procedure runs at once.
LRESULT SendWindowMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
// Runs fn on the window thread and returns its result (0 once closing).
LRESULT CallOnWindowThread(std::function<LRESULT()> fn);

// Window thread: serves every pending send, then removes one posted message into out.
bool PeekWindowMessage(Msg& out);
// Window thread: serves pending sends only (nested loops and waits call this).
void ServeWindowSends();
// Window thread: blocks until a post or send arrives, or timeoutMs passes.
void WaitWindowMessage(uint32_t timeoutMs);
// Window thread: blocks until a send waits to be served, or timeoutMs passes (posts do not wake it).
void WaitWindowSends(uint32_t timeoutMs);

// Window thread: a message the window's own events make (close, focus, size, place). Held (while a
// dialog holds the window thread), it waits in the queue's hold, which keeps only the last of each
// kind and every close; else what the hold keeps is posted first, then the message.
void PostStateMessage(uint32_t message, WPARAM wParam, LPARAM lParam, bool held);
// Window thread: posts what the hold keeps, in its order.
void PostHeldMessages();
// Window thread: forgets what the hold keeps (the window is gone).
void DropHeldMessages();
// Whether a posted message of this kind waits; none is taken off.
bool PostedMessageWaits(uint32_t message);

// From now on sends return 0 and pending ones are released with 0.
void SetWindowClosing();
bool IsWindowClosing();

// Tests: sends waiting to be served.
size_t PendingWindowSends();

// Tests: forget the window thread, its procedure and everything queued.
void ResetWindowQueueForTest();

}  // namespace platform

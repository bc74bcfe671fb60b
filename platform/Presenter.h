// The presenter: the window thread shows the frames the game side finishes. A game-side thread
// hands its finished frame to a one-slot mailbox and never calls SDL video; the window thread
// converts the newest frame (8-bit through the display palette current at that moment), streams
// it into one texture and scales it to the window (nearest; banded where the window has not the
// picture's shape, but for a windowed frame stretched onto its target).
// PLAYER_FRAME_DUMP=DIR writes every shown frame as DIR/frame_NNNNNN.png (every Nth with
// PLAYER_FRAME_DUMP_EVERY=n), so a headless run can be looked at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;

namespace platform {

enum class FrameFormat {
    Indexed8,  // palette numbers, shown through the display palette
    Rgb565,
    Xrgb1555,
    Bgr24,     // bytes blue, green, red
    Xrgb8888,
};

// Window thread.
void PresenterInit(SDL_Window* window);
// Shows the newest frame if one arrived (or the palette of an 8-bit frame changed). Called by the
// window thread's loop on every pass.
void PresenterServe();
// From now on no frame is shown and no game-side thread waits for one.
void PresenterShutdown();
// The same once the display or the window is gone: the renderer and the pointer are left as they
// are, since nothing may be asked of either any more. A dialog up at that moment stops drawing with
// the renderer as well (DialogUi.h).
void PresenterAbandon();
// Device loss from the renderer (render targets or device reset) and full-screen focus loss.
void PresenterOnEvent(const SDL_Event* event);

// Any thread: display settings, applied by the window thread at its next pass.
void PresenterConfigure(bool fullScreen, bool vsync);

// Any thread: whether the mouse pointer shows over a full-screen display (while a dialog or a
// message box is up); in a window it always shows. The window thread applies it: at once when
// called there, else at its next pass or before the next message box.
void PresenterShowPointer(bool show);
// Window thread: applies a pointer change asked for from another thread.
void PresenterApplyPointer();

// Game side: copies the frame into the mailbox. With waitShown, waits until the window thread has
// shown the previous frame, but only while it still serves and the caller is not asked to quit.
void PresenterSubmitFrame(FrameFormat format, int width, int height, const void* pixels, int pitch,
                          bool waitShown);
// The 8-bit display palette as 0xRRGGBB entries; used for every 8-bit frame shown after this (and
// for the frame under a dialog).
void PresenterSetPalette(const uint32_t rgb[256]);
// Windowed: the frames submitted after this are stretched onto a width x height rectangle at the
// client area's top-left corner (the client rectangle the window last reported). 0 x 0, and full
// screen: the frame is scaled into the whole window, keeping its shape.
void PresenterSetTarget(int width, int height);

// Reports (and clears) a device loss seen since the last call.
bool PresenterTakeDeviceLoss();
// Tests and the restore paths: mark the device lost as a render reset would.
void PresenterMarkDeviceLost();

// The renderer's name once the presenter runs ("" before).
std::string PresenterRendererName();
// Window thread, for overlays (the dialogs): the renderer (null before PresenterInit) and the last
// frame drawn into it again, not yet presented.
SDL_Renderer* PresenterRenderer();
void PresenterDrawLastFrame();
// Window thread: the one rectangle of the game's picture in the window, in the renderer's pixels
// (the main window's before the presenter runs): the frames are drawn onto it, the dialogs are laid
// onto it, and the pointer is mapped through it. Windowed with a target, the target at the corner;
// else the picture scaled to fit the window, keeping its shape, and centred.
SDL_Rect PictureRect();
// Window thread: a point of the window (in its units, as the pointer's events give it) as a point of
// the 640x480 game screen through that rectangle, and back.
void WindowPointToScreen(float windowX, float windowY, float& x, float& y);
void ScreenPointToWindow(float x, float y, int& windowX, int& windowY);
// Window thread: shows the last frame again, scaled to the window as it is now (before a message
// box, which holds the window thread while the picture under it stays).
void PresenterShowLastFrameAgain();

// Tests: frames shown so far and the last one as 0xAARRGGBB pixels.
uint64_t PresenterFramesShown();
bool PresenterLastFrame(std::vector<uint32_t>& argb, int& width, int& height);

}  // namespace platform

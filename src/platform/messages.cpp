// SPDX-License-Identifier: GPL-2.0-or-later
// The message queue: SDL events become Win32-style messages, one queue, one
// message taken and dispatched at a time.
#include "platform/platform_local.h"

namespace platform {
namespace {

constexpr int kQueueCapacity = 1024;

struct MessageQueue {
  Message items[kQueueCapacity];
  int head = 0;
  int count = 0;
};

MessageQueue g_queue;
WindowProcedure g_procedure = nullptr;
Window* g_window = nullptr;
int g_buttonState = 0;  // kMkLButton | kMkRButton | kMkMButton, as of the newest event
Point g_cursorScreen;    // as of the newest mouse message taken
int g_cursorCount = 0;   // the cursor shows while this is 0 or more

// Screen positions that go with queued mouse messages, same indices.
Point g_queuedScreen[kQueueCapacity];

bool push(const Message& message, Point screen) {
  if (g_queue.count == kQueueCapacity) return false;  // a full queue drops the newest
  const int slot = (g_queue.head + g_queue.count) % kQueueCapacity;
  g_queue.items[slot] = message;
  g_queuedScreen[slot] = screen;
  ++g_queue.count;
  return true;
}

struct KeyMapping {
  SDL_Keycode sdl;
  int virtualKey;
};

// SDL keys to the virtual-key codes the program uses. Letters and digits are
// mapped by rule below.
constexpr KeyMapping kKeyTable[] = {
    {SDLK_ESCAPE, kVkEscape}, {SDLK_SPACE, kVkSpace},   {SDLK_LEFT, kVkLeft},     {SDLK_RIGHT, kVkRight},
    {SDLK_UP, kVkUp},         {SDLK_DOWN, kVkDown},     {SDLK_RETURN, kVkReturn}, {SDLK_KP_ENTER, kVkReturn},
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},            {SDLK_LSHIFT, 16},        {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},         {SDLK_LALT, 18},          {SDLK_RALT, 18},
    {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},      {SDLK_END, 35},           {SDLK_HOME, 36},
    {SDLK_INSERT, 45},        {SDLK_DELETE, 46},        {SDLK_F1, 112},           {SDLK_F2, 113},
    {SDLK_F3, 114},           {SDLK_F4, 115},           {SDLK_F5, 116},           {SDLK_F6, 117},
    {SDLK_F7, 118},           {SDLK_F8, 119},           {SDLK_F9, 120},           {SDLK_F10, 121},
    {SDLK_F11, 122},          {SDLK_F12, 123},
};

int virtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  for (const KeyMapping& mapping : kKeyTable)
    if (mapping.sdl == key) return mapping.virtualKey;
  return 0;
}

int buttonFlag(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return kMkLButton;
    case SDL_BUTTON_RIGHT: return kMkRButton;
    case SDL_BUTTON_MIDDLE: return kMkMButton;
    default: return 0;
  }
}

int keyStateFlags() {
  const SDL_Keymod mods = SDL_GetModState();
  int flags = g_buttonState;
  if (mods & KMOD_SHIFT) flags |= kMkShift;
  if (mods & KMOD_CTRL) flags |= kMkControl;
  return flags;
}

// The cursor's screen position for a mouse message: the window's position
// as SDL knows it when the event is taken from SDL's queue, plus the
// event's client position. (SDL's global mouse query can lag on X servers
// without raw input events, so it is not used.)
Point screenPosOf(int clientX, int clientY) {
  Point origin;
  if (g_window != nullptr) SDL_GetWindowPosition(g_window->sdl, &origin.x, &origin.y);
  return Point{origin.x + clientX, origin.y + clientY};
}

void pushMouse(uint32_t code, int x, int y) {
  Message m;
  m.code = code;
  m.keyState = keyStateFlags();
  m.x = x;
  m.y = y;
  push(m, screenPosOf(x, y));
}

void translate(const SDL_Event& event) {
  Message m;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      m.code = event.type == SDL_KEYDOWN ? kMsgKeyDown : kMsgKeyUp;
      m.key = virtualKeyOf(event.key.keysym.sym);
      if (m.key != 0) push(m, g_cursorScreen);
      break;
    case SDL_MOUSEMOTION:
      pushMouse(kMsgMouseMove, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int flag = buttonFlag(event.button.button);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      g_buttonState = down ? (g_buttonState | flag) : (g_buttonState & ~flag);
      uint32_t code = 0;
      if (flag == kMkLButton) code = down ? kMsgLButtonDown : kMsgLButtonUp;
      if (flag == kMkRButton) code = down ? kMsgRButtonDown : kMsgRButtonUp;
      if (code != 0) pushMouse(code, event.button.x, event.button.y);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        m.code = kMsgDestroy;
        push(m, g_cursorScreen);
      }
      break;
    case SDL_QUIT:
      m.code = kMsgDestroy;
      push(m, g_cursorScreen);
      break;
    default:
      break;
  }
}

void pumpEvents() {
  // A stop signal is taken only when the queue has room for its message.
  if (g_queue.count < kQueueCapacity && takeStopSignal()) {
    Message quit;
    quit.code = kMsgQuit;
    push(quit, g_cursorScreen);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) translate(event);
}

bool isMouseMessage(uint32_t code) { return code >= kMsgMouseMove && code <= kMsgRButtonUp; }

}  // namespace

Window* messageWindow() { return g_window; }
void setMessageWindow(Window* window) { g_window = window; }

void registerWindowProcedure(WindowProcedure procedure) { g_procedure = procedure; }
WindowProcedure registeredWindowProcedure() { return g_procedure; }

bool peekMessage() {
  pumpEvents();
  return g_queue.count > 0;
}

bool getMessage(Message* out) {
  while (g_queue.count == 0) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_WaitEventTimeout(nullptr, 10);
    pumpEvents();
  }
  const int slot = g_queue.head;
  *out = g_queue.items[slot];
  if (isMouseMessage(out->code)) g_cursorScreen = g_queuedScreen[slot];
  g_queue.head = (g_queue.head + 1) % kQueueCapacity;
  --g_queue.count;
  return out->code != kMsgQuit;
}

void dispatchMessage(const Message& message) {
  if (g_procedure != nullptr) g_procedure(message);
}

void postMessage(const Message& message) {
  push(message, isMouseMessage(message.code) ? screenPosOf(message.x, message.y) : g_cursorScreen);
}

void postQuitMessage(int exitCode) {
  Message m;
  m.code = kMsgQuit;
  m.key = exitCode;
  push(m, g_cursorScreen);
}

int showCursor(bool show) {
  g_cursorCount += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_cursorCount;
}

void captureMouse(Window*) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_CaptureMouse(SDL_TRUE);
}

void releaseMouseCapture() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_CaptureMouse(SDL_FALSE);
}

Point cursorScreenPos() { return g_cursorScreen; }

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The platform layer: the one place that talks to SDL.
//
// It offers the few operating-system services the program needs, in the
// shape the rest of the program was designed around (a Win32-style window
// with a message queue, a pixel format that can be described, a modal dialog
// driven by a dialog procedure), with no SDL type in sight:
//   - video: start-up of the video subsystem (a real display or the offscreen
//     driver), the desktop rectangle, the display-mode switch;
//   - window: one top-level window, its position and size, and its GL surface;
//   - GL context: the pixel-format request, its description, the context,
//     extension entry points, buffer swap;
//   - messages: key, mouse, destroy and quit messages with their Win32 codes,
//     a queue that is peeked, taken and dispatched one message at a time;
//   - cursor, mouse capture, message box, monotonic clock, data files, and
//     the modal setup dialog.
// Lifecycle: initVideo() once at start, shutdownVideo() once at the end.
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct Point { int x = 0, y = 0; };
struct Rect { int left = 0, top = 0, right = 0, bottom = 0; };

// ---------------------------------------------------------------- video
// headless: SDL's offscreen driver, no window on screen (tests, automation).
// Returns false when no video driver could be started.
bool initVideo(bool headless);
void shutdownVideo();
bool isHeadless();
// The primary display's rectangle in screen pixels.
Rect desktopRect();

// ---------------------------------------------------------------- window
struct Window;  // opaque

// Creates the top-level window at (x, y) with the given client size, not yet
// shown. topMost keeps it above other windows (full-screen runs).
Window* createWindow(const char* title, int x, int y, int width, int height, bool topMost);
void showWindow(Window* window);
void focusWindow(Window* window);
void setWindowPos(Window* window, int x, int y, int width, int height, bool topMost);
Point windowPos(const Window* window);
void destroyWindow(Window* window);

// Full-screen with a real mode switch to width x height at bitsPerPixel.
// Returns false when the display cannot take that mode.
bool enterFullscreenMode(Window* window, int width, int height, int bitsPerPixel);
// Full-screen at the desktop's own size, without a mode switch. Returns
// false when the window system refuses.
bool enterDesktopFullscreen(Window* window);
// Back to the desktop's own mode; harmless when no switch is active.
void restoreDesktopMode();
// The sizes the primary display can switch to, largest first, each once
// whatever its depths and rates: up to `max` into widths and heights.
// Returns how many were stored.
int displayModeSizes(int* widths, int* heights, int max);

// ---------------------------------------------------------------- GL context
// What the program asks of the window's colour, depth and stencil buffers.
struct PixelFormatRequest {
  bool doubleBuffer = true;
  int colorBits = 32;
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 8;
  // An OpenGL ES 3.0 context instead of the desktop GL's compatibility one.
  bool es3 = false;
};

// Pixel-format flag bits as the descriptor reports them.
constexpr uint32_t kPfdDoubleBuffer = 0x1;
constexpr uint32_t kPfdDrawToWindow = 0x4;
constexpr uint32_t kPfdSupportOpenGL = 0x20;

// The buffers actually obtained, in the classic descriptor's fields. Fields
// this platform has no equivalent for are 0.
struct PixelFormatDescription {
  int version = 0;
  uint32_t flags = 0;
  int pixelType = 0;  // 0: RGBA
  int colorBits = 0, redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
  int accumBits = 0, depthBits = 0, stencilBits = 0, auxBuffers = 0;
  int layerType = 0;  // 0: main plane
};

// Makes the window's surface match the request. False: no such format.
bool choosePixelFormat(Window* window, const PixelFormatRequest& request);
// Describes the format chosen for the window. False: it cannot be described.
bool describePixelFormat(Window* window, PixelFormatDescription* out);

struct GlContext;  // opaque
// Creates a context for the window and makes it current; null on failure.
GlContext* createGlContext(Window* window);
void makeCurrent(Window* window, GlContext* context);  // null context: release
void deleteGlContext(GlContext* context);
void* glProcAddress(const char* name);
// Whether the window (made again with the request's buffers when they
// differ) gives an OpenGL ES 3 context, checked with a short-lived one;
// when it does not, *why says why in a few words. The request asks for es3.
bool es3ContextAvailable(Window* window, const PixelFormatRequest& request, std::string* why);
bool swapWindowBuffers(Window* window);

// ---------------------------------------------------------------- messages
// Message codes with their Win32 values.
enum MessageCode : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgQuit = 0x0012,
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
};

// Key-state flags carried by mouse messages: the state after the event.
constexpr int kMkLButton = 0x1;
constexpr int kMkRButton = 0x2;
constexpr int kMkShift = 0x4;
constexpr int kMkControl = 0x8;
constexpr int kMkMButton = 0x10;

// Virtual-key codes the program relies on; letters and digits are their
// upper-case ASCII codes.
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr int kVkReturn = 13;
constexpr int kVkF11 = 122;

// One message. For key messages `key` is the virtual-key code; for mouse
// messages `keyState` holds the kMk* flags and x, y the position in client
// pixels (each a 16-bit value, as the classic message packs them); for the
// quit message `key` holds the exit code.
struct Message {
  uint32_t code = 0;
  int key = 0;
  int keyState = 0;
  int x = 0, y = 0;
};

using WindowProcedure = void (*)(const Message& message);

// The procedure that dispatchMessage() hands messages to.
void registerWindowProcedure(WindowProcedure procedure);
// The procedure registered last; null when none is.
WindowProcedure registeredWindowProcedure();
// True when a message is waiting; the message stays queued.
bool peekMessage();
// Takes the oldest message, waiting for one when none is queued. Returns
// false for the quit message.
bool getMessage(Message* out);
void dispatchMessage(const Message& message);
// Appends a message to the queue (scripted input in tests and tools).
void postMessage(const Message& message);
void postQuitMessage(int exitCode);
// From now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, kill, a closed terminal)
// do not end the process: the queue hands the first on as the quit message
// with exit code 0, as Escape gives; a second one ends the process at once.
// For runs that take their messages; an export watches for them itself.
void quitOnStopSignals();

// ---------------------------------------------------------------- cursor
// Returns the display count after the change; the cursor shows while it is
// 0 or more.
int showCursor(bool show);
void captureMouse(Window* window);
void releaseMouseCapture();
// Cursor position in screen pixels, as of the newest message taken.
Point cursorScreenPos();

// ---------------------------------------------------------------- dialogs
// A modal message box with one OK button, owned by `owner` when not null.
// Without a display the text goes to standard error instead.
void showMessageBox(Window* owner, const char* text, const char* caption);
// The same box when there is a display to show it on; false, and nothing
// printed, when there is none (or the box cannot be shown), for callers that
// put the text on standard error themselves.
bool showMessageBoxOnDisplay(Window* owner, const char* text, const char* caption);

// ---------------------------------------------------------------- clock
// Monotonic wall-clock milliseconds since an arbitrary start.
double clockMs();

// ---------------------------------------------------------------- process
// The process's resident memory in kilobytes, or -1 when the system does
// not say.
long residentKilobytes();
// CPU time the process has used, every thread counted, in milliseconds.
double processCpuMs();

// ---------------------------------------------------------------- data files
// Opens a data file the way the data names it: the exact path first, then
// each path component matched ignoring letter case, with '\' accepted as a
// separator. Mode is fopen's. A file that does not exist yet is created under
// the name as given (modes "w" and "a"). Null when it cannot be opened, and
// for anything that is not a regular file (a named pipe, a folder, a
// device: a file only written to may be a device such as /dev/null), which
// is refused at once, without waiting for a pipe's other end.
FILE* openDataFile(const char* name, const char* mode);
// What an existing name that is not a regular file names ("a named pipe",
// "a folder", "a socket", "a device"), for messages; null for a regular
// file and for a name that resolves to nothing.
const char* dataFileKind(const char* name);
// The existing file the name resolves to, or false. `out` gets the path.
bool resolveDataPath(const char* name, char* out, int outSize);

// Whether new files can be made in the existing folder `folder`: false on a
// read-only file system or without write permission (an installed show
// under /usr/share), and for a folder that is not there.
bool folderWritable(const char* folder);
// True when the folder a data file name lies in (resolved as openDataFile
// resolves it) exists and takes no new files. A folder that cannot be found
// is not read-only: opening the file fails there as it always did.
bool inReadOnlyFolder(const char* name);
// Replaces the answer folderWritable gives (null: the real check again).
// Permissions do not bind a process running as root, so tests that need a
// read-only folder say which folders are.
using FolderWritableCheck = bool (*)(const char* folder);
void setFolderWritableCheck(FolderWritableCheck check);

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "export/export_sink.h"
#include "show/frame_clock.h"

namespace {

// Turns the program's arguments into one CommandLine value that says what to run, with which
// settings, or what was wrong. parseCommandLine walks the arguments once from left to right and
// hands values to small readers that return false on bad text; the first bad option ends the walk
// with an error result. Rules that tie options together are tested after the walk, so --fps may
// stand before --export. A line with an export target then passes through exportCommandLine, which
// overrides the run settings an export depends on.
bool parseInt(const char* text, int* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text must be consumed, so "12x" and "abc" fail. strtol clamps a number too large for
  // a long to the end of its range, which the limits here reject as well, and what passes fits an
  // int. Leading blanks and a sign are accepted, so callers that forbid them check for themselves.
  if (*end != '\0' || value < -1000000000L || value > 1000000000L) return false;
  *out = static_cast<int>(value);
  return true;
}

// Reads a number from 0 to 1e9; *out is written only on success, so a caller may pass a field that
// holds a default.
bool parseFloat(const char* text, float* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  // Written as !(value >= 0) so that NaN, which strtof accepts as text, fails along with the
  // negatives; infinity fails the upper limit.
  if (*end != '\0' || !(value >= 0.0f) || value > 1e9f) return false;
  *out = value;
  return true;
}

bool oneOf(int value, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (a == value) return true;
  return false;
}

// "WxH": two runs of decimal digits, each at most 65536 (no sign, no
// blanks, nothing that overflows on the way).
bool parseDimensions(const char* text, int* w, int* h) {
  if (text == nullptr) return false;
  // Lets one loop fill width and height in turn. *w is already written when the second half turns
  // out bad, which is why callers pass locals and copy them only on success.
  int* const parts[2] = {w, h};
  for (int k = 0; k < 2; ++k) {
    long value = 0;
    const char* digits = text;
    for (; *text >= '0' && *text <= '9'; ++text) {
      value = value * 10 + (*text - '0');
      // Tested after each digit, so value is at most 65536 * 10 + 9 = 655369 before it is refused,
      // and a long run of digits cannot overflow.
      if (value > 65536) return false;
    }
    // No digit was read: refuses "x480" and "640x".
    if (text == digits) return false;
    *parts[k] = static_cast<int>(value);
    // Only the first number is followed by an 'x'. For "640" the character here is the terminating
    // zero, so the function returns before the advanced pointer is read.
    if (k == 0 && *text++ != 'x') return false;
  }
  // Anything after the second number, as in "640x480x32", makes the text invalid.
  return *text == '\0';
}

// The dialog's four modes switch the display in a full-screen run; any
// other size from 16x16 plays in a window, and "desktop" full screen at the
// display's own size.
bool parseMode(const char* text, Settings* s) {
  // Leaves videoWidth and videoHeight as they were; desktopSize alone marks the choice.
  if (text != nullptr && std::strcmp(text, "desktop") == 0) {
    s->desktopSize = 1;
    return true;
  }
  int w = 0, h = 0;
  if (!parseDimensions(text, &w, &h)) return false;
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
  const bool known = (w == 320 && h == 240) || (w == 640 && h == 480) || (w == 800 && h == 600) ||
                     (w == 1024 && h == 768);
  // A size such as 1000x700 is not one of the four modes, so the display-mode switch is turned off
  // and the run gets a window.
  if (!known) s->forceVideoMode = 0;
  // Undoes an earlier "--mode desktop" on the same line, so the size given last is the one that
  // counts.
  s->desktopSize = 0;
  s->videoWidth = w;
  s->videoHeight = h;
  return true;
}

// Any size from 16x16; the GL's own limit is checked when it is known.
bool parseSize(const char* text, ExportOptions* e) {
  int w = 0, h = 0;
  if (!parseDimensions(text, &w, &h)) return false;
  // Only the lower limit is tested here; parseDimensions has already refused sides above 65536.
  if (w < 16 || h < 16) return false;
  e->width = w;
  e->height = h;
  return true;
}

// "K/N": 1 <= K <= N <= 10000.
bool parsePart(const char* text, ExportOptions* e) {
  const char* slash = text != nullptr ? std::strchr(text, '/') : nullptr;
  if (slash == nullptr) return false;
  const std::string k(text, slash);
  int part = 0, parts = 0;
  // k + slash is the whole text again, so this loop sees both numbers. It refuses the signs and
  // blanks that parseInt would let through, such as "+1/4" or "1/ 4".
  for (char c : k + slash)
    if (c != '/' && (c < '0' || c > '9')) return false;
  // Catches what the loop above lets pass: an empty side, as in "/4" or "1/", and a second slash,
  // since "1/2/3" leaves "2/3" for the second number.
  if (!parseInt(k.c_str(), &part) || !parseInt(slash + 1, &parts)) return false;
  if (parts < 1 || parts > 10000 || part < 1 || part > parts) return false;
  e->part = part;
  e->parts = parts;
  return true;
}

// Splits FRAME:FILE at the first colon, so "120:a:b.png" means frame 120 and the file "a:b.png".
// The caller must have made sure that a slot is free, because shots[shotCount] is written without
// a check.
bool parseShot(const char* text, RunOptions* run) {
  if (text == nullptr) return false;
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr || colon == text || colon[1] == '\0') return false;
  const std::string frame(text, colon);
  Shot& shot = run->shots[run->shotCount];
  if (!parseFloat(frame.c_str(), &shot.frame)) return false;
  // A name that does not fit with its terminating zero is refused, so the copy below cannot cut it
  // short and save under another name.
  if (std::strlen(colon + 1) >= sizeof shot.file) return false;
  std::snprintf(shot.file, sizeof shot.file, "%s", colon + 1);
  shot.taken = false;
  // Counted last: a shot refused above leaves shotCount unchanged, and its half-filled slot stays
  // outside the counted ones.
  ++run->shotCount;
  return true;
}

// Works on its own copy of the result and hands it back, so the options read so far stay in it
// beside the error. Callers must return or assign what they get; the CommandLine they passed in is
// not changed.
CommandLine fail(CommandLine cl, const std::string& message) {
  cl.action = CommandLine::Action::Error;
  cl.error = message;
  return cl;
}

// An export draws offscreen and mixes its own sound: no window, no device,
// one fixed step of show time per video frame, the dialog skipped.
CommandLine exportCommandLine(CommandLine cl) {
  // The kind comes from the target's name alone and decides below which of --part and --jobs are
  // allowed.
  const ExportKind kind = exportKindOf(cl.exporting.target.c_str());
  if (kind == ExportKind::kNone)
    return fail(cl, "--export " + cl.exporting.target + ": the name must end in .mp4, .mkv or / (a folder of frames)");
  if (!cl.previewScene.empty()) return fail(cl, "--export plays the show; it cannot be used with --preview");
  if (cl.run.check) return fail(cl, "--export cannot be used with --check");
  // A negative maxFrames means that --frames was not given, so zero counts as given and is refused
  // by the next test.
  if (cl.exporting.seconds > 0.0 && cl.run.maxFrames >= 0) return fail(cl, "give --duration or --frames, not both");
  if (cl.run.maxFrames == 0) return fail(cl, "nothing to export: --frames 0");
  // jobs is 1 unless --jobs changed it; comparing with != 1 also covers 0, which asks for one
  // process per core.
  if ((cl.exporting.parts > 0 || cl.exporting.jobs != 1) && kind == ExportKind::kFrameFolder)
    return fail(cl, "--part and --jobs make video files; a folder of frames is written by one process");
  if (cl.exporting.parts > 0 && cl.exporting.jobs != 1) return fail(cl, "give --part or --jobs, not both");
  // A part keeps its sound as plain samples, which only Matroska holds.
  if (cl.exporting.parts > 0 && kind != ExportKind::kMatroska)
    return fail(cl, "--part " + std::to_string(cl.exporting.part) + "/" + std::to_string(cl.exporting.parts) +
                        " writes a Matroska part: the name must end in .mkv");
  if (cl.exporting.seconds > 0.0) {
    // Turns the duration into a count of video frames: 2.5 seconds at 60 frames per second give
    // 150.
    const double frames = cl.exporting.seconds * cl.exporting.framesPerSecond;
    // Must come before the cast below: up to 1e9 the rounded value fits an int.
    if (frames > 1e9) return fail(cl, "bad value for --duration: too long");
    // Rounds to the nearest frame. A very short duration such as 0.001 s at 60 frames per second
    // gives 0.06, which rounds to 0 and is raised to one frame, since 0 would ask for an empty
    // export.
    cl.run.maxFrames = static_cast<int>(frames + 0.5);
    if (cl.run.maxFrames < 1) cl.run.maxFrames = 1;
  }
  // Set after all options are read, so these values hold whatever --mode or other options chose
  // before.
  cl.run.headless = true;
  cl.run.silent = true;
  cl.run.fixedStep = true;
  cl.run.hidePointer = true;
  // Show frames to advance per video frame. The division is done in double because the step need
  // not be whole: exporting at twice FRAMES_PER_SECOND gives 0.5.
  cl.run.fixedStepFrames = static_cast<double>(FRAMES_PER_SECOND) / cl.exporting.framesPerSecond;
  cl.settings.forceVideoMode = 0;
  cl.showDialog = false;
  return cl;
}

}  // namespace

// text must not be null, since a std::string is built from it. On an unknown word *es3 keeps its
// value.
bool parseGlChoice(const char* text, bool* es3) {
  const std::string choice = text;
  if (choice != "desktop" && choice != "es3") return false;
  *es3 = choice == "es3";
  return true;
}

// Returns one string literal, joined from the pieces by the compiler, so the caller must not free
// it. The ranges and defaults are written out by hand: a limit changed in parseCommandLine, or a
// default in ExportOptions, has to be changed here too, and "up to 16 times" does not follow
// kMaxShots by itself.
const char* usageText() {
  return "usage: vexmont [options]\n"
         "Plays the demo in the current folder. Without options the setup dialog asks for the mode.\n"
         "\n"
         "  -C, --dir DIR         change to DIR first (program.log and all data are relative to it)\n"
         "  --preview FILE.3ds    play one scene on its own, looping its keyframes\n"
         "  --camera NAME         with --preview: look through this camera\n"
         "  --defaults            skip the dialog and use its defaults\n"
         "  --mode WxH            320x240, 640x480, 800x600 or 1024x768 (any other size plays in a window),\n"
         "                        or desktop: full screen at the display's own size, no mode switch\n"
         "  --bpp 16|32           colour depth of the display mode\n"
         "  --depth 16|24         depth-buffer bits\n"
         "  --shadow-size N       shadow-map size: 64, 128, 256 or 512\n"
         "  --shadow16            16-bit shadow maps\n"
         "  --s3tc                compressed textures when the driver has them\n"
         "  --cull                back-face culling\n"
         "  --windowed            an ordinary window, no display-mode switch\n"
         "  --no-renormalize      leave normals as the scenes give them\n"
         "  --brightness 0..100   brightness in percent\n"
         "  --headless            no window on screen and no sound device (implies --windowed, --silent)\n"
         "  --silent              play without a sound device\n"
         "  --frames N            leave after N rendered frames\n"
         "  --fixed-step          advance exactly one frame per rendered frame; the music follows\n"
         "                        the frames and is not heard\n"
         "  --shot FRAME:FILE     save the first frame at or after FRAME as a PNG (up to 16 times)\n"
         "  --start FRAME         begin the timeline at FRAME\n"
         "  --check               load everything the timeline names, report, and play nothing\n"
         "  --stats               print frame-time statistics per layout at the end of the run\n"
         "  --memory-log N        log resident and tracked memory every N frames (for long runs)\n"
         "  --export FILE         render the show with its music into FILE.mp4 or FILE.mkv (H.264, AAC),\n"
         "                        or into DIR/ as numbered PNG frames and a WAV file; no window, no sound\n"
         "  --size WxH            with --export: the picture size, 16x16 and up (default 1280x720)\n"
         "  --fps N               with --export: video frames per second, 10 to 240 (default 60)\n"
         "  --duration SECONDS    with --export: how much to export (or --frames N video frames)\n"
         "  --crf Q               with --export: video quality, 0 (best) to 51 (default 20)\n"
         "  --part K/N            with --export: render only part K of N into a part file\n"
         "  --jobs N              with --export: render in N processes (0: one per core), joined at the end\n"
         "  --join OUT PARTS...   join the parts made with --part into OUT (.mp4 or .mkv) without re-encoding\n"
         "  --gl desktop|es3      draw on the desktop OpenGL (the default) or on OpenGL ES 3.0;\n"
         "                        VEXMONT_GL=es3 chooses it too\n"
         "  --help, --version\n"
         "Options that set a dialog control imply --defaults. Relative --shot and --export names\n"
         "are relative to the folder the program was started in, not to the -C folder.\n";
}

// Each branch reads its value, stores it and steps i over it; an error returns at once, so the
// first mistake is the one reported. Branches that set a control of the dialog also clear
// showDialog. Where an option is repeated, the later value generally replaces the earlier one,
// while --shot adds to a list.
CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  std::string exportOnly;  // the last option that means something only with --export
  for (int i = 1; i < argc; ++i) {
    // Remembers where the option stands, because i moves on to its value before the arguments are
    // collected at the end of the loop.
    const int at = i;
    const std::string option = argv[i];
    // Simply the next argument, even one that looks like an option: in "--frames --silent" the
    // text "--silent" is taken as the count and refused as a bad value.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto needsValue = [&](const char* what) -> bool {
      if (value != nullptr) return true;
      // Stores the error in cl itself, so a branch only has to return cl when this gives false.
      // badValue below instead returns a fresh result, and it needs a value that is not null, so
      // needsValue has to be asked first.
      cl = fail(cl, "option " + option + " needs " + what);
      return false;
    };
    auto badValue = [&]() { return fail(cl, "bad value for " + option + ": '" + std::string(value) + "'"); };
    int n = 0;
    if (option == "--help" || option == "-h") {
      // Returns at once: later arguments are not looked at, but a mistake before --help is still
      // reported instead.
      cl.action = CommandLine::Action::Help;
      return cl;
    } else if (option == "--version") {
      cl.action = CommandLine::Action::Version;
      return cl;
    } else if (option == "-C" || option == "--dir") {
      if (!needsValue("a folder")) return cl;
      cl.directory = value;
      ++i;
    } else if (option == "--preview") {
      if (!needsValue("a .3ds scene file")) return cl;
      cl.previewScene = value;
      ++i;
    } else if (option == "--camera") {
      if (!needsValue("a camera name")) return cl;
      cl.previewCamera = value;
      ++i;
    } else if (option == "--defaults") {
      cl.showDialog = false;
    } else if (option == "--mode") {
      if (!needsValue("WxH")) return cl;
      if (!parseMode(value, &cl.settings)) return badValue();
      cl.showDialog = false;
      ++i;
    } else if (option == "--bpp") {
      if (!needsValue("16 or 32")) return cl;
      if (!parseInt(value, &n) || !oneOf(n, {16, 32})) return badValue();
      cl.settings.colorBits = n;
      cl.showDialog = false;
      ++i;
    } else if (option == "--depth") {
      if (!needsValue("16 or 24")) return cl;
      if (!parseInt(value, &n) || !oneOf(n, {16, 24})) return badValue();
      cl.settings.depthBits = n;
      cl.showDialog = false;
      ++i;
    } else if (option == "--shadow-size") {
      if (!needsValue("64, 128, 256 or 512")) return cl;
      if (!parseInt(value, &n) || !oneOf(n, {64, 128, 256, 512})) return badValue();
      cl.settings.shadowMapSize = n;
      cl.showDialog = false;
      ++i;
    } else if (option == "--brightness") {
      if (!needsValue("a percentage 0..100")) return cl;
      if (!parseInt(value, &n) || n < 0 || n > 100) return badValue();
      // A percentage becomes a fraction: 75 is stored as 0.75.
      cl.settings.brightness = static_cast<float>(n) * 0.01f;
      cl.showDialog = false;
      ++i;
    } else if (option == "--shadow16") {
      cl.settings.shadowMaps16Bit = 1;
      cl.showDialog = false;
    } else if (option == "--s3tc") {
      cl.settings.useS3TC = 1;
      cl.showDialog = false;
    } else if (option == "--cull") {
      cl.settings.backfaceCull = 1;
      cl.showDialog = false;
    } else if (option == "--windowed") {
      cl.settings.forceVideoMode = 0;
      cl.showDialog = false;
    } else if (option == "--no-renormalize") {
      cl.settings.renormalizeNormals = 0;
      cl.showDialog = false;
    } else if (option == "--silent") {
      cl.run.silent = true;
    } else if (option == "--headless") {
      cl.run.headless = true;
      cl.run.silent = true;
      cl.settings.forceVideoMode = 0;
      cl.showDialog = false;
    } else if (option == "--frames") {
      if (!needsValue("a count")) return cl;
      // Zero is a valid count here; only an export refuses it, in exportCommandLine.
      if (!parseInt(value, &n) || n < 0) return badValue();
      cl.run.maxFrames = n;
      ++i;
    } else if (option == "--start") {
      if (!needsValue("a frame")) return cl;
      if (!parseFloat(value, &cl.run.startFrame)) return badValue();
      ++i;
    } else if (option == "--check") {
      cl.run.check = true;
      cl.run.headless = true;
      cl.run.silent = true;
      cl.settings.forceVideoMode = 0;
      cl.showDialog = false;
    } else if (option == "--stats") {
      cl.run.stats = true;
    } else if (option == "--memory-log") {
      if (!needsValue("a frame count")) return cl;
      if (!parseInt(value, &n) || n < 1) return badValue();
      cl.run.memoryLogEvery = n;
      ++i;
    } else if (option == "--export") {
      if (!needsValue("a file name (.mp4, .mkv) or a folder (DIR/)")) return cl;
      // An empty target stands for "no export", so an empty name would silently drop the option
      // instead of failing.
      if (*value == '\0') return badValue();
      cl.exporting.target = value;
      ++i;
    } else if (option == "--size") {
      if (!needsValue("WxH")) return cl;
      if (!parseSize(value, &cl.exporting)) return badValue();
      exportOnly = option;
      ++i;
    } else if (option == "--fps") {
      if (!needsValue("a frame rate")) return cl;
      if (!parseInt(value, &n) || n < 10 || n > 240) return badValue();
      cl.exporting.framesPerSecond = n;
      exportOnly = option;
      ++i;
    } else if (option == "--crf") {
      if (!needsValue("a quality 0..51")) return cl;
      if (!parseInt(value, &n) || n < 0 || n > 51) return badValue();
      cl.exporting.quality = n;
      exportOnly = option;
      ++i;
    } else if (option == "--duration") {
      if (!needsValue("seconds")) return cl;
      float seconds = 0.0f;
      // parseFloat allows zero, but a duration has to be positive: exportCommandLine treats a
      // value that is not above 0 as not given.
      if (!parseFloat(value, &seconds) || seconds <= 0.0f) return badValue();
      cl.exporting.seconds = seconds;
      exportOnly = option;
      ++i;
    } else if (option == "--part") {
      if (!needsValue("K/N")) return cl;
      if (!parsePart(value, &cl.exporting)) return badValue();
      exportOnly = option;
      ++i;
    } else if (option == "--jobs") {
      if (!needsValue("a number of processes")) return cl;
      if (!parseInt(value, &n) || n < 0 || n > 1024) return badValue();
      cl.exporting.jobs = n;
      exportOnly = option;
      ++i;
    } else if (option == "--join") {
      if (!needsValue("the joined file's name and the parts")) return cl;
      if (exportKindOf(value) != ExportKind::kMp4 && exportKindOf(value) != ExportKind::kMatroska)
        return fail(cl, "--join " + std::string(value) + ": the name must end in .mp4 or .mkv");
      cl.joining.target = value;
      // Starts two places on, past --join and the output name, and takes everything left as part
      // names, even text that looks like an option. "--join out.mp4 a.mkv b.mkv" gives the parts
      // a.mkv and b.mkv.
      for (i += 2; i < argc; ++i) cl.joining.parts.push_back(argv[i]);
      if (cl.joining.parts.empty()) return fail(cl, "--join " + cl.joining.target + " needs the part files");
      break;  // the parts are the rest of the line
    } else if (option == "--gl") {
      if (!needsValue("desktop or es3")) return cl;
      if (!parseGlChoice(value, &cl.run.glEs3)) return badValue();
      // glEs3 alone cannot tell "--gl desktop" from no option at all, so the fact that a choice
      // was made is kept apart.
      cl.glGiven = true;
      ++i;
    } else if (option == "--fixed-step") {
      cl.run.fixedStep = true;
    } else if (option == "--shot") {
      if (!needsValue("FRAME:FILE.png")) return cl;
      // Has to come before parseShot, which writes into the next slot without testing the limit.
      if (cl.run.shotCount >= kMaxShots) return fail(cl, "at most " + std::to_string(kMaxShots) + " --shot options");
      if (!parseShot(value, &cl.run)) return badValue();
      ++i;
    } else {
      return fail(cl, "unknown option " + option + " (see --help)");
    }
    // What the processes of --jobs are given: all but where to work and
    // write, and the number of jobs.
    if (option != "--jobs" && option != "-C" && option != "--dir" && option != "--export")
      for (int k = at; k <= i && k < argc; ++k) cl.exporting.arguments.push_back(argv[k]);
  }
  if (!cl.previewCamera.empty() && cl.previewScene.empty()) return fail(cl, "--camera needs --preview");
  if (!exportOnly.empty() && cl.exporting.target.empty()) return fail(cl, exportOnly + " needs --export");
  if (!cl.joining.target.empty() && !cl.exporting.target.empty()) return fail(cl, "give --export or --join, not both");
  // Comes last because the checks of an export need the final values of all options, whatever
  // their order.
  if (!cl.exporting.target.empty()) return exportCommandLine(cl);
  return cl;
}

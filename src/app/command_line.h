// SPDX-License-Identifier: GPL-2.0-or-later
// Command-line options for authors, tests and automation. Without options
// the program asks through the setup dialog; any setting given here skips
// the dialog and starts from its defaults.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"

// --export: the show rendered frame by frame into a video file or a folder
// of frames, with its music.
struct ExportOptions {
  std::string target;  // empty: no export
  int width = 1280, height = 720;
  int framesPerSecond = 60;
  int quality = 20;        // the encoder's constant rate factor, 0..51
  double seconds = -1.0;   // --duration; -1: not given
  // --part K/N: this process renders the K-th of N ranges of the export
  // (0/0: the whole); --jobs N: the export in N processes (1: this one).
  int part = 0, parts = 0;
  int jobs = 1;
  // The options as given, without --export, --jobs and -C/--dir: what
  // each process of --jobs runs with besides its part.
  std::vector<std::string> arguments;
};

// --join OUT PARTS...: the parts of an export made with --part, joined
// into one video file without encoding the pictures again.
struct JoinOptions {
  std::string target;  // empty: no join
  std::vector<std::string> parts;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Error } action = Action::Run;
  std::string error;      // one line saying what was wrong, for Action::Error
  std::string directory;  // -C / --dir: where the run's files are
  std::string previewScene;   // --preview: play this .3ds scene instead of the show
  std::string previewCamera;  // --camera: through this camera (default: the scene's first)
  bool showDialog = true;
  Settings settings;  // the dialog's defaults plus what the options set
  RunOptions run;
  ExportOptions exporting;
  JoinOptions joining;
  bool glGiven = false;  // --gl was given (it outranks VEXMONT_GL)
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// Reads a GL choice, "desktop" or "es3" (of --gl or VEXMONT_GL) into *es3;
// false when the text is neither.
bool parseGlChoice(const char* text, bool* es3);
const char* usageText();

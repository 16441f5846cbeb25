// SPDX-License-Identifier: GPL-2.0-or-later
// Command-line options for authors, tests and automation. Without options
// the program asks through the setup dialog; any setting given here skips
// the dialog and starts from its defaults.
#pragma once

#include <string>

#include "core/settings.h"

// --export: the show rendered frame by frame into a video file or a folder
// of frames, with its music.
struct ExportOptions {
  std::string target;  // empty: no export
  int width = 1280, height = 720;
  int framesPerSecond = 60;
  int quality = 20;        // the encoder's constant rate factor, 0..51
  double seconds = -1.0;   // --duration; -1: not given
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
  bool glGiven = false;  // --gl was given (it outranks VEXMONT_GL)
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// Reads a GL choice, "desktop" or "es3" (of --gl or VEXMONT_GL) into *es3;
// false when the text is neither.
bool parseGlChoice(const char* text, bool* es3);
const char* usageText();

// Command-line options for authors, tests and automation. Without options
// the program asks through the setup dialog; any setting given here skips
// the dialog and starts from its defaults.
#pragma once

#include <string>

#include "core/settings.h"

struct CommandLine {
  enum class Action { Run, Help, Version, Error } action = Action::Run;
  std::string error;      // one line saying what was wrong, for Action::Error
  std::string directory;  // -C / --dir: where the run's files are
  std::string previewScene;   // --preview: play this .3ds scene instead of the show
  std::string previewCamera;  // --camera: through this camera (default: the scene's first)
  bool showDialog = true;
  Settings settings;  // the dialog's defaults plus what the options set
  RunOptions run;
};

CommandLine parseCommandLine(int argc, const char* const* argv);
const char* usageText();

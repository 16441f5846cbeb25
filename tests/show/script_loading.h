// SPDX-License-Identifier: GPL-2.0-or-later
// Scene scripts read into the current layer by the tests, and the fatal end
// of a bad one caught as its message.
#pragma once

#include <string>

#include "layer/layer.h"
#include "show/scene_script.h"
#include "support/demo_folder.h"
#include "support/test_support.h"

// Writes `script` to "s.txt" and reads it into the current layer with a
// fresh engine-block check.
inline const Layer& loadScript(const std::string& script) {
  demo::writeFile("s.txt", script);
  resetEngineSeen();
  loadLayer("s.txt");
  return *currentLayer();
}

// The fatal message reading `script` ends with; "" when it reads.
inline std::string fatalOfScript(const std::string& script) {
  FatalTrap trap;
  try {
    loadScript(script);
  } catch (const FatalExit& e) {
    return e.message;
  }
  return "";
}

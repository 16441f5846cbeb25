// SPDX-License-Identifier: GPL-2.0-or-later
// One fixed-function state change per thing the generated programs depend
// on, each from a starting state where it matters: the key tests check
// that each changes the program, the compile test that each compiles.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "glcompat/fixed_state.h"

namespace glcompat {

struct StateVariant {
  std::string name;
  std::function<void(FixedState&)> base;   // where the change matters
  std::function<void(FixedState&)> apply;  // the change
};

std::vector<StateVariant> stateVariants();

}  // namespace glcompat

// SPDX-License-Identifier: GPL-2.0-or-later
// The tune composer: from a tune's plan (tune_plan.h) to a complete XM
// module, notes, instruments and all. A pure function of the tune's index.
#pragma once

#include <string>

#include "demogen/xm_module.h"

namespace demogen {

// The module of tune `index` (0..kTunes-1), titled tuneTitle(index).
XmModule composeTune(int index);

// Its path under the demo folder: "msx/TUNE00.XM" .. "msx/TUNE10.XM".
std::string tunePath(int index);

}  // namespace demogen

// SPDX-License-Identifier: GPL-2.0-or-later
// The eleven tunes of the sample demo, each composed and synthesized by
// tune_compose.cpp and written as an XM module.
#include "demogen/demogen.h"
#include "demogen/tune_compose.h"
#include "demogen/xm_module.h"

namespace demogen {

void writeTunes(const std::string& root) {
  for (int i = 0; i < kTunes; ++i) {
    const std::string bytes = encodeXm(composeTune(i));
    writeFileBytes(root + "/" + tunePath(i), bytes.data(), bytes.size());
  }
}

}  // namespace demogen

// SPDX-License-Identifier: GPL-2.0-or-later
// The setup dialog "DIALOG_1": the run's only configuration screen.
// Its logic lives here, apart from any drawing: the procedure reads every
// control into the settings on each command, keeps the brightness box
// within 0..100, and closes on OK or Cancel.
#pragma once

#include "core/settings.h"
#include "platform/dialog.h"

namespace setup_dialog {

// Control identifiers.
enum : int {
  kOk = 1,
  kCancel = 2,
  kMode320 = 100,
  kMode640 = 101,
  kMode800 = 102,
  kMode1024 = 103,
  kModeDesktop = 120,  // full screen at the desktop's own size; its label names the size
  kBpp32 = 104,
  kBpp16 = 105,
  kDepth16 = 106,
  kDepth24 = 107,
  kBackfaceCull = 108,
  kRenormalize = 111,
  kBrightness = 116,
  kDoNotForceMode = 999,
  kShadow16Bit = 1555,
  kUseS3TC = 1666,
  kShadow64 = 6102,
  kShadow128 = 6103,
  kShadow256 = 6104,
  kShadow512 = 6105,
};

const platform::DialogTemplate& dialogTemplate();

// The dialog procedure; `user` is the Settings record it fills.
void procedure(platform::DialogControls& controls, platform::DialogEvent event, int id, void* user);

}  // namespace setup_dialog

// Shows the dialog and fills `settings`. False when the dialog could not be
// shown (no display); the settings are then left as they were.
bool runSetupDialog(Settings* settings);

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/setup_dialog.h"

#include "platform/platform.h"

#include <cstdlib>
#include <string>

namespace setup_dialog {
namespace {

using platform::ControlKind;
using platform::DialogControl;

// Holds the setup dialog as a table of controls and turns their state into a Settings record.
// runSetupDialog gives the platform the template, the procedure and the record, which comes back
// to the procedure as its `user` pointer. The Init event puts the starting choices into the
// controls; later events read the controls back into the record, and OK or Cancel then closes the
// dialog. Control ids tie the layout table, the choice tables and the reading code together, so a
// new option needs an entry in each place that uses it.
enum RadioGroup { kNoGroup, kVideoModeGroup, kBppGroup, kDepthGroup, kShadowSizeGroup };

// Radio buttons that exclude one another share a group number; everything else carries kNoGroup.
// Ids written as bare numbers belong to frames and labels, which the code below never reads or
// sets.
constexpr DialogControl kControls[] = {
    {kCancel, ControlKind::PushButton, "Cancel", 5, 10, 50, 20, kNoGroup},
    {kOk, ControlKind::DefaultPushButton, "OK", 5, 40, 50, 20, kNoGroup},
    {200, ControlKind::GroupBox, "Video mode", 70, 5, 60, 90, kNoGroup},
    {kMode320, ControlKind::RadioButton, "320x240", 80, 15, 45, 10, kVideoModeGroup},
    {kMode640, ControlKind::RadioButton, "640x480", 80, 30, 45, 10, kVideoModeGroup},
    {kMode800, ControlKind::RadioButton, "800x600", 80, 45, 45, 10, kVideoModeGroup},
    {kMode1024, ControlKind::RadioButton, "1024x768", 80, 60, 45, 10, kVideoModeGroup},
    {kModeDesktop, ControlKind::RadioButton, "Desktop", 80, 75, 45, 18, kVideoModeGroup},
    {201, ControlKind::GroupBox, "Bytes per pixel", 135, 5, 60, 49, kNoGroup},
    {kBpp32, ControlKind::RadioButton, "32 BPP", 140, 20, 40, 10, kBppGroup},
    {kBpp16, ControlKind::RadioButton, "16 BPP", 140, 35, 40, 10, kBppGroup},
    {202, ControlKind::GroupBox, "Z_buffer", 135, 55, 60, 40, kNoGroup},
    {kDepth16, ControlKind::RadioButton, "16 bit", 140, 65, 40, 10, kDepthGroup},
    {kDepth24, ControlKind::RadioButton, "24 bit", 140, 80, 40, 10, kDepthGroup},
    {203, ControlKind::StaticText, "MISC:", 5, 100, 25, 8, kNoGroup},
    {kShadow16Bit, ControlKind::CheckBox, "16bit ShadowMapps", 5, 115, 95, 10, kNoGroup},
    {kRenormalize, ControlKind::CheckBox, "ReNormalize normals", 5, 130, 90, 10, kNoGroup},
    {kBackfaceCull, ControlKind::CheckBox, "BackFace Cull", 5, 145, 80, 10, kNoGroup},
    {kDoNotForceMode, ControlKind::CheckBox, "Do not force video mode", 5, 160, 90, 10, kNoGroup},
    {kUseS3TC, ControlKind::CheckBox, "Use S3TC", 5, 190, 90, 10, kNoGroup},
    {4101, ControlKind::GroupBox, "Shadowmap Size", 104, 98, 90, 75, kNoGroup},
    {kShadow64, ControlKind::RadioButton, "64 x 64", 110, 110, 65, 10, kShadowSizeGroup},
    {kShadow128, ControlKind::RadioButton, "128 x 128", 110, 125, 65, 10, kShadowSizeGroup},
    {kShadow256, ControlKind::RadioButton, "256 x 256", 110, 140, 60, 10, kShadowSizeGroup},
    {kShadow512, ControlKind::RadioButton, "512 x 512", 110, 155, 65, 10, kShadowSizeGroup},
    {205, ControlKind::StaticText, "Brightness [0 - 100]", 105, 180, 80, 10, kNoGroup},
    {kBrightness, ControlKind::DigitsEdit, "", 105, 195, 90, 12, kNoGroup},
};

// The count is taken from the table itself, so adding or removing a row needs no second change
// here.
constexpr platform::DialogTemplate kDialog = {
    "DIALOG_1", "Vexmont - setup", 202, 213, kControls, static_cast<int>(sizeof kControls / sizeof kControls[0]),
};

struct ModeChoice {
  int id, width, height;
};
// Desktop is absent because its size is not fixed: readControls asks for it separately.
constexpr ModeChoice kModes[] = {
    {kMode320, 320, 240}, {kMode640, 640, 480}, {kMode800, 800, 600}, {kMode1024, 1024, 768}};

struct SizeChoice {
  int id, size;
};
constexpr SizeChoice kShadowSizes[] = {{kShadow64, 64}, {kShadow128, 128}, {kShadow256, 256}, {kShadow512, 512}};

// A whole decimal integer with nothing after it (blanks before are allowed,
// as the classic integer reading allows them).
bool parseInteger(const std::string& text, int* value) {
  if (text.size() > 31) return false;
  const char* start = text.c_str();
  char* end = nullptr;
  // On overflow strtol returns the largest or smallest long, which the range test below then
  // refuses.
  const long n = std::strtol(start, &end, 10);
  // No digits leaves `end` at `start`, and trailing text such as the sign in "50%" leaves it short
  // of the terminator; `value` is untouched in both cases.
  if (end == start || *end != '\0' || n < -1000000 || n > 1000000) return false;
  *value = static_cast<int>(n);
  return true;
}

// Takes "75" as 0.75. For an empty box or "150" the setting keeps its last accepted value, and
// that value is written back as text. The small amount added before the cast keeps a product just
// under a whole number, such as 28.99999, from being cut to 28.
void readBrightness(platform::DialogControls& controls, Settings* s) {
  int percent = 0;
  if (parseInteger(controls.text(kBrightness), &percent) && percent >= 0 && percent <= 100) {
    s->brightness = static_cast<float>(percent) * 0.01f;
    return;
  }
  // Never leave an empty or out-of-range value in the box.
  controls.setText(kBrightness, std::to_string(static_cast<int>(s->brightness * 100.0f + 0.0001f)));
}

// The desktop's size, or 0 by 0 when there is no display to ask.
void desktopSize(int* width, int* height) {
  const platform::Rect desktop = platform::desktopRect();
  *width = desktop.right - desktop.left;
  *height = desktop.bottom - desktop.top;
}

// Fills all the dialog's settings but the brightness. A radio group with nothing checked leaves
// its field as it was, while check boxes are written as 0 or 1 each time.
void readControls(const platform::DialogControls& controls, Settings* s) {
  for (const ModeChoice& mode : kModes)
    if (controls.isChecked(mode.id)) {
      s->videoWidth = mode.width;
      s->videoHeight = mode.height;
      // Cleared here so that going back from Desktop to a fixed mode does not leave the flag set.
      s->desktopSize = 0;
    }
  if (controls.isChecked(kModeDesktop)) {
    // Asked anew on each read and not parsed from the button's label; without a display both sizes
    // become 0.
    desktopSize(&s->videoWidth, &s->videoHeight);
    s->desktopSize = 1;
  }
  if (controls.isChecked(kBpp32)) s->colorBits = 32;
  if (controls.isChecked(kBpp16)) s->colorBits = 16;
  if (controls.isChecked(kDepth16)) s->depthBits = 16;
  if (controls.isChecked(kDepth24)) s->depthBits = 24;
  for (const SizeChoice& size : kShadowSizes)
    if (controls.isChecked(size.id)) s->shadowMapSize = size.size;
  s->shadowMaps16Bit = controls.isChecked(kShadow16Bit) ? 1 : 0;
  s->renormalizeNormals = controls.isChecked(kRenormalize) ? 1 : 0;
  s->backfaceCull = controls.isChecked(kBackfaceCull) ? 1 : 0;
  // The box is worded as a refusal, so its state is inverted: checked stores 0.
  s->forceVideoMode = controls.isChecked(kDoNotForceMode) ? 0 : 1;
  s->useS3TC = controls.isChecked(kUseS3TC) ? 1 : 0;
}

}  // namespace

const platform::DialogTemplate& dialogTemplate() { return kDialog; }

void procedure(platform::DialogControls& controls, platform::DialogEvent event, int id, void* user) {
  Settings* s = static_cast<Settings*>(user);
  if (event == platform::DialogEvent::Init) {
    // One button for each radio group, plus renormalizing; the values already in the record are
    // not shown in the controls.
    for (int checked : {kMode1024, kBpp32, kDepth24, kShadow512, kRenormalize}) controls.setChecked(checked, true);
    // Must agree with the text set next, because readBrightness falls back on this value when the
    // box holds something unusable.
    s->brightness = 1.0f;
    controls.setText(kBrightness, "100");
    int width = 0, height = 0;
    desktopSize(&width, &height);
    // Two lines: the size does not fit beside the group's narrow column.
    if (width > 0 && height > 0)
      controls.setText(kModeDesktop, "Desktop\n(" + std::to_string(width) + "x" + std::to_string(height) + ")");
    // Only the brightness has been stored so far; the checked defaults reach the record with the
    // first event after Init.
    return;
  }
  // Reading comes before the id is looked at, so OK closes with the current choices stored. Cancel
  // stores them as well, and only setupAccepted tells the two apart.
  readBrightness(controls, s);
  readControls(controls, s);
  if (id == kOk) {
    s->setupAccepted = 1;
    controls.endDialog(kOk);
  } else if (id == kCancel) {
    s->setupAccepted = 0;
    controls.endDialog(kCancel);
  }
}

}  // namespace setup_dialog

// Only a negative result means failure. The ids given to endDialog, 1 and 2, are both positive, so
// a caller learns of a Cancel from setupAccepted and not from this return value.
bool runSetupDialog(Settings* settings) {
  return platform::runDialog(setup_dialog::dialogTemplate(), setup_dialog::procedure, settings) >= 0;
}

// SPDX-License-Identifier: GPL-2.0-or-later
// Modal dialogs described by a template and driven by a dialog procedure.
//
// The template lists the controls with their identifiers, texts and places
// in dialog units; the platform draws them in a small window of their own and
// keeps each control's state (checked, text). The caller's procedure is told
// of the dialog's initialisation and of every command (a button click, a
// change in an edit box) and reads or changes the controls through the
// DialogControls it is handed, so its logic can be exercised without any
// window: tests give it their own DialogControls.
#pragma once

#include <string>

namespace platform {

enum class ControlKind {
  PushButton,
  DefaultPushButton,
  GroupBox,
  RadioButton,  // automatic: a click checks it and clears its group's others
  CheckBox,     // automatic: a click toggles it
  StaticText,
  DigitsEdit,   // one-line edit box accepting digits only
};

struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
  int radioGroup;           // radio buttons sharing a group exclude each other
};

struct DialogTemplate {
  const char* name;
  const char* caption;
  int width, height;  // dialog units
  const DialogControl* controls;
  int controlCount;
};

// Control state seen by a dialog procedure.
class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual bool isChecked(int id) const = 0;
  virtual void setChecked(int id, bool checked) = 0;
  // The text of an edit box, or the label a radio button shows instead of
  // the template's when set.
  virtual std::string text(int id) const = 0;
  virtual void setText(int id, const std::string& text) = 0;
  // Closes the dialog; runDialog returns `result`.
  virtual void endDialog(int result) = 0;
};

enum class DialogEvent { Init, Command };

// `id` is the control of a Command event (0 for Init).
using DialogProcedure = void (*)(DialogControls& controls, DialogEvent event, int id, void* user);

// Runs the dialog modally in its own window and returns the value passed to
// endDialog, or -1 when the dialog could not be shown. Closing the window
// counts as the Cancel command (id 2).
int runDialog(const DialogTemplate& dialog, DialogProcedure procedure, void* user);

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// Modal dialogs drawn with Dear ImGui in a small window of their own.
// The window and its GL context live only while the dialog runs, so the
// program's main window and context are made afresh afterwards.
#include "platform/dialog.h"

#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform_local.h"

namespace platform {
namespace {

// Pixels per dialog unit; the classic 8-point dialog font is about 1.5 x 1.6
// pixels per unit, ImGui's default font is a little larger.
constexpr float kUnitX = 2.0f;
constexpr float kUnitY = 2.0f;
// Escape and closing the window both produce this id. Neither ends the loop by itself: the dialog
// goes away only when the procedure answers with endDialog.
constexpr int kCancelId = 2;
constexpr int kOkId = 1;

class ImGuiDialogControls final : public DialogControls {
 public:
  explicit ImGuiDialogControls(const DialogTemplate& dialog) : dialog_(dialog) {}

  bool isChecked(int id) const override {
    auto it = checked_.find(id);
    return it != checked_.end() && it->second;
  }
  void setChecked(int id, bool checked) override { checked_[id] = checked; }
  std::string text(int id) const override {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
  }
  void setText(int id, const std::string& text) override {
    texts_[id] = text;
    pendingReplace_[id] = true;  // reaches an edit box that is being typed in too
  }
  // Only records the result. runDialog tests ended() at the top of its loop, so the procedure that
  // calls this still runs to its end.
  void endDialog(int result) override {
    result_ = result;
    ended_ = true;
  }

  bool ended() const { return ended_; }
  int result() const { return result_; }

  // Draws every control; returns the id of the control that issued a
  // command this frame, or 0.
  int draw() {
    if (focus_ < 0) focus_ = firstFocus();
    int command = 0;
    for (int i = 0; i < dialog_.controlCount; ++i) {
      const int id = drawControl(dialog_.controls[i], i == focus_);
      if (ImGui::IsItemClicked() && takesFocus(dialog_.controls[i].kind)) focus_ = i;
      if (id != 0 && command == 0) command = id;
    }
    return command;
  }

  // The keyboard, as in a classic dialog: Tab and Shift+Tab move the focus
  // from control to control in the template's order, the arrows move it
  // within a group of radio buttons and check the one reached, Space
  // presses the focused button or box, Enter the focused push button (the
  // default one otherwise), Escape cancels. One pressed key, taken from the
  // window system's events so that keys typed faster than the dialog draws
  // all count; returns the command, or 0.
  int key(SDL_Keycode code, bool shift) {
    if (code == SDLK_ESCAPE) return kCancelId;
    const DialogControl* focused = focus_ >= 0 ? &dialog_.controls[focus_] : nullptr;
    const bool enter = code == SDLK_RETURN || code == SDLK_KP_ENTER;
    if (enter) {
      if (focused != nullptr &&
          (focused->kind == ControlKind::PushButton || focused->kind == ControlKind::DefaultPushButton))
        return focused->id;
      for (int i = 0; i < dialog_.controlCount; ++i)
        if (dialog_.controls[i].kind == ControlKind::DefaultPushButton) return dialog_.controls[i].id;
      return 0;
    }
    if (focused == nullptr) return 0;
    if (code == SDLK_TAB) {
      moveFocus(shift ? -1 : 1, false);
      return 0;
    }
    const bool arrow = code == SDLK_UP || code == SDLK_DOWN || code == SDLK_LEFT || code == SDLK_RIGHT;
    if (arrow && focused->kind == ControlKind::RadioButton) {
      moveFocus(code == SDLK_UP || code == SDLK_LEFT ? -1 : 1, true);
      checkRadio(dialog_.controls[focus_]);
      return dialog_.controls[focus_].id;
    }
    if (code != SDLK_SPACE) return 0;
    switch (focused->kind) {
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton:
        return focused->id;
      case ControlKind::RadioButton:
        checkRadio(*focused);
        return focused->id;
      case ControlKind::CheckBox:
        checked_[focused->id] = !isChecked(focused->id);
        return focused->id;
      default:
        return 0;
    }
  }

  // Rewrites the whole group, so exactly the clicked id ends up checked. setChecked does not do
  // this: a procedure that checks a radio button through it must clear the others itself.
  void checkRadio(const DialogControl& control) {
    for (int i = 0; i < dialog_.controlCount; ++i) {
      const DialogControl& other = dialog_.controls[i];
      if (other.kind == ControlKind::RadioButton && other.radioGroup == control.radioGroup)
        checked_[other.id] = other.id == control.id;
    }
  }

 private:
  static bool takesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::StaticText;
  }

  // The default push button, where a classic dialog starts.
  int firstFocus() const {
    for (int i = 0; i < dialog_.controlCount; ++i)
      if (dialog_.controls[i].kind == ControlKind::DefaultPushButton) return i;
    for (int i = 0; i < dialog_.controlCount; ++i)
      if (takesFocus(dialog_.controls[i].kind)) return i;
    return -1;
  }

  // The next control that takes the focus, `step` 1 forwards or -1 back,
  // round the end; withinGroup: the next radio button of the focused one's
  // group.
  void moveFocus(int step, bool withinGroup) {
    const int n = dialog_.controlCount;
    const DialogControl& from = dialog_.controls[focus_];
    for (int k = 1; k <= n; ++k) {
      const int i = ((focus_ + step * k) % n + n) % n;
      const DialogControl& c = dialog_.controls[i];
      const bool fits = withinGroup ? c.kind == ControlKind::RadioButton && c.radioGroup == from.radioGroup
                                    : takesFocus(c.kind);
      if (!fits) continue;
      if (from.kind == ControlKind::DigitsEdit) ImGui::ClearActiveID();  // typing leaves the box
      focus_ = i;
      return;
    }
  }

  // The focus mark: a bright frame around the control, outside its own.
  static void markFocus() {
    const ImVec2 pad(3.0f, 3.0f);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - pad.x, a.y - pad.y), ImVec2(b.x + pad.x, b.y + pad.y),
                                        IM_COL32(255, 220, 0, 255), 0.0f, 0, 2.0f);
  }

  // ImGui calls this for two events: for a typed character, where 1 discards it, and once per
  // frame while the box is active, where a pending setText is carried out.
  static int digitsOnly(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter)
      return (data->EventChar >= '0' && data->EventChar <= '9') ? 0 : 1;
    auto* self = static_cast<ImGuiDialogControls*>(data->UserData);
    auto pending = self->pendingReplace_.find(self->editing_);
    // While a box is active ImGui edits its own copy of the text and ignores the buffer passed in,
    // so new text has to be put in from here. Clearing the flag first makes it happen once;
    // otherwise each frame would undo the user's typing.
    if (pending != self->pendingReplace_.end() && pending->second) {
      pending->second = false;
      const std::string& text = self->texts_[self->editing_];
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, text.c_str());
    }
    return 0;
  }

  int drawControl(const DialogControl& c, bool focused) {
    const ImVec2 pos(c.x * kUnitX, c.y * kUnitY);
    const ImVec2 size(c.width * kUnitX, c.height * kUnitY);
    ImGui::PushID(c.id);
    int command = 0;
    switch (c.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefaultPushButton:
        ImGui::SetCursorPos(pos);
        if (ImGui::Button(c.text, size)) command = c.id;
        if (focused) markFocus();
        break;
      case ControlKind::GroupBox: {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 origin = ImGui::GetWindowPos();
        const float half = ImGui::GetTextLineHeight() * 0.5f;
        draw->AddRect(ImVec2(origin.x + pos.x, origin.y + pos.y + half),
                      ImVec2(origin.x + pos.x + size.x, origin.y + pos.y + size.y),
                      ImGui::GetColorU32(ImGuiCol_Border));
        ImGui::SetCursorPos(ImVec2(pos.x + 6, pos.y));
        ImGui::TextUnformatted(c.text);
        break;
      }
      case ControlKind::RadioButton: {
        ImGui::SetCursorPos(pos);
        // A label set through setText replaces the template's.
        const std::string label = text(c.id);
        if (ImGui::RadioButton(label.empty() ? c.text : label.c_str(), isChecked(c.id))) {
          checkRadio(c);
          command = c.id;
        }
        if (focused) markFocus();
        break;
      }
      case ControlKind::CheckBox: {
        ImGui::SetCursorPos(pos);
        bool value = isChecked(c.id);
        if (ImGui::Checkbox(c.text, &value)) {
          checked_[c.id] = value;
          command = c.id;
        }
        if (focused) markFocus();
        break;
      }
      case ControlKind::StaticText:
        ImGui::SetCursorPos(pos);
        ImGui::TextUnformatted(c.text);
        break;
      case ControlKind::DigitsEdit: {
        ImGui::SetCursorPos(pos);
        ImGui::SetNextItemWidth(size.x);
        char buffer[32];  // the box holds at most 31 characters
        SDL_strlcpy(buffer, text(c.id).c_str(), sizeof buffer);
        editing_ = c.id;
        // The dialog's own Tab order reaches the box; ImGui's would
        // only ever cycle edit boxes.
        if (focused && !ImGui::IsItemActive() && !wasEditing_) ImGui::SetKeyboardFocusHere();
        ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
        const bool changed = ImGui::InputText("##edit", buffer, sizeof buffer,
                             ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CallbackAlways,
                             &ImGuiDialogControls::digitsOnly, this);
        ImGui::PopItemFlag();
        wasEditing_ = focused && ImGui::IsItemActive();
        if (changed) {
          texts_[c.id] = buffer;
          command = c.id;
        } else if (!ImGui::IsItemActive()) {
          pendingReplace_[c.id] = false;  // an idle box shows texts_ directly
        }
        if (focused) markFocus();
        break;
      }
    }
    ImGui::PopID();
    return command;
  }

  const DialogTemplate& dialog_;
  std::map<int, bool> checked_;
  std::map<int, std::string> texts_;
  std::map<int, bool> pendingReplace_;
  int editing_ = 0;
  int focus_ = -1;           // index of the control with the keyboard focus
  bool wasEditing_ = false;  // the focused edit box took the keyboard
  bool ended_ = false;
  int result_ = -1;
};

}  // namespace

int runDialog(const DialogTemplate& dialog, DialogProcedure procedure, void* user) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || isHeadless()) return -1;
  const int width = static_cast<int>(dialog.width * kUnitX);
  const int height = static_cast<int>(dialog.height * kUnitY);
  applyGlAttributes(PixelFormatRequest{});
  SDL_Window* window = SDL_CreateWindow(dialog.caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) return -1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SDL_DestroyWindow(window);
    return -1;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // a dialog leaves no files behind
  ImGui::StyleColorsClassic();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL2_Init();

  ImGuiDialogControls controls(dialog);
  procedure(controls, DialogEvent::Init, 0, user);

  while (!controls.ended()) {
    int command = 0;
    // Keys pressed since the last frame, each handled on its own: ImGui's
    // own key state sees only where a key stands at the frame.
    std::vector<SDL_Keysym> pressed;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_KEYDOWN) pressed.push_back(event.key.keysym);
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        command = kCancelId;
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
    ImGui::Begin(dialog.name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    const int clicked = controls.draw();
    std::vector<int> commands;
    if (command != 0) commands.push_back(command);
    if (clicked != 0) commands.push_back(clicked);
    for (const SDL_Keysym& k : pressed) {
      const int fromKey = controls.key(k.sym, (k.mod & KMOD_SHIFT) != 0);
      if (fromKey != 0) commands.push_back(fromKey);
    }
    ImGui::End();
    ImGui::Render();
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
    for (int c : commands) {
      if (controls.ended()) break;
      procedure(controls, DialogEvent::Command, c, user);
    }
  }

  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  return controls.result();
}

}  // namespace platform

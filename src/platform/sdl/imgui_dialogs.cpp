#include "platform/sdl/imgui_dialogs.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <set>

#include "platform/dialogs/dialog_layout.h"

namespace platform::sdl {

namespace {

// The items of a list or drop-down list, one selectable row each, `marked`
// shown selected; picking a row that is not selected yet selects it.
void ListRows(const LiveDialog& d, const LiveControl& c, int32_t marked,
              std::vector<DialogInput>* input) {
  for (size_t i = 0; i < c.items.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    bool selected = static_cast<int32_t>(i) == c.selected;
    if (static_cast<int32_t>(i) == marked) ImGui::SetScrollHereY();
    if (ImGui::Selectable(c.items[i].c_str(), static_cast<int32_t>(i) == marked) && !selected)
      input->push_back({DialogInput::Select, d.handle, c.def.id, static_cast<int32_t>(i)});
    ImGui::PopID();
  }
}

// A dotted frame around the focused control, in screen pixels.
void FocusMark(ImVec2 a, ImVec2 b) {
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  const ImU32 ink = IM_COL32(0, 0, 0, 255);
  for (float x = a.x; x < b.x; x += 2) {
    draw->AddRectFilled(ImVec2(x, a.y), ImVec2(x + 1, a.y + 1), ink);
    draw->AddRectFilled(ImVec2(x, b.y - 1), ImVec2(x + 1, b.y), ink);
  }
  for (float y = a.y; y < b.y; y += 2) {
    draw->AddRectFilled(ImVec2(a.x, y), ImVec2(a.x + 1, y + 1), ink);
    draw->AddRectFilled(ImVec2(b.x - 1, y), ImVec2(b.x, y + 1), ink);
  }
}

// Around the item just drawn, a pixel outside it.
void FocusMarkOnLastItem() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  FocusMark(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2));
}

}  // namespace

bool ImguiDialogs::Init(SDL_Window* window, void* glContext, int scale, std::string* error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ours goes to the working folder
  io.LogFilename = nullptr;
  // The keyboard works the dialogs through the shared dialog manager, which
  // both backends use; ImGui's own navigation would fight it.
  io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  // The backend decides when the pointer shows (the game may hide it).
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  // Dialogs of a desktop: light, opaque, square.
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.FrameRounding = 0;
  style.WindowBorderSize = 1;
  style.FrameBorderSize = 1;
  // Rows of the templates are 10 units (16 px) apart: the boxes must fit.
  style.FramePadding = ImVec2(4, 1);
  style.Colors[ImGuiCol_WindowBg].w = 1.0f;
  style.Colors[ImGuiCol_PopupBg].w = 1.0f;
  LoadFont(std::max(scale, 1));
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    *error = "dialog renderer did not start";
    ImGui::DestroyContext();
    return false;
  }
  started_ = true;
  return true;
}

void ImguiDialogs::Shutdown() {
  if (!started_) return;
  for (auto& [key, tex] : icons_) glDeleteTextures(1, &tex);
  icons_.clear();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  started_ = false;
}

void ImguiDialogs::ProcessEvent(const SDL_Event& event) {
  if (started_) ImGui_ImplSDL2_ProcessEvent(&event);
}

uint32_t ImguiDialogs::IconTexture(DialogHandle dialog, size_t index, const Icon& icon) {
  auto key = std::make_pair(dialog, index);
  auto it = icons_.find(key);
  if (it != icons_.end()) return it->second;
  GLuint tex = 0;
  if (icon.width > 0 && icon.height > 0 &&
      icon.rgba.size() >= static_cast<size_t>(icon.width) * icon.height * 4) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, icon.width, icon.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, icon.rgba.data());
  }
  icons_[key] = tex;
  return tex;
}

void ImguiDialogs::DropStaleIcons(DialogManager& dialogs) {
  std::set<DialogHandle> open;
  for (const LiveDialog& d : dialogs.Dialogs()) open.insert(d.handle);
  for (auto it = icons_.begin(); it != icons_.end();) {
    if (open.count(it->first.first)) {
      ++it;
    } else {
      if (it->second) glDeleteTextures(1, &it->second);
      it = icons_.erase(it);
    }
  }
}

void ImguiDialogs::DrawControl(const LiveDialog& d, const LiveControl& c, size_t index, float top,
                               std::vector<DialogInput>* input) {
  PixelBox r = UnitsToPixels(c.def.x, c.def.y, c.def.width, c.def.height);
  ImVec2 at(r.x, top + r.y);
  ImGui::PushID(static_cast<int>(index));
  ImGui::BeginDisabled(!c.enabled);
  std::string label = c.text + "##c";
  auto click = [&] { input->push_back({DialogInput::Click, d.handle, c.def.id, -1}); };
  switch (c.def.kind) {
    case ControlKind::Static:
    case ControlKind::CenteredStatic: {
      // One-line texts keep to one line even where the face runs wider than
      // the rectangle; taller rectangles wrap their words.
      bool wrap = r.height >= 2 * ImGui::GetFontSize();
      float textWidth = ImGui::CalcTextSize(c.text.c_str(), nullptr, false, wrap ? r.width : -1).x;
      if (c.def.kind == ControlKind::CenteredStatic) at.x += (r.width - textWidth) / 2;
      ImGui::SetCursorPos(at);
      if (wrap) ImGui::PushTextWrapPos(r.x + r.width);
      ImGui::TextUnformatted(c.text.c_str());
      if (wrap) ImGui::PopTextWrapPos();
      break;
    }
    case ControlKind::GroupBox: {
      // A frame whose top line runs through the middle of its title.
      ImDrawList* draw = ImGui::GetWindowDrawList();
      ImVec2 origin = ImGui::GetWindowPos();
      float half = ImGui::GetFontSize() / 2;
      ImVec2 a(origin.x + at.x, origin.y + at.y + half);
      ImVec2 b(origin.x + at.x + r.width, origin.y + at.y + r.height);
      draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
      ImVec2 size = ImGui::CalcTextSize(c.text.c_str());
      ImVec2 t(origin.x + at.x + 6, origin.y + at.y);
      draw->AddRectFilled(ImVec2(t.x - 2, t.y), ImVec2(t.x + size.x + 2, t.y + size.y),
                          ImGui::GetColorU32(ImGuiCol_WindowBg));
      draw->AddText(t, ImGui::GetColorU32(ImGuiCol_Text), c.text.c_str());
      break;
    }
    case ControlKind::RadioButton:
      ImGui::SetCursorPos(at);
      if (ImGui::RadioButton(label.c_str(), c.checked)) click();
      break;
    case ControlKind::CheckBox: {
      ImGui::SetCursorPos(at);
      bool checked = c.checked;  // the manager toggles it when the click is applied
      if (ImGui::Checkbox(label.c_str(), &checked)) click();
      break;
    }
    case ControlKind::PushButton:
      ImGui::SetCursorPos(at);
      if (ImGui::Button(label.c_str(), ImVec2(r.width, r.height))) click();
      break;
    case ControlKind::ListBox:
      ImGui::SetCursorPos(at);
      // Rows one text line high with no gap, as a desktop list draws them:
      // the templates' lists are sized for that, a three-line list holding
      // three items.
      ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
      if (ImGui::BeginListBox("##list", ImVec2(r.width, r.height))) {
        ListRows(d, c, c.selected, input);
        ImGui::EndListBox();
      }
      ImGui::PopStyleVar();
      break;
    case ControlKind::DropDownList: {
      ImGui::SetCursorPos(at);
      ImGui::SetNextItemWidth(r.width);
      const char* shown = c.selected >= 0 && c.selected < static_cast<int32_t>(c.items.size())
                              ? c.items[c.selected].c_str()
                              : "";
      // The manager's open flag changed since the last frame: the keyboard
      // did it, and ImGui follows; otherwise ImGui's state is the mouse's.
      bool& wasOpen = dropOpen_[{d.handle, index}];
      const bool byKeys = c.open != wasOpen;
      if (byKeys && c.open) ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID("##drop")));
      bool open = ImGui::BeginCombo("##drop", shown);
      if (open) {
        if (byKeys && !c.open) ImGui::CloseCurrentPopup();
        ListRows(d, c, c.open ? c.highlight : c.selected, input);
        ImGui::EndCombo();
      }
      if (!byKeys && open != c.open)
        input->push_back({DialogInput::DropDown, d.handle, c.def.id, open ? 1 : 0});
      wasOpen = byKeys ? c.open : open;
      break;
    }
    case ControlKind::Icon: {
      uint32_t tex = IconTexture(d.handle, index, c.def.icon);
      if (tex) {
        ImGui::SetCursorPos(at);
        float side = std::min(r.width, r.height);
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), ImVec2(side, side));
      }
      break;
    }
  }
  ImGui::EndDisabled();
  if (d.focusShown && d.focus == static_cast<int32_t>(index) && c.def.kind != ControlKind::Icon)
    FocusMarkOnLastItem();
  ImGui::PopID();
}

void ImguiDialogs::DrawDialog(const LiveDialog& d, bool takesInput, std::vector<DialogInput>* input) {
  ImGuiIO& io = ImGui::GetIO();
  float caption = ImGui::GetFrameHeight();
  PixelBox box = PlaceDialog(d.tmpl, caption, io.DisplaySize.x, io.DisplaySize.y);
  ImGui::SetNextWindowPos(ImVec2(box.x, box.y));
  ImGui::SetNextWindowSize(ImVec2(box.width, box.height));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  if (!takesInput) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  std::string title = d.tmpl.caption + "##dialog" + std::to_string(d.handle);
  // Focus moves to a dialog when it comes on top; doing it every frame would
  // close its drop-down lists.
  if (takesInput && focused_ != d.handle) {
    ImGui::SetNextWindowFocus();
    focused_ = d.handle;
  }
  ImGui::Begin(title.c_str(), nullptr, flags);
  ImGui::BeginDisabled(!takesInput || !d.enabled);
  for (size_t i = 0; i < d.controls.size(); ++i) DrawControl(d, d.controls[i], i, caption, input);
  ImGui::EndDisabled();
  ImGui::End();
  ImGui::PopStyleVar();
}

void ImguiDialogs::DrawMessageBox(MessageBoxState& box) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  if (!box.shown) ImGui::SetNextWindowFocus();
  box.shown = true;
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_AlwaysAutoResize;
  // An empty caption still needs an identity for the window.
  std::string title = box.caption + "##messagebox";
  ImGui::Begin(title.c_str(), nullptr, flags);
  if (box.type & kBoxIconQuestion) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 p = ImGui::GetCursorScreenPos();
    float r = ImGui::GetFontSize();
    ImVec2 centre(p.x + r, p.y + r);
    draw->AddCircleFilled(centre, r, IM_COL32(40, 80, 200, 255));
    ImVec2 q = ImGui::CalcTextSize("?");
    draw->AddText(ImVec2(centre.x - q.x / 2, centre.y - q.y / 2), IM_COL32_WHITE, "?");
    ImGui::Dummy(ImVec2(2 * r, 2 * r));
    ImGui::SameLine();
  }
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
  ImGui::TextUnformatted(box.text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  const ImVec2 button(80, 0);
  // Keys reach the box through box.keys (the backend feeds them in).
  const auto& answers = box.keys.Buttons();
  for (size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const int32_t a = answers[i];
    const char* label = a == kAnswerYes ? "Yes" : a == kAnswerNo ? "No" : "OK";
    if (ImGui::Button(label, button)) box.answer = a;
    if (box.keys.FocusShown() && box.keys.Focus() == static_cast<int32_t>(i)) FocusMarkOnLastItem();
  }
  ImGui::End();
}

// A proportional sans face close to the metrics the templates were laid out
// for; ImGui's own fixed-width font is too wide for some of the texts.
void ImguiDialogs::LoadFont(int scale) {
  // The face is rasterised at the real size and laid out at the virtual
  // one, so that text stays sharp at any scale.
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  bool loaded = false;
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
    if (std::FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      if (io.Fonts->AddFontFromFileTTF(path, 13.0f * static_cast<float>(scale))) {
        loaded = true;
        break;
      }
    }
  }
  if (!loaded) {
    ImFontConfig config;
    config.SizePixels = 13.0f * static_cast<float>(scale);
    io.Fonts->AddFontDefault(&config);
  }
  io.FontGlobalScale = 1.0f / static_cast<float>(scale);
  fontScale_ = scale;
}

void ImguiDialogs::Draw(DialogManager& dialogs, MessageBoxState* box,
                        std::vector<DialogInput>* input, int scale) {
  if (!started_) return;
  scale = std::max(scale, 1);
  if (scale != fontScale_) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    LoadFont(scale);
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  DropStaleIcons(dialogs);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Dialogs are laid out on the game's virtual desktop and drawn N times
  // as large, as the frame is.
  ImGuiIO& io = ImGui::GetIO();
  const float n = static_cast<float>(scale);
  io.DisplaySize = ImVec2(io.DisplaySize.x / n, io.DisplaySize.y / n);
  io.DisplayFramebufferScale =
      ImVec2(io.DisplayFramebufferScale.x * n, io.DisplayFramebufferScale.y * n);
  if (io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x / n, io.MousePos.y / n);
  ImGui::NewFrame();
  const std::vector<LiveDialog>& all = dialogs.Dialogs();
  for (size_t i = 0; i < all.size(); ++i) {
    bool top = i + 1 == all.size() && !box;
    DrawDialog(all[i], top, input);
  }
  if (box) {
    DrawMessageBox(*box);
    focused_ = 0;  // the dialog beneath gets the focus back afterwards
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace platform::sdl

#include "host/gui/gui.h"

#include <algorithm>
#include <utility>

#include "host/log/host_log.h"

namespace orv::host {
namespace {

struct GuiState {
  bool in_pass = false;
  // The window whose function runs, and its top-left corner on the screen.
  int window_id = -1;
  bool in_window = false;
  Vector2 origin;
  GuiPass pass;
  // Presses injected for the next pass, and those the running pass still offers.
  std::vector<std::string> injected;
  std::vector<std::string> offered;
};

GuiState& G() {
  static GuiState* state = new GuiState();
  return *state;
}

// False (with the error logged) outside the GUI pass.
bool Drawing(const char* call) {
  if (G().in_pass) return true;
  HostLog::LogError(std::string("Gui.") + call + " can only be called during the GUI pass");
  return false;
}

GuiElement& Record(GuiElementKind kind, const Rect& rect, std::string_view text,
                   const GuiStyle& style) {
  GuiState& g = G();
  GuiElement& e = g.pass.elements.emplace_back();
  e.kind = kind;
  e.windowId = g.in_window ? g.window_id : -1;
  e.rect = rect;
  e.screenRect = Rect(rect.x + g.origin.x, rect.y + g.origin.y, rect.width, rect.height);
  e.text = text;
  e.style = style;
  return e;
}

// Restores the top level when a window's function ends, also by an exception (which the frame
// loop logs against the component that drew).
class WindowScope {
 public:
  WindowScope(int id, const Rect& rect) {
    GuiState& g = G();
    g.in_window = true;
    g.window_id = id;
    g.origin = rect.position();
  }
  ~WindowScope() {
    GuiState& g = G();
    g.in_window = false;
    g.window_id = -1;
    g.origin = Vector2();
  }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;
};

}  // namespace

const GuiElement* GuiPass::Find(GuiElementKind kind, std::string_view text) const {
  for (const GuiElement& e : elements) {
    if (e.kind == kind && e.text == text) return &e;
  }
  return nullptr;
}

Rect Gui::Window(int id, const Rect& rect, const WindowFunction& contents, std::string_view title,
                 const GuiStyle& style) {
  if (!Drawing("Window")) return rect;
  GuiState& g = G();
  if (g.in_window) {
    HostLog::LogError("Gui.Window " + std::to_string(id) + " refused inside window " +
                      std::to_string(g.window_id));
    return rect;
  }
  Record(GuiElementKind::Window, rect, title, style).windowId = id;
  if (contents) {
    WindowScope scope(id, rect);
    contents(id);
  }
  return rect;
}

void Gui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (Drawing("Label")) Record(GuiElementKind::Label, rect, text, style);
}

bool Gui::Button(const Rect& rect, std::string_view caption, const GuiStyle& style) {
  if (!Drawing("Button")) return false;
  GuiElement& e = Record(GuiElementKind::Button, rect, caption, style);
  auto& offered = G().offered;
  auto it = std::find(offered.begin(), offered.end(), caption);
  if (it == offered.end()) return false;
  offered.erase(it);
  e.pressed = true;
  return true;
}

bool Gui::inPass() { return G().in_pass; }

const GuiPass& Gui::lastPass() { return G().pass; }

void Gui::InjectPress(std::string caption) { G().injected.push_back(std::move(caption)); }

void Gui::Reset() {
  GuiState& g = G();
  g.in_pass = false;
  g.in_window = false;
  g.window_id = -1;
  g.origin = Vector2();
  g.pass = GuiPass();
  g.injected.clear();
  g.offered.clear();
}

void Gui::BeginPass(int frame) {
  GuiState& g = G();
  g.in_pass = true;
  g.pass.frame = frame;
  g.pass.elements.clear();
  g.offered.swap(g.injected);
  g.injected.clear();
}

void Gui::EndPass() {
  GuiState& g = G();
  g.in_pass = false;
  g.offered.clear();
}

}  // namespace orv::host

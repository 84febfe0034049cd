#include "host/desktop/desktop.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// EM_ASM's JavaScript names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

#include "content/scenes.h"
#include "game/hud/ui_controller.h"
#include "game/shell/tutorial_pointer.h"
#include "host/desktop/audio.h"
#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/gl_context.h"
#include "host/desktop/layout.h"
#include "host/desktop/present.h"
#include "host/desktop/render.h"
#include "host/desktop/resident.h"
#include "host/image/icon.h"
#include "host/image/png.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/numbers.h"
#include "platform/engine/random.h"
#include "platform/engine/system_links.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"
#include "platform/services/haptics.h"
#include "platform/services/local.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

// The longest benchmark CONFECTORY_BENCH_FRAMES may ask for: a day at 60 frames a second.
constexpr int64_t kMaxBenchFrames = 60LL * 60 * 60 * 24;

void NoWindow(const std::string& why) {
    std::cerr << "confectory: cannot open the game window: " << why << "\n"
              << "No display? The game can also run headless:\n"
              << "  confectory script FILE     run a scenario script\n"
              << "  confectory simulate        play with a bot\n";
}

// Why no display could be used: none was named, or the one named (an X
// server, a Wayland compositor) refused the connection or is not there.
std::string NoDisplayReason(const char* x11, const char* wayland) {
    std::string named;
    if (x11 && *x11) named = std::string("DISPLAY=") + x11;
    if (wayland && *wayland)
        named += (named.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
    if (named.empty()) return "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return "cannot connect to the display (" + named +
           "): is its server running, and may this user connect to it?";
}

// One haptic pattern on the device's vibration motor, where there is one: a
// browser's navigator.vibrate (phones); nothing on a desktop.
void Vibrate([[maybe_unused]] services::HapticKind kind) {
#ifdef __EMSCRIPTEN__
    int ms = 10;
    switch (kind) {
        case services::HapticKind::Selection:
            ms = 8;
            break;
        case services::HapticKind::Success:
            ms = 30;
            break;
        case services::HapticKind::SoftImpact:
            ms = 12;
            break;
        case services::HapticKind::MediumImpact:
            ms = 20;
            break;
    }
    // clang-format off
    EM_ASM({ if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate($0); }, ms);
    // clang-format on
#endif
}

// A pointer on the screen: the mouse's left button or one finger.
struct Pointer {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    bool began = false;
    bool ended = false;
};

// --- the window's place, remembered between runs -------------------------------------

fs::path WindowFile(const Options& o) {
    return o.configDir / "window.json";
}

// Whether most of a window would be on one of the displays.
bool OnSomeDisplay(const WindowPlace& p) {
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
        const int w = std::min(p.x + p.w, b.x + b.w) - std::max(p.x, b.x);
        const int h = std::min(p.y + p.h, b.y + b.h) - std::max(p.y, b.y);
        if (w > 0 && h > 0 && static_cast<int64_t>(w) * h * 2 >= static_cast<int64_t>(p.w) * p.h)
            return true;
    }
    return false;
}

// The remembered place, when there is one that is sound and on a display.
std::optional<WindowPlace> RememberedPlace(const Options& o) {
    if (o.configDir.empty()) return std::nullopt;
    const fs::path file = WindowFile(o);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    // One that cannot be read is as unsound as one that says something else.
    const auto text = engine::ReadAllText(file);
    const nlohmann::json j = nlohmann::json::parse(text ? *text : std::string(), nullptr, false);
    WindowPlace p;
    const bool sound =
        j.is_object() && j.size() == 4 &&
        std::all_of(j.begin(), j.end(),
                    [](const auto& v) {
                        return v.is_number_integer() && v.template get<int64_t>() > -100000 &&
                               v.template get<int64_t>() < 100000;
                    }) &&
        j.contains("x") && j.contains("y") && j.contains("width") && j.contains("height");
    if (sound)
        p = {j["x"].get<int>(), j["y"].get<int>(), j["width"].get<int>(), j["height"].get<int>()};
    if (!sound || p.w < 120 || p.h < 120) {
        engine::Log::Error(file.string() +
                           ": not a window place ({\"x\", \"y\", \"width\", \"height\"} "
                           "in whole pixels); the window opens at its first size");
        return std::nullopt;
    }
    if (!OnSomeDisplay(p)) return std::nullopt;  // that display has gone
    return p;
}

WindowPlace FirstWindowPlace(const Options& o) {
    if (o.width > 0 && o.height > 0)
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height};
    if (auto p = RememberedPlace(o)) return *p;
    SDL_Rect b{0, 0, 720, 1280};
    if (SDL_GetDisplayUsableBounds(0, &b) != 0) b = {0, 0, 720, 1280};
    return FitFirstWindow(b.x, b.y, b.w, b.h);
}

// Written on closing, for a window whose place was the game's to choose.
void RememberWindowPlace(const Options& o, SDL_Window* window) {
    if (o.configDir.empty() || (o.width > 0 && o.height > 0) || !window) return;
    const Uint32 flags = SDL_GetWindowFlags(window);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    WindowPlace p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.w, &p.h);
    std::error_code ec;
    fs::create_directories(o.configDir, ec);
    const fs::path file = WindowFile(o);
    const engine::Status s = engine::WriteAllTextAtomic(
        file,
        nlohmann::json{{"x", p.x}, {"y", p.y}, {"width", p.w}, {"height", p.h}}.dump() + '\n');
    if (!s) engine::Log::Error("cannot remember the window's place: " + s.error());
}

// Anonymous memory the driver took while the window's context was made.
int64_t g_driverSetupKb = 0;
}  // namespace

enum class FrameEnd { Drawn, Idle, Quit };

class Host {
  public:
    Host(const Options& o, SDL_Window* w) : options_(o), window_(w) {}

    int Loop();
    FrameEnd Frame(double delta);
    void ChooseRedraw();
    void CheckRedraw(int w, int h);
    long redrawChecks_ = 0, redrawMisses_ = 0;
    void HandleFocus(bool focused) { engine.SetFocus(focused); }
    nlohmann::json UiDump(int windowW, int windowH);
    uint64_t Seed() const { return options_.seed; }
    const fs::path& DataDirectory() const { return options_.dataDir; }
    const fs::path& StateDirectory() const {
        return options_.stateDir.empty() ? options_.dataDir : options_.stateDir;
    }

  private:
    void HandleEvent(const SDL_Event& e);
    glm::vec2 ToReference(float windowX, float windowY) const;
    engine::Button* ButtonAt(glm::vec2 ref);
    void PointerDown(int fingerId, glm::vec2 ref);
    void PointerMove(int fingerId, glm::vec2 ref);
    void PointerUp(int fingerId, glm::vec2 ref);
    void FillInput();
    void AfterStep();
    bool Screenshot(const fs::path& path);
    void DumpButtons(const fs::path& path, int windowW, int windowH);
    bool dumpFailed_ = false;  // the dump's error is logged once until it writes again
    nlohmann::json DumpControls(int windowW, int windowH);
    std::vector<OverlayPanel> AdvertPanels();
    bool AdvertOnScreen() const { return services && services->Sandbox().OnScreen().has_value(); }

  public:
    void SetScreen();
    engine::Engine engine;
    Renderer renderer;
    Presenter presenter;
    Audio audio;
    // Installed after the engine exists, removed before it goes.
    std::unique_ptr<services::DesktopServices> services;

  private:
    const Options& options_;
    SDL_Window* window_;
    bool minimised_ = false;
    bool running_ = true;
    uint64_t drawTicks_ = 0;  // the last frame's renderer calls, performance-counter ticks
    // Set by Loop: Frame only prepares its picture, and Loop presents the
    // frame before while the new one is being drawn, then finishes it.
    bool pipelined_ = false;
    std::vector<Pointer> pointers_;
    std::map<SDL_FingerID, int> fingerIds_;
    engine::Handle<engine::Component> pressedButton_;
    glm::vec2 mouseRef_{0.0f};
    float wheel_ = 0.0f;
    glm::vec2 dragAxes_{0.0f};
    Rect closeRect_;  // the test advert's close control, reference pixels
    std::string closeLabel_;
    glm::vec3 closeFill_{1.0f}, closeInk_{0.0f};  // the close control's colours
};

glm::vec2 Host::ToReference(float windowX, float windowY) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const UiFit fit = FitUi(w, h, Renderer::kDesigned);
    return WindowToReference({windowX, windowY}, h, fit.canvasArea, fit.canvas);
}

// The button under the finger, by the shared layout's one rule, when it is
// interactable.
engine::Button* Host::ButtonAt(glm::vec2 ref) {
    engine::Button* b = engine::ButtonUnder(engine::TapTargets(engine), ref);
    return b && b->interactable ? b : nullptr;
}

void Host::PointerDown(int fingerId, glm::vec2 ref) {
    // A full-screen advert covers the game: only its close control answers.
    if (AdvertOnScreen()) {
        if (fingerId == 0 && closeRect_.Contains(ref)) services->CloseAdvert();
        return;
    }
    for (auto& p : pointers_)
        if (p.fingerId == fingerId && !p.ended) return;
    pointers_.push_back({fingerId, ref, {0, 0}, true, false});
    if (fingerId == 0) pressedButton_ = ButtonAt(ref);
}

void Host::PointerMove(int fingerId, glm::vec2 ref) {
    for (auto& p : pointers_)
        if (p.fingerId == fingerId && !p.ended) {
            p.delta += ref - p.position;
            p.position = ref;
        }
}

void Host::PointerUp(int fingerId, glm::vec2 ref) {
    for (auto& p : pointers_)
        if (p.fingerId == fingerId && !p.ended) {
            p.position = ref;
            p.ended = true;
        }
    if (AdvertOnScreen()) {
        pressedButton_.reset();
        return;
    }
    if (fingerId == 0) {
        engine::Button* b = ButtonAt(ref);
        if (b && pressedButton_.get() == b) b->Click();
        pressedButton_.reset();
    }
}

void Host::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine.SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    engine.SetPaused(true);
                    audio.PauseAll(true);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    // What the window showed may be gone: draw it whole.
                    renderer.Invalidate();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    renderer.Invalidate();
                    if (minimised_) {
                        minimised_ = false;
                        engine.SetPaused(false);
                        audio.PauseAll(false);
                    }
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    running_ = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button > 3) break;
            mouseRef_ = ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            engine.input.mouseDown[e.button.button - 1] = true;
            engine.input.mousePressed[e.button.button - 1] = true;
            if (e.button.button == SDL_BUTTON_LEFT) PointerDown(0, mouseRef_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button > 3) break;
            mouseRef_ = ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            engine.input.mouseDown[e.button.button - 1] = false;
            engine.input.mouseReleased[e.button.button - 1] = true;
            if (e.button.button == SDL_BUTTON_LEFT) PointerUp(0, mouseRef_);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 ref =
                ToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            if (e.motion.state & SDL_BUTTON_LMASK) {
                dragAxes_ += ref - mouseRef_;
                PointerMove(0, ref);
            }
            mouseRef_ = ref;
            break;
        }
        case SDL_MOUSEWHEEL:
            wheel_ += e.wheel.preciseY;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            glm::vec2 ref = ToReference(e.tfinger.x * static_cast<float>(w),
                                        e.tfinger.y * static_cast<float>(h));
            if (e.type == SDL_FINGERDOWN) {
                // Finger ids count up from the first free one, as a phone numbers them.
                int id = 0;
                bool taken = true;
                while (taken) {
                    taken = false;
                    for (auto& p : pointers_)
                        if (p.fingerId == id) taken = true;
                    if (taken) ++id;
                }
                fingerIds_[e.tfinger.fingerId] = id;
                PointerDown(id, ref);
            } else if (auto it = fingerIds_.find(e.tfinger.fingerId); it != fingerIds_.end()) {
                if (e.type == SDL_FINGERMOTION) {
                    if (it->second == 0) dragAxes_ += ref - mouseRef_;
                    PointerMove(it->second, ref);
                } else {
                    PointerUp(it->second, ref);
                    fingerIds_.erase(it);
                }
            }
            if (e.type != SDL_FINGERUP || fingerIds_.empty()) mouseRef_ = ref;
            break;
        }
        default:
            break;
    }
}

// The overlay's screen takes the window's shape; the 3D view is its strip.
void Host::SetScreen() {
    engine::Input& in = engine.input;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const UiFit fit = FitUi(w, h, Renderer::kDesigned);
    in.screenWidth = static_cast<int>(fit.canvas.x);
    in.screenHeight = static_cast<int>(fit.canvas.y);
    in.view = {fit.view.x, fit.view.y, fit.view.w, fit.view.h};
}

void Host::FillInput() {
    engine::Input& in = engine.input;
    SetScreen();
    in.mousePosition = mouseRef_;
    in.touches.clear();
    for (auto& p : pointers_) {
        engine::Touch t;
        t.fingerId = p.fingerId;
        t.position = p.position;
        t.deltaPosition = p.delta;
        t.phase = p.began                     ? engine::TouchPhase::Began
                  : p.ended                   ? engine::TouchPhase::Ended
                  : (p.delta != glm::vec2(0)) ? engine::TouchPhase::Moved
                                              : engine::TouchPhase::Stationary;
        in.touches.push_back(t);
    }
    // Editor-style axes: a tenth of the pixels moved, a tenth per wheel notch.
    if (dragAxes_.x != 0.0f) in.axes["Mouse X"] = dragAxes_.x * 0.1f;
    if (dragAxes_.y != 0.0f) in.axes["Mouse Y"] = dragAxes_.y * 0.1f;
    if (wheel_ != 0.0f) in.axes["Mouse ScrollWheel"] = wheel_ * 0.1f;
}

void Host::AfterStep() {
    engine.input.EndFrame();
    dragAxes_ = {0, 0};
    wheel_ = 0;
    std::vector<Pointer> kept;
    for (auto& p : pointers_) {
        if (p.began) {
            // Pressed and released within one frame: report the end next frame.
            p.began = false;
            p.delta = {0, 0};
            kept.push_back(p);
        } else if (!p.ended) {
            p.delta = {0, 0};
            kept.push_back(p);
        }
    }
    pointers_ = std::move(kept);
}

// A software renderer pays for every pixel of every frame: with it the
// window keeps its picture, and only what changed is redrawn and shown
// (CONFECTORY_WHOLE_FRAMES=1 draws every frame whole, to compare).
void Host::ChooseRedraw() {
    const char* whole = std::getenv("CONFECTORY_WHOLE_FRAMES");
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer_name = name ? name : "";
    const bool software = renderer_name.find("llvmpipe") != std::string::npos ||
                          renderer_name.find("softpipe") != std::string::npos;
    if (!software || (whole && *whole && std::string(whole) != "0")) return;
    presenter.Open(window_);
    renderer.SetPartialRedraw(presenter.CanShowParts());
}

namespace {

// Where two RGBA pictures of w x h differ (colour only): the count and the
// bounding box, in window pixels from the top left, as the UI dump gives them.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
    long differing = 0;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto i = static_cast<std::ptrdiff_t>(
                (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4);
            if (std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i)) continue;
            ++differing;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (differing == 0) return "";
    return std::to_string(differing) + " pixels differ, within x " + std::to_string(x0) + " to " +
           std::to_string(x1) + ", y " + std::to_string(h - 1 - y1) + " to " +
           std::to_string(h - 1 - y0);
}

std::vector<uint8_t> ReadPicture(GLenum buffer, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    return pixels;
}

}  // namespace

// Checks the picture that redrawing only what changed left in the back
// buffer against the same frame drawn whole (CONFECTORY_CHECK_REDRAW=N, every
// Nth frame): a difference is a change the damage missed.
void Host::CheckRedraw(int w, int h) {
    const std::vector<uint8_t> partial = ReadPicture(GL_BACK, w, h);
    renderer.Invalidate();
    renderer.Draw(engine, w, h, AdvertPanels());
    const std::string diff = Difference(partial, ReadPicture(GL_BACK, w, h), w, h);
    ++redrawChecks_;
    if (diff.empty()) return;
    ++redrawMisses_;
    engine::Log::Error("redraw check: against the frame drawn whole, " + diff);
}

bool Host::Screenshot(const fs::path& path) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows start at the bottom; PNG rows at the top.
    const size_t stride = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + stride * static_cast<size_t>(h - 1 - y), stride,
                    flipped.data() + stride * static_cast<size_t>(y));
    std::string err = png::Write(path, flipped.data(), w, h, 3);
    if (!err.empty()) {
        std::cerr << "confectory: --screenshot: " << err << '\n';
        return false;
    }
    engine::Log::Info("screenshot written to " + path.string());
    return true;
}

// The controls on the screen with their rectangles and texts, and the
// tutorial's fingertip, in window pixels from the top left.
nlohmann::json Host::DumpControls(int windowW, int windowH) {
    const UiFit fit = FitUi(windowW, windowH, Renderer::kDesigned);
    const Rect& area = fit.canvasArea;
    const glm::vec2 ref = fit.canvas;
    auto toWindow = [&](const engine::UiRect& r) {
        const glm::vec2 p = ReferenceToWindow({r.x, r.y + r.h}, windowH, area, ref);
        const glm::vec2 size = ReferenceSizeToWindow({r.w, r.h}, area, ref);
        return nlohmann::json::array(
            {std::lround(p.x), std::lround(p.y), std::lround(size.x), std::lround(size.y)});
    };
    auto measure = [this](const std::string& line, float size, bool bold) {
        return renderer.MeasureText(line, size, bold);
    };
    // Colours as [r, g, b], 0 to 255.
    auto rgb = [](glm::vec3 c) {
        auto v = [](float x) { return std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f); };
        return nlohmann::json::array({v(c.r), v(c.g), v(c.b)});
    };
    nlohmann::json list = nlohmann::json::array();
    if (AdvertOnScreen()) {
        // The advert has the whole screen: its close control is the only one.
        const auto& ad = *services->Sandbox().OnScreen();
        engine::UiRect close{closeRect_.x, closeRect_.y, closeRect_.w, closeRect_.h};
        std::string label = closeLabel_;
        engine::UiRect box =
            engine::TextBox(label, 36.0f, true, engine::TextAlign::Center, close, measure);
        list.push_back({{"name", "AdvertClose"},
                        {"rect", toWindow(close)},
                        {"text", label},
                        {"textRect", toWindow(box)},
                        {"interactable", ad.closeAvailable},
                        {"textColor", rgb(closeInk_)},
                        {"fill", rgb(closeFill_)}});
    } else {
        for (const engine::Control& c : engine::VisibleControls(engine, measure))
            list.push_back({{"name", c.name},
                            {"rect", toWindow(c.rect)},
                            {"text", c.text},
                            {"textRect", c.textRect ? toWindow(*c.textRect) : nlohmann::json()},
                            {"interactable", c.interactable},
                            {"textColor", c.textColor ? rgb(*c.textColor) : nlohmann::json()},
                            {"fill", c.fill ? rgb(*c.fill) : nlohmann::json()}});
    }
    return list;
}

static nlohmann::json HandState(engine::Engine& engine, const Rect& area, glm::vec2 ref,
                                int windowH) {
    for (engine::Component* c : engine.AllComponents())
        if (auto* pointer = dynamic_cast<TutorialPointer*>(c); pointer && pointer->IsAlive())
            if (auto tip = pointer->Tip()) {
                const glm::vec2 p = ReferenceToWindow(*tip, windowH, area, ref);
                return {{"visible", true},
                        {"tip", nlohmann::json::array({std::lround(p.x), std::lround(p.y)})}};
            }
    return {{"visible", false}, {"tip", nullptr}};
}

// The takings floating up from the box, each a rectangle in window pixels.
static nlohmann::json TakingsState(engine::Engine& engine, const UiFit& fit, int windowH) {
    nlohmann::json list = nlohmann::json::array();
    for (engine::Component* c : engine.AllComponents()) {
        auto* ui = dynamic_cast<UI_Controller*>(c);
        if (!ui || !ui->IsAlive() || !ui->animatedCashLayer) continue;
        for (auto& child : ui->animatedCashLayer->Children()) {
            auto* text = child->GetComponent<engine::Text>();
            if (!child->ActiveInHierarchy() || !text || text->color.a <= 0.0f) continue;
            if (auto placed = engine::PlaceWidget(*child)) {
                const engine::UiRect& r = placed->rect;
                const Rect& a = fit.canvasArea;
                const float k = a.w / fit.canvas.x;
                list.push_back(nlohmann::json::array(
                    {std::lround(a.x + r.x * k),
                     std::lround(static_cast<float>(windowH) - (a.y + (r.y + r.h) * k)),
                     std::lround(r.w * k), std::lround(r.h * k)}));
            }
        }
    }
    return list;
}

// Where the buttons and controls are on the window, for scripted clicks
// (xdotool, or a browser's taps) in tests: window pixels from the top left.
nlohmann::json Host::UiDump(int windowW, int windowH) {
    nlohmann::json list = nlohmann::json::array();
    const UiFit fit = FitUi(windowW, windowH, Renderer::kDesigned);
    const Rect& area = fit.canvasArea;
    const glm::vec2 ref = fit.canvas;
    // Each showing button where a tap reaches it, as taps find it; over a
    // full-screen advert only its close control answers.
    std::vector<engine::TapPoint> tappable;
    if (AdvertOnScreen())
        tappable.push_back(
            {nullptr,
             "AdvertClose",
             {closeRect_.x + closeRect_.w * 0.5f, closeRect_.y + closeRect_.h * 0.5f},
             services->Sandbox().OnScreen()->closeAvailable});
    else
        tappable = engine::TappableButtons(engine);
    for (const engine::TapPoint& t : tappable) {
        const glm::vec2 p = ReferenceToWindow(t.point, windowH, area, ref);
        list.push_back({{"name", t.name},
                        {"x", static_cast<int>(p.x)},
                        {"y", static_cast<int>(p.y)},
                        {"interactable", t.interactable}});
    }
    nlohmann::json doc = {
        {"frame", engine.FrameCount()},
        {"scene", engine.ActiveScene() ? engine.ActiveScene()->Name() : ""},
        {"buttons", list},
        {"controls", DumpControls(windowW, windowH)},
        {"hand", HandState(engine, area, ref, windowH)},
        // The 3D view and the takings over it, window pixels from the top left.
        {"view", nlohmann::json::array(
                     {std::lround(fit.viewArea.x),
                      std::lround(static_cast<float>(windowH) - fit.viewArea.y - fit.viewArea.h),
                      std::lround(fit.viewArea.w), std::lround(fit.viewArea.h)})},
        {"takings", TakingsState(engine, fit, windowH)},
        {"advert", nullptr}};
    if (AdvertOnScreen()) {
        const auto& ad = *services->Sandbox().OnScreen();
        const glm::vec2 p = ReferenceToWindow(
            {closeRect_.x + closeRect_.w * 0.5f, closeRect_.y + closeRect_.h * 0.5f}, windowH, area,
            ref);
        doc["advert"] = {{"format", std::string(services::ToString(ad.format))},
                         {"secondsLeft", ad.secondsLeft},
                         {"closeAvailable", ad.closeAvailable},
                         {"rewardEarned", ad.rewardEarned},
                         {"closeX", static_cast<int>(p.x)},
                         {"closeY", static_cast<int>(p.y)}};
    }
    return doc;
}

// The dump as CONFECTORY_UI_DUMP's file, rewritten whole each time.
void Host::DumpButtons(const fs::path& path, int windowW, int windowH) {
    const nlohmann::json doc = UiDump(windowW, windowH);
    // Atomic and beside the target, and only ever a regular file: a folder or
    // a device there is one error line and is left alone.
    const engine::Status s = engine::WriteAllTextAtomic(
        path, doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
    if (!s && !dumpFailed_) engine::Log::Error("CONFECTORY_UI_DUMP: " + s.error());
    dumpFailed_ = !s;
}

// The sandbox network's adverts, clearly marked as tests: banner and MREC
// strips, and the full-screen advert with its countdown and close control.
std::vector<OverlayPanel> Host::AdvertPanels() {
    std::vector<OverlayPanel> panels;
    if (!services) return panels;
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    const glm::vec2 ref = FitUi(windowW, windowH, Renderer::kDesigned).canvas;
    services::LocalAdNetwork& net = services->Sandbox();
    const glm::vec4 stripe{0.98f, 0.86f, 0.2f, 0.97f}, ink{0.15f, 0.12f, 0.1f, 1.0f};
    if (net.Banner().showing) {
        // Lower on a screen shorter than the designed one, as a phone's
        // banner keeps its height in points.
        float h = std::clamp(100.0f * ref.y / 1280.0f, 56.0f, 100.0f), y = 0.0f;
        using P = services::AdViewPosition;
        P pos = net.Banner().position;
        if (pos == P::TopLeft || pos == P::TopCenter || pos == P::TopRight) y = ref.y - h;
        if (pos == P::Centered || pos == P::CenterLeft || pos == P::CenterRight)
            y = (ref.y - h) * 0.5f;
        panels.push_back(
            {{20, y + 4, ref.x - 40, h - 8}, stripe, 10, "TEST ADVERT  -  banner", 30, ink, true});
    }
    if (net.MRec().showing) {
        float w = 600, h = 500;
        float y = ref.y - h - 150;  // below the top bar, as the MREC sits top centre
        panels.push_back({{(ref.x - w) * 0.5f, y, w, h},
                          stripe,
                          16,
                          "TEST ADVERT\nMREC 300 x 250",
                          40,
                          ink,
                          true});
    }
    closeRect_ = {};
    const auto& ad = net.OnScreen();
    if (!ad) return panels;
    panels.push_back({{0, 0, ref.x, ref.y}, {0.08f, 0.07f, 0.12f, 0.97f}, 0, "", 0, ink, false});
    // The card, 600 wide and centred; on a screen shorter than the designed
    // one it stands lower, under the close control.
    const float x0 = (ref.x - 600.0f) * 0.5f;
    const float dy = ref.y >= 1280.0f ? 0.0f : (ref.y - 1280.0f) * 0.5f - 60.0f;
    panels.push_back({{x0, 380 + dy, 600, 560}, stripe, 28, "", 0, ink, false});
    const char* kind = ad->format == services::AdFormat::Rewarded  ? "Rewarded video"
                       : ad->format == services::AdFormat::AppOpen ? "App-open advert"
                                                                   : "Interstitial";
    panels.push_back({{x0, 760 + dy, 600, 140}, {0, 0, 0, 0}, 0, "TEST ADVERT", 72, ink, true});
    panels.push_back({{x0, 690 + dy, 600, 60},
                      {0, 0, 0, 0},
                      0,
                      std::string(kind) + "  -  sandbox network",
                      30,
                      ink,
                      false});
    const int left = static_cast<int>(std::ceil(ad->secondsLeft));
    std::string status;
    if (ad->secondsLeft > 0.0)
        status = (ad->format == services::AdFormat::Rewarded ? "Reward in " : "Close in ") +
                 std::to_string(left) + " s";
    else
        status = ad->rewardEarned ? "Reward earned" : "Done";
    panels.push_back({{x0, 520 + dy, 600, 120}, {0, 0, 0, 0}, 0, status, 56, ink, true});
    // The close control, dimmed until it works.
    closeRect_ = {ref.x - 200, ref.y - 150, 160, 100};
    const bool canClose = ad->closeAvailable;
    std::string label =
        canClose ? (ad->format == services::AdFormat::Rewarded && !ad->rewardEarned ? "Skip X"
                                                                                    : "Close X")
                 : std::to_string(left);
    closeLabel_ = label;
    closeFill_ = canClose ? glm::vec3{0.95f, 0.95f, 0.95f} : glm::vec3{0.30f, 0.30f, 0.35f};
    closeInk_ = canClose ? glm::vec3(ink) : glm::vec3{0.92f, 0.92f, 0.95f};
    panels.push_back(
        {closeRect_, glm::vec4(closeFill_, 1.0f), 50, label, 36, glm::vec4(closeInk_, 1.0f), true});
    if (ad->format == services::AdFormat::Rewarded && canClose && !ad->rewardEarned)
        panels.push_back({{x0, 420 + dy, 600, 60},
                          {0, 0, 0, 0},
                          0,
                          "Skipping now forfeits the reward",
                          26,
                          ink,
                          false});
    return panels;
}

// One frame: the window's events, the game's step, sound and the drawing of
// the back buffer (the caller presents it).
FrameEnd Host::Frame(double delta) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    if (!running_) return FrameEnd::Quit;
    const auto deltaNs = std::chrono::nanoseconds(static_cast<int64_t>(delta * 1e9));
    if (services) services->Tick(delta);
    if (minimised_) {
        engine.AdvanceRealTimeOnly(deltaNs);
        return FrameEnd::Idle;
    }
    if (AdvertOnScreen()) {
        // The advert has the screen: the game is paused behind it.
        engine.AdvanceRealTimeOnly(deltaNs);
        AfterStep();
    } else {
        FillInput();
        engine.Step(deltaNs);
        AfterStep();
    }
    audio.Update(engine);
    if (services) {
        // A desktop cannot vibrate: it shows nothing in its place. A browser
        // that can vibrate does, for the last pattern of the frame.
        auto played = services->TakeHaptics();
        if (!played.empty()) Vibrate(played.back());
    }
    if (engine.QuitRequested()) return FrameEnd::Quit;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    const uint64_t drawStart = SDL_GetPerformanceCounter();
    if (pipelined_)
        renderer.Prepare(engine, w, h, AdvertPanels());
    else
        renderer.Draw(engine, w, h, AdvertPanels());
    drawTicks_ = SDL_GetPerformanceCounter() - drawStart;
    return FrameEnd::Drawn;
}

int Host::Loop() {
    long benchFrames = 0;
    if (const char* b = std::getenv("CONFECTORY_BENCH_FRAMES"); b && *b) {
        auto n = engine::ParseDecimalInteger(b, 1, kMaxBenchFrames);
        if (!n) {
            std::cerr << "confectory: CONFECTORY_BENCH_FRAMES: " << n.error() << '\n';
            return 2;
        }
        benchFrames = static_cast<long>(*n);
    }
    long checkRedraw = 0;
    if (const char* c = std::getenv("CONFECTORY_CHECK_REDRAW"); c && *c) {
        auto n = engine::ParseDecimalInteger(c, 1, 1000000);
        if (!n) {
            std::cerr << "confectory: CONFECTORY_CHECK_REDRAW: " << n.error() << '\n';
            return 2;
        }
        checkRedraw = static_cast<long>(*n);
    }
    std::optional<fs::path> dumpPath;
    if (const char* d = std::getenv("CONFECTORY_UI_DUMP"); d && *d) dumpPath = fs::path(d);
    // Parts of the window are shown by copying, which waits for no display.
    const bool vsync = SDL_GL_GetSwapInterval() != 0 && !presenter.CanShowParts();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t start = SDL_GetPerformanceCounter();
    std::optional<uint64_t> levelStart;
    uint64_t last = start;
    double workTotal = 0, frameTotal = 0, drawTotal = 0, presentTotal = 0;
    long frames = 0, measured = 0;
    int status = 0;
    // A frame is presented once the next one is prepared: a software
    // renderer draws the one while the game steps and lays out the other.
    pipelined_ = true;
    bool unshown = false;
    // The part of the back buffer the frame not yet shown changed; the next
    // frame's preparing draws off screen only and leaves it be.
    Rect unshownPart;
    while (running_) {
        if (minimised_) {
            // No frames while minimised; real time still passes.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        const double delta = static_cast<double>(now - last) / freq;
        last = now;
        const FrameEnd end = Frame(delta);
        if (end == FrameEnd::Quit) break;
        const uint64_t presentStart = SDL_GetPerformanceCounter();
        if (unshown) presenter.Show(window_, unshownPart);
        unshown = false;
        const uint64_t presented = SDL_GetPerformanceCounter();
        if (end == FrameEnd::Idle) continue;
        renderer.Finish();
        drawTicks_ += SDL_GetPerformanceCounter() - presented;
        unshown = true;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (checkRedraw > 0 && renderer.PartialRedraw() && frames % checkRedraw == 0)
            CheckRedraw(w, h);
        unshownPart = renderer.Redrawn();
        if (dumpPath && frames % 15 == 0) DumpButtons(*dumpPath, w, h);
        const double work = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        // The benchmark measures level frames only, not the loading screen.
        const bool inLevel = engine.ActiveScene() && engine.ActiveScene()->BuildIndex() != 0;
        if (benchFrames > 0 && inLevel && frames > 0) {
            if (measured > 0) {
                workTotal += work;
                frameTotal += delta;
                drawTotal += static_cast<double>(drawTicks_) / freq;
                presentTotal += static_cast<double>(presented - presentStart) / freq;
            }
            ++measured;
        }
        ++frames;
        if (inLevel && !levelStart) levelStart = now;
        const double elapsed = static_cast<double>(now - start) / freq;
        bool shoot = elapsed >= options_.screenshotAfter;
        if (options_.screenshotInLevel) {
            constexpr double kLevelWait = 120;
            shoot = levelStart
                        ? static_cast<double>(now - *levelStart) / freq >= options_.screenshotAfter
                        : elapsed >= kLevelWait;
            if (shoot && !levelStart)
                engine::Log::Error("no level was shown within 120 s; the screenshot shows what is");
        }
        if (options_.screenshot && shoot) {
            if (!Screenshot(*options_.screenshot)) status = 1;
            break;
        }
        if (benchFrames > 0 && measured > benchFrames) {
            std::printf(
                "%s: %ld frames, mean frame work (step, audio, draw, present) %.3f ms, mean frame "
                "interval %.3f ms (vsync %s)\n",
                engine.ActiveScene()->Name().c_str(), benchFrames,
                workTotal / static_cast<double>(benchFrames) * 1e3,
                frameTotal / static_cast<double>(benchFrames) * 1e3, vsync ? "on" : "off");
            std::printf(
                "of which drawing (the renderer's calls) %.3f ms and presenting the frame before "
                "%.3f ms; %zu triangles in the last frame\n",
                drawTotal / static_cast<double>(benchFrames) * 1e3,
                presentTotal / static_cast<double>(benchFrames) * 1e3, renderer.Triangles());
            const Resident res = ReadResident();
            const int64_t driver = res.driverFilesKb + g_driverSetupKb;
            std::printf(
                "resident memory %.1f MB: the driver's %.1f MB (its libraries %.1f, what it took "
                "making the context %.1f), ours %.1f MB\n",
                static_cast<double>(res.totalKb) / 1024.0, static_cast<double>(driver) / 1024.0,
                static_cast<double>(res.driverFilesKb) / 1024.0,
                static_cast<double>(g_driverSetupKb) / 1024.0,
                static_cast<double>(res.totalKb - driver) / 1024.0);
            break;
        }
        // No vsync (a virtual display): do not spin faster than 60 frames a second.
        if (!vsync && benchFrames == 0) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    if (checkRedraw > 0) {
        std::printf("redraw check: %ld of %ld checks differed%s\n", redrawMisses_, redrawChecks_,
                    renderer.PartialRedraw() ? "" : " (every frame was drawn whole)");
        if (redrawMisses_ > 0) status = 1;
    }
    if (!engine.QuitRequested()) engine.Quit();
    return status;
}

Game::Game(const Options& options, SDL_Window* window)
    : host_(std::make_unique<Host>(options, window)) {}

Game::~Game() = default;

std::string Game::Start(const fs::path& assets, bool openAudio) {
    if (std::string err = host_->renderer.Init(assets); !err.empty()) return err;
    host_->ChooseRedraw();
    if (openAudio) host_->audio.Open();
    engine::Random::Seed(host_->Seed());
    host_->engine.dataDirectory = host_->DataDirectory();
    host_->services =
        services::InstallDesktop(host_->engine, host_->DataDirectory(), host_->StateDirectory());
    host_->SetScreen();
    content::StartGame(host_->engine);
    return "";
}

void Game::OpenAudio() {
    if (!host_->audio.IsOpen()) host_->audio.Open();
}

bool Game::Frame(double deltaSeconds) {
    return host_->Frame(deltaSeconds) != FrameEnd::Quit;
}

int Game::Loop() {
    return host_->Loop();
}

void Game::SetFocus(bool focused) {
    host_->HandleFocus(focused);
}

void Game::Quit() {
    if (!host_->engine.QuitRequested()) host_->engine.Quit();
}

std::string Game::UiDump(int windowW, int windowH) {
    return host_->UiDump(windowW, windowH).dump();
}

engine::Engine& Game::Engine() {
    return host_->engine;
}

namespace {

// The icon a task bar shows for the window: the menu's icon, drawn here.
void SetWindowIcon(SDL_Window* window) {
    constexpr int kSize = 64;
    std::vector<uint8_t> pixels = icon::Draw(kSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32,
                                                              kSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

int Run(const Options& options) {
    const auto& found = engine::AssetsDirectory();
    if (!found) {
        std::cerr << "confectory: " << found.error() << '\n';
        return 1;
    }
    const fs::path& assets = *found;
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        if (!fs::is_regular_file(engine::FontFile(assets, font))) {
            std::cerr << "confectory: missing font '" << font << "': neither "
                      << (assets / "fonts" / font).string() << " nor "
                      << (fs::path(engine::kSystemFontsDirectory) / font).string()
                      << " (install fonts-dejavu-core, or set CONFECTORY_ASSETS to the game's "
                         "assets folder)\n";
            return 1;
        }
    // The window's class (X11) and application id (Wayland) are the desktop
    // entry's name, not the program's file name.
    setenv("SDL_VIDEO_X11_WMCLASS", icon::kAppId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", icon::kAppId, 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        NoWindow(SDL_GetError());
        return 1;
    }
    // Without a display SDL may fall back to an off-screen driver: nobody
    // would see the window, so say so unless that driver was asked for.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && *asked)) {
        SDL_Quit();
        NoWindow(NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
        return 1;
    }
    RequestGameContext();
    const int64_t anonBefore = ReadResident().anonymousKb;
    const WindowPlace place = FirstWindowPlace(options);
    SDL_Window* window = SDL_CreateWindow("Confectory", place.x, place.y, place.w, place.h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        NoWindow(SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SetWindowIcon(window);
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        NoWindow(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, gl);
    SDL_GL_SetSwapInterval(1);
    g_driverSetupKb = std::max<int64_t>(0, ReadResident().anonymousKb - anonBefore);
    if (std::string err = CheckGlContext(); !err.empty()) {
        NoWindow(err);
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    if (TTF_Init() != 0) {
        std::cerr << "confectory: cannot start the font renderer: " << TTF_GetError() << '\n';
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        Game game(options, window);
        // Store-page links open in the system's browser or store app.
        engine::SystemLinks::SetOpener(&engine::SystemLinks::DesktopOpener);
        engine::SystemLinks::SetStorePagesAvailable(false);
        if (std::string err = game.Start(assets, true); !err.empty()) {
            std::cerr << "confectory: " << err << '\n';
            status = 1;
        } else {
            status = game.Loop();
        }
    }
    RememberWindowPlace(options, window);
    TTF_Quit();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace desktop

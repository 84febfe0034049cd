// The browser host: the desktop host's game in a WebGL 2 canvas. The browser
// calls one frame per animation frame; the save lives in the browser's storage
// (IndexedDB, mounted at /data by the page before the game starts) and is
// written back whenever the game rewrote it; the page's address carries the
// settings the desktop takes from its command line and environment.
#include <SDL.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// EM_ASM's JavaScript names its arguments $0, $1, ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <nlohmann/json.hpp>

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"
#include "host/desktop/desktop.h"
#include "platform/engine/effects.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/system_links.h"

namespace fs = std::filesystem;

// Defined in library.js; calling it keeps the JavaScript SDL's sound needs.
extern "C" void confectory_keep_sdl_helpers();

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";

struct Page {
    desktop::Options options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<desktop::Game> game;
    double lastMs = 0;
    bool audioOpen = false;
    bool ended = false;
    // The save file's text when it was last handed to the storage.
    std::string storedText;
    std::string ui;
    std::string state;
    std::string camera;
    // ?bench=N: the mean time of N level frames, as CONFECTORY_BENCH_FRAMES on the desktop.
    long benchFrames = 0;
    long measured = 0;
    double workMs = 0;
    double intervalMs = 0;
};

Page* g_page = nullptr;

// The save file's text ("" when there is none). Compared whole, not by its
// time stamp: two saves within one tick of the file system's clock, the same
// size, would look alike.
std::string SaveText() {
    std::ifstream in(std::string(kDataDir) + "/data.json", std::ios::binary);
    if (!in) return "";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies /data to IndexedDB when the game has written it since the last copy.
void StoreIfChanged() {
    std::string text = SaveText();
    if (text.empty() || text == g_page->storedText) return;
    g_page->storedText = std::move(text);
    EM_ASM({ Module.confectoryStore(); });
}

bool OpenInBrowser(const std::string& url) {
    // Only store-page links get here (the engine refuses the rest); a browser
    // shows the store's web page for the same package.
    const std::string prefix = engine::SystemLinks::kStorePagePrefix;
    if (url.rfind(prefix, 0) != 0) return false;
    const std::string page =
        "https://play.google.com/store/apps/details?id=" + url.substr(prefix.size());
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, page.c_str());
    return true;
}

void Frame() {
    Page& p = *g_page;
    if (p.ended) return;
    const double now = emscripten_get_now();
    const double delta = p.lastMs > 0 ? (now - p.lastMs) / 1000.0 : 1.0 / 60.0;
    p.lastMs = now;
    const bool running = p.game->Frame(delta);
    if (p.benchFrames > 0 && p.measured <= p.benchFrames) {
        const engine::Scene* scene = p.game->Engine().ActiveScene();
        if (scene && scene->BuildIndex() != 0) {
            // The first level frame builds the level: not counted.
            if (p.measured > 0) {
                p.workMs += emscripten_get_now() - now;
                p.intervalMs += delta * 1000.0;
            }
            if (++p.measured > p.benchFrames) {
                const double n = static_cast<double>(p.benchFrames);
                std::printf(
                    "%s: %ld frames, mean frame work (step, audio, draw calls) %.3f ms, "
                    "mean frame interval %.3f ms\n",
                    scene->Name().c_str(), p.benchFrames, p.workMs / n, p.intervalMs / n);
                EM_ASM({ Module.confectoryBench($0, $1, $2); }, p.benchFrames, p.workMs / n,
                       p.intervalMs / n);
            }
        }
    }
    if (!running) {
        p.ended = true;
        StoreIfChanged();
        emscripten_cancel_main_loop();
        EM_ASM({ Module.confectoryEnded(); });
        return;
    }
    StoreIfChanged();
}

// A decimal whole number, nothing else.
bool ParseWhole(const char* text, uint64_t& seed) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (!*text || *end || errno != 0 || text[0] == '-') return false;
    seed = v;
    return true;
}

}  // namespace

// Called by the page.
extern "C" {

// The first tap: browsers let a page make sound only after one.
EMSCRIPTEN_KEEPALIVE void confectory_tapped() {
    if (!g_page || g_page->audioOpen || g_page->ended) return;
    g_page->audioOpen = true;
    g_page->game->OpenAudio();
}

// The page went out of sight or came back: the game's focus, which saves.
EMSCRIPTEN_KEEPALIVE void confectory_visible(int visible) {
    if (!g_page || g_page->ended) return;
    g_page->game->SetFocus(visible != 0);
    StoreIfChanged();
}

// The page is being left: the game quits (and saves).
EMSCRIPTEN_KEEPALIVE void confectory_leave() {
    if (!g_page || g_page->ended) return;
    g_page->ended = true;
    g_page->game->Quit();
    StoreIfChanged();
}

// The on-screen controls, as the desktop's CONFECTORY_UI_DUMP writes them,
// in the page's (CSS) pixels from the canvas's top left, as taps and clicks
// arrive; the canvas itself has the screen's device pixels.
EMSCRIPTEN_KEEPALIVE const char* confectory_ui() {
    if (!g_page) return "null";
    int w = 0, h = 0;
    SDL_GetWindowSize(g_page->window, &w, &h);
    g_page->ui = g_page->game->UiDump(w, h);
    return g_page->ui.c_str();
}

// The game-state record, keyed as in the save file.
EMSCRIPTEN_KEEPALIVE const char* confectory_state() {
    if (!g_page) return "null";
    g_page->state = ToJson(GameConstants::Instance()).dump();
    return g_page->state.c_str();
}

// The main camera: its field of view and position (pinch and drag move it).
EMSCRIPTEN_KEEPALIVE const char* confectory_camera() {
    engine::Camera* cam = engine::Camera::main();
    if (!g_page || !cam) return "null";
    const glm::vec3 p = cam->gameObject()->localPosition;
    g_page->camera =
        nlohmann::json{{"fieldOfView", cam->fieldOfView}, {"position", {p.x, p.y, p.z}}}.dump();
    return g_page->camera.c_str();
}

// Whether the save as it is now has been handed to the browser's storage.
EMSCRIPTEN_KEEPALIVE int confectory_stored() {
    return g_page && SaveText() == g_page->storedText ? 1 : 0;
}
}

int main(int argc, char** argv) {
    confectory_keep_sdl_helpers();
    static Page page;
    g_page = &page;
    page.options.dataDir = kDataDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0 && !ParseWhole(argv[i + 1], page.options.seed))
            std::fprintf(stderr, "confectory: seed: expected a whole number, got '%s'\n",
                         argv[i + 1]);
        uint64_t frames = 0;
        if (std::strcmp(argv[i], "--bench") == 0) {
            if (ParseWhole(argv[i + 1], frames) && frames > 0 && frames <= 1000000)
                page.benchFrames = static_cast<long>(frames);
            else
                std::fprintf(stderr,
                             "confectory: bench: expected a positive whole number, got '%s'\n",
                             argv[i + 1]);
        }
    }
    setenv("CONFECTORY_ASSETS", kAssetsDir, 1);
    if (auto st = engine::PrepareDataDirectory(page.options.dataDir); !st.ok()) {
        std::fprintf(stderr, "confectory: %s\n", st.error().c_str());
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "confectory: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    // WebGL 2 is OpenGL ES 3.0; the renderer picks its GLSL ES shaders from the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The canvas's size comes from the page's style sheet (the whole screen).
    page.window = SDL_CreateWindow(
        "Confectory", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, page.options.width,
        page.options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (page.window) page.gl = SDL_GL_CreateContext(page.window);
    if (!page.window || !page.gl) {
        std::fprintf(stderr, "confectory: no WebGL 2 context: %s\n", SDL_GetError());
        EM_ASM({ Module.confectoryFailed("This browser offers no WebGL 2."); });
        return 1;
    }
    SDL_GL_MakeCurrent(page.window, page.gl);
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "confectory: cannot start the font renderer: %s\n", TTF_GetError());
        return 1;
    }
    page.game = std::make_unique<desktop::Game>(page.options, page.window);
    // The run's opener: store pages open in a new browser tab.
    engine::SystemLinks::SetOpener(&OpenInBrowser);
    if (std::string err = page.game->Start(kAssetsDir, false); !err.empty()) {
        std::fprintf(stderr, "confectory: %s\n", err.c_str());
        EM_ASM({ Module.confectoryFailed(UTF8ToString($0)); }, err.c_str());
        return 1;
    }
    page.storedText = SaveText();
    EM_ASM({ Module.confectoryStarted(); });
    // The browser's animation frames drive the game; main returns and the
    // page keeps running.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}

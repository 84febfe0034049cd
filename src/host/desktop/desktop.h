#pragma once
// The desktop game host: an SDL2 window with OpenGL 3.3, the frame loop, input,
// audio and screenshots around one engine running the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
namespace engine {
class Engine;
}

namespace desktop {

struct Options {
    std::filesystem::path dataDir;
    // Where the analytics records go (empty: the data directory).
    std::filesystem::path stateDir;
    // The window's size; 0 x 0: the size and place remembered from the last
    // run (in configDir), else the designed size fitted to the display.
    int width = 720;
    int height = 1280;
    std::filesystem::path configDir;  // where the window's place is remembered (empty: nowhere)
    // Write a PNG of the window after `screenshotAfter` seconds of real time, then quit.
    std::optional<std::filesystem::path> screenshot;
    double screenshotAfter = 0;
    // Count `screenshotAfter` from the first frame of a level, past the loading
    // screen however long a loaded machine takes to get there (at most 120 s,
    // then the picture is taken anyway and an error line says so).
    bool screenshotInLevel = false;
    uint64_t seed = 1;
};

class Host;

// One game in a window whose GL context is current, for hosts that run the
// frames themselves (a browser calls one frame at a time) as well as Run's loop.
class Game {
  public:
    Game(const Options& options, SDL_Window* window);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Loads the renderer's fonts from `assets`, opens the sound (unless it
    // must wait, as in a browser until the first tap) and starts the game.
    // Returns what went wrong, or "".
    std::string Start(const std::filesystem::path& assets, bool openAudio);
    void OpenAudio();
    // The queued window events, then one frame of `deltaSeconds` drawn to
    // the back buffer; false once the game has ended.
    bool Frame(double deltaSeconds);
    // The desktop's own loop until the window closes; the exit status.
    int Loop();
    void SetFocus(bool focused);
    void Quit();
    // The on-screen controls as CONFECTORY_UI_DUMP writes them, as JSON
    // text, in pixels of a window of that size from its top left.
    std::string UiDump(int windowW, int windowH);
    engine::Engine& Engine();

  private:
    std::unique_ptr<Host> host_;
};

// Runs the game in a window until it is closed; returns the process exit status.
// Environment: CONFECTORY_ASSETS (the assets folder), CONFECTORY_BENCH_FRAMES=N
// (run N frames, print the mean frame time, quit), CONFECTORY_UI_DUMP=FILE
// (keep FILE up to date with where the buttons on the window are).
int Run(const Options& options);

}  // namespace desktop

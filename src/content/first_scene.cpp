/*
 * Builds the start-up scene: the services first, then a full-screen loading overlay, then the
 * notice board. The overlay's widgets are plain pictures and texts; a LoadingScreen component on
 * its root is handed the percentage text, the bar's image and the bar's full size.
 */
#include "content/scenes.h"
#include "content/widgets.h"
#include "game/shell/loading_screen.h"
#include "platform/engine/ui.h"

namespace content {

namespace {

constexpr glm::vec4 kCream{1.00f, 0.93f, 0.95f, 1.0f};
constexpr glm::vec4 kPink{0.98f, 0.76f, 0.84f, 1.0f};
constexpr glm::vec4 kChocolate{0.36f, 0.18f, 0.12f, 1.0f};
constexpr glm::vec4 kTrough{0.36f, 0.18f, 0.12f, 0.30f};
constexpr glm::vec4 kStrawberry{0.93f, 0.29f, 0.45f, 1.0f};

constexpr glm::vec2 kBarFrame{520.0f, 44.0f};
constexpr float kBarInset = 4.0f;

void BuildLoadingOverlay(engine::Scene& scene) {
    engine::GameObject* root = scene.CreateObject("Loading Screen");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 100;  // over anything the start-up services show
    Place(root, {0, 0}, {1, 1}, {0, 0});

    engine::GameObject* background = Cover(root, "Background");
    Paint(background, kCream);

    // A soft band behind the title.
    engine::GameObject* band = Widget(root, "Title Band", {0, 0.52f}, {1, 0.72f}, {0, 0});
    Paint(band, kPink);

    Caption(root, "Title", "Confectory", {0.5f, 0.62f}, {680, 150}, 104, kChocolate, {0, 20});
    // Shares the title's anchor, the middle of the band (0.52 to 0.72), and is set apart from it
    // by the offsets, 20 against -70.
    Write(At(root, "Tagline", {0.5f, 0.62f}, {680, 60}, {0, -70}), "Sweets factory", 36,
          kStrawberry, false);

    engine::GameObject* frame = At(root, "Loading Bar Frame", {0.5f, 0.28f}, kBarFrame);
    Paint(frame, kTrough, kBarFrame.y * 0.5f);

    // The bar grows to the right from the frame's left inner edge.
    const glm::vec2 barSize{kBarFrame.x - 2 * kBarInset, kBarFrame.y - 2 * kBarInset};
    // Starts with no width. The left-middle pivot keeps that edge in place as the width changes.
    engine::GameObject* bar = Widget(frame, "Loading Bar", {0, 0.5f}, {0, 0.5f}, {0, barSize.y},
                                     {kBarInset, 0}, {0, 0.5f});
    engine::Image* barImage = Paint(bar, kStrawberry, barSize.y * 0.5f);

    engine::Text* percentText =
        Caption(root, "Percentage", "00 %", {0.5f, 0.28f}, {300, 60}, 40, kChocolate, {0, -62});

    auto* screen = root->AddComponent<LoadingScreen>();
    screen->percentageText = percentText;
    screen->loadingBaar = barImage;
    // The full size has to be passed on, since the bar itself starts at zero width: 520 - 2 * 4 =
    // 512 by 44 - 2 * 4 = 36.
    screen->imageSize = barSize;
}

}  // namespace

void BuildFirstScene(engine::Scene& scene) {
    BuildStartupServices(scene);
    BuildLoadingOverlay(scene);
    BuildNoticeBoard(scene);
}

}  // namespace content

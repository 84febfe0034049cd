#include "content/scenes.h"
#include "game/shell/loading_screen.h"
#include "platform/engine/ui.h"

namespace content {

namespace {

// Sizes are pixels of the 720 x 1280 portrait reference screen.
constexpr glm::vec4 kCream{1.00f, 0.93f, 0.95f, 1.0f};
constexpr glm::vec4 kPink{0.98f, 0.76f, 0.84f, 1.0f};
constexpr glm::vec4 kChocolate{0.36f, 0.18f, 0.12f, 1.0f};
constexpr glm::vec4 kTrough{0.36f, 0.18f, 0.12f, 0.30f};
constexpr glm::vec4 kStrawberry{0.93f, 0.29f, 0.45f, 1.0f};

constexpr glm::vec2 kBarFrame{520.0f, 44.0f};
constexpr float kBarInset = 4.0f;

engine::RectTransform* Rect(engine::GameObject* obj, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 size, glm::vec2 position = {0.0f, 0.0f},
                            glm::vec2 pivot = {0.5f, 0.5f}) {
    auto* rt = obj->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    rt->pivot = pivot;
    return rt;
}

// A widget anchored at one point of its parent.
engine::RectTransform* At(engine::GameObject* obj, glm::vec2 anchor, glm::vec2 size,
                          glm::vec2 position = {0.0f, 0.0f}) {
    return Rect(obj, anchor, anchor, size, position);
}

engine::Image* Fill(engine::GameObject* obj, glm::vec4 color, float cornerRadius = 0.0f) {
    auto* img = obj->AddComponent<engine::Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    img->raycastTarget = false;
    return img;
}

engine::Text* Label(engine::GameObject* obj, std::string text, float fontSize, glm::vec4 color,
                    bool bold) {
    auto* t = obj->AddComponent<engine::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    t->bold = bold;
    t->align = engine::TextAlign::Center;
    return t;
}

void BuildLoadingOverlay(engine::Scene& scene) {
    engine::GameObject* root = scene.CreateObject("Loading Screen");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 100;  // over anything the start-up services show
    Rect(root, {0, 0}, {1, 1}, {0, 0});

    engine::GameObject* background = root->CreateChild("Background");
    Rect(background, {0, 0}, {1, 1}, {0, 0});
    Fill(background, kCream);

    // A soft band behind the title.
    engine::GameObject* band = root->CreateChild("Title Band");
    Rect(band, {0, 0.52f}, {1, 0.72f}, {0, 0});
    Fill(band, kPink);

    engine::GameObject* title = root->CreateChild("Title");
    At(title, {0.5f, 0.62f}, {680, 150}, {0, 20});
    Label(title, "Confectory", 104, kChocolate, true);

    engine::GameObject* tagline = root->CreateChild("Tagline");
    At(tagline, {0.5f, 0.62f}, {680, 60}, {0, -70});
    Label(tagline, "Sweets factory", 36, kStrawberry, false);

    engine::GameObject* frame = root->CreateChild("Loading Bar Frame");
    At(frame, {0.5f, 0.28f}, kBarFrame);
    Fill(frame, kTrough, kBarFrame.y * 0.5f);

    // The bar grows to the right from the frame's left inner edge.
    const glm::vec2 barSize{kBarFrame.x - 2 * kBarInset, kBarFrame.y - 2 * kBarInset};
    engine::GameObject* bar = frame->CreateChild("Loading Bar");
    Rect(bar, {0, 0.5f}, {0, 0.5f}, {0, barSize.y}, {kBarInset, 0}, {0, 0.5f});
    engine::Image* barImage = Fill(bar, kStrawberry, barSize.y * 0.5f);

    engine::GameObject* percent = root->CreateChild("Percentage");
    At(percent, {0.5f, 0.28f}, {300, 60}, {0, -62});
    engine::Text* percentText = Label(percent, "00 %", 40, kChocolate, true);

    auto* screen = root->AddComponent<LoadingScreen>();
    screen->percentageText = percentText;
    screen->loadingBaar = barImage;
    screen->imageSize = barSize;
}

}  // namespace

void BuildFirstScene(engine::Scene& scene) {
    BuildStartupServices(scene);
    BuildLoadingOverlay(scene);
}

}  // namespace content

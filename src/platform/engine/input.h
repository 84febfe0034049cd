#pragma once
// Touch input and named axes, as the host reports them for the next frame.
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    int touchCount() const { return static_cast<int>(touches.size()); }
    const Touch& GetTouch(int i) const { return touches.at(static_cast<size_t>(i)); }
    // "Mouse X", "Mouse Y", "Mouse ScrollWheel"; 0 for an axis with no movement.
    float GetAxis(const std::string& name) const {
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool GetMouseButton(int button) const { return button >= 0 && button < 3 && mouseDown[button]; }
    bool GetMouseButtonDown(int button) const {
        return button >= 0 && button < 3 && mousePressed[button];
    }
    bool GetMouseButtonUp(int button) const {
        return button >= 0 && button < 3 && mouseReleased[button];
    }

    // Set by the host before each frame.
    std::vector<Touch> touches;
    std::map<std::string, float> axes;
    glm::vec2 mousePosition{0.0f};
    bool mouseDown[3] = {false, false, false};
    bool mousePressed[3] = {false, false, false};
    bool mouseReleased[3] = {false, false, false};
    // The overlay's screen in reference pixels: every canvas lays its widgets
    // out in this size. The host sets it from its window's shape; a run with
    // no window keeps the portrait screen the game is designed for.
    int screenWidth = 720;
    int screenHeight = 1280;
    // Where the 3D view lies on that screen (x, y, width, height; reference
    // pixels, origin bottom left): the whole screen unless the window is wider
    // than the view's shape.
    glm::vec4 view{0.0f, 0.0f, 720.0f, 1280.0f};

    // Clears the one-frame parts (axes, press and release edges).
    void EndFrame() {
        axes.clear();
        for (int i = 0; i < 3; ++i) mousePressed[i] = mouseReleased[i] = false;
    }
};

}  // namespace engine

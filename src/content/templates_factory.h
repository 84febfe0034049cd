#pragma once
// Object templates of the factory floor: machines, products and packing boxes.
// Units are metres; products leave a machine 0.3 m above the belt's top (y = 0).
#include <glm/glm.hpp>

#include "platform/engine/engine.h"

namespace content {

constexpr int kBoxDesigns = 12;  // 6 sweet, then 6 luxury

// The product of a machine type: a 0.12 m sweet of 1 kg tagged "Product",
// drawn larger than its body so it reads from across the floor, in the
// sweets of its level.
engine::ObjectTemplate ProductTemplate(int type, int level = 0);
// A machine of a type, making `product`.
engine::ObjectTemplate MachineTemplate(int type, const engine::ObjectTemplate& product);
// A packing box of a design; its origin is the floor of the tray.
engine::ObjectTemplate BoxTemplate(int design);
// The store's pictures of the box designs ("sweetBox0" ... "luxuryBox5") and of
// its item cards, in the designs' own colours.
void RegisterBoxPictures();
// The catching part of a box (trigger, sale animation, product holder) on
// `catcher`; `walls` adds the tray's solid walls.
void BuildBoxCatcher(engine::GameObject& catcher, bool walls, glm::vec4 color, glm::vec4 trim);

// Product body values shared with the benchmarks.
constexpr float kProductSize = 0.12f;
constexpr float kProductLookSize = 0.28f;  // drawn
constexpr float kProductMass = 1.0f;
constexpr float kProductDrag = 2.0f;
constexpr float kProductFriction = 0.5f;

}  // namespace content

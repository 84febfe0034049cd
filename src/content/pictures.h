#pragma once
// The game's hand-drawn pictures, as shapes over an image's rectangle: the
// tutorial's pointing hand, the market's diamond and the boxes of the store.
#include <glm/glm.hpp>

#include "platform/engine/ui.h"

namespace content {

// The tutorial's hand, its fingertip at the top centre (or, pointing down, at
// the bottom centre), in skin colour with a cuff.
engine::SpriteLook HandPicture(bool pointingDown);
// A cut gem: a dark outline, a lighter face and a glint.
engine::SpriteLook DiamondPicture();
// A packing box seen from the front: its colour, a darker lid and a ribbon
// across in the trim colour.
engine::SpriteLook GiftBoxPicture(glm::vec4 color, glm::vec4 trim);

}  // namespace content

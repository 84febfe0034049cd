/*
 * Gives each of three display component types its single TypeInfo, built on the first call and
 * shared from then on.
 */
#include "platform/engine/renderable.h"

namespace engine {
const TypeInfo& Renderable::StaticType() {
    static const TypeInfo type{"Renderable"};
    return type;
}
const TypeInfo& DisplayPose::StaticType() {
    static const TypeInfo type{"DisplayPose"};
    return type;
}
const TypeInfo& WorldText::StaticType() {
    static const TypeInfo type{"WorldText"};
    return type;
}
}  // namespace engine

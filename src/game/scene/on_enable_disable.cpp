/*
 * Turns the enable and disable callbacks into a log line followed by the matching action list, so
 * the line precedes whatever the actions log.
 */
#include "game/scene/on_enable_disable.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"

const engine::TypeInfo& OnEnable_Disable::StaticType() {
    static const engine::TypeInfo type{"OnEnable_Disable"};
    return type;
}

void OnEnable_Disable::OnEnable() {
    engine::Log::Info(gameObject()->name + " Enabled");
    onEnable.Invoke();
}

void OnEnable_Disable::OnDisable() {
    engine::Log::Info(gameObject()->name + " Disabled");
    onDisable.Invoke();
}

#include "game/scene/hide_on_first_run.h"

const engine::TypeInfo& HideOnFirstRun::StaticType() {
    static const engine::TypeInfo type{"HideOnFirstRun"};
    return type;
}

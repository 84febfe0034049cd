#include "content/scenes.h"

namespace content {

// The long-lived start-up components of the first scene (adverts, analytics).
void BuildStartupServices(engine::Scene&) {}

}  // namespace content

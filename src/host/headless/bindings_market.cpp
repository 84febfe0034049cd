#include "host/headless/bindings.h"
#include "host/headless/runner.h"

namespace headless {

void BindMarket(Runner&) {}

}  // namespace headless

/*
 * Passes one runner through five binders; dump members keep this registration order.
 */
#include "host/headless/bindings.h"

#include "host/headless/runner.h"

namespace headless {

void BindGame(Runner& runner) {
    BindServices(runner);
    BindFactory(runner);
    BindHud(runner);
    BindMarket(runner);
    BindProgress(runner);
}

}  // namespace headless

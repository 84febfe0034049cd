#pragma once
// Each area of the game binds its runner commands and dump members in a file of
// its own; BindGame calls them all in a fixed order.
namespace headless {
class Runner;

void BindGame(Runner& runner);
void BindServices(
    Runner& runner);  // bindings_services.cpp: scripted services, ads/analytics/remote commands
void BindFactory(Runner& runner);  // bindings_factory.cpp: machines, products dump members
void BindHud(
    Runner& runner);  // bindings_hud.cpp: touch/pointer/wheel/click, ui/camera/factory dumps
void BindMarket(Runner& runner);    // bindings_market.cpp: audio dump and the like
void BindProgress(Runner& runner);  // bindings_progress.cpp: welcome, goals, stats dumps

}  // namespace headless

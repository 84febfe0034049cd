// Engine overhead: one frame of a scene with many components that do nothing.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/frame_stepper.h"

namespace {

class Idle : public engine::Component {
    CONFECTORY_COMPONENT(Idle)
  public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

const engine::TypeInfo& Idle::StaticType() {
    static const engine::TypeInfo type{"Idle"};
    return type;
}

void BM_FrameWithIdleComponents(benchmark::State& state) {
    engine::Engine e;
    const auto n = static_cast<int>(state.range(0));
    engine::GameObject* root = e.CreateObject("root");
    for (int i = 0; i < n; ++i) root->CreateChild("c")->AddComponent<Idle>();
    e.Step(engine::kFrame);  // first run of every component
    for (auto _ : state) e.Step(engine::kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

}  // namespace

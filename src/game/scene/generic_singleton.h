#pragma once
// The base of components that exist once per run, survive scene loads and are
// reached from anywhere through S::Instance(). The registered one is the run's
// (kept in the current engine's session). S derives from
// GenericSingletonClass<S>.
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

template <typename S>
class GenericSingletonClass : public engine::Component {
  public:
    // Always yields a component: the registered one, else an active one found
    // in the loaded scenes, else a new one on an object named after S.
    static S* Instance() {
        engine::Engine& e = engine::Engine::Current();
        if (!instance) instance = e.FindObjectOfType<S>(false);
        if (!instance) {
            engine::GameObject* go = e.CreateObject(S::StaticType().Name());
            S* created = go->AddComponent<S>();
            // Inside a build scope the creation step has not run yet.
            if (!instance) instance = created;
        }
        return instance.get();
    }

    // The creation step: a later duplicate removes its whole object.
    void Awake() override {
        S* self = static_cast<S*>(this);
        if (instance && instance.get() != self) {
            engine::Engine::Current().Destroy(gameObject());
            return;
        }
        instance = self;
        engine::Engine::Current().DontDestroyOnLoad(gameObject());
    }

  protected:
    // An empty handle once the registered component is destroyed.
    inline static engine::SessionHandle<S> instance;
};

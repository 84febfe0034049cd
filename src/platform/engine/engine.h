#pragma once
// The engine: scenes, the component registry, time, timed routines, delayed
// calls, application events and the frame loop. One engine is one run: it
// owns the run's session. One engine is current per thread of play;
// components reach it through Engine::Current().
//
// One frame (Engine::Step), in this order:
//   1. application events and input (delivered by the host before Step)
//   2. physics steps of fixed game time, with their contact calls
//   3. first-run (Start) calls of components that have not run yet
//   4. every-frame (Update) calls
//   5. due delayed calls, then due timed routines
//   6. tweens
//   7. after-updates (LateUpdate) calls
//   8. destruction of what was destroyed this frame, then a requested scene load
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/session.h"

namespace engine {

class Engine;

// A loaded scene: it owns its root objects.
class Scene {
  public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int BuildIndex() const { return buildIndex_; }
    const std::string& Name() const { return name_; }
    GameObject* CreateObject(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    GameObject* Find(const std::string& name) const;

    std::unique_ptr<GameObject> ReleaseRoot(GameObject* obj);
    void AdoptRoot(std::unique_ptr<GameObject> obj, int index = -1);
    void DestroyAll();

  private:
    int buildIndex_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// A phase system the engine steps each frame (physics, tweens).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    // Physics: called once per fixed step with the step length in seconds.
    // Tweens, Saving: called once per frame with the frame's game and real delta.
    virtual void Step(float gameDelta, float realDelta) = 0;
    // Physics: called after each fixed step, outside it, to hand what the step
    // collected (contacts, triggers) to the components.
    virtual void DeliverEvents() {}
    // An object is about to be destroyed: drop what refers to it.
    virtual void OnObjectDestroyed(GameObject*) {}
};

// The stages a frame system is stepped in, in frame order: Physics before the
// components' calls, Tweens after the delayed calls and routines, Saving after
// the after-updates calls, when everything the frame changes is in place.
enum class FrameStage { Physics, Tweens, Saving };

// An object template: a function that builds a subtree on a fresh root.
struct ObjectTemplate {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();
    // Makes `engine` current on this thread while it lives: a service's worker
    // thread then reaches its own run's services and log. Worker code calls
    // only what is thread-safe (services, the log), never the scenes.
    class ThreadScope {
      public:
        explicit ThreadScope(Engine* engine);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

      private:
        Engine* previous_;
    };

    // --- the run -----------------------------------------------------------------
    // Everything this run owns besides its scenes (see session.h). Declared
    // first, so it is there for the whole of the scenes' teardown.
    Session session;

    // --- scenes ----------------------------------------------------------------
    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    int SceneCount() const { return static_cast<int>(builders_.size()); }
    // Deferred: the scene changes at the end of the current (or next) frame.
    void LoadScene(int buildIndex);
    // Loads at once (start-up, tests).
    void LoadSceneNow(int buildIndex);
    Scene* ActiveScene() const { return active_.get(); }
    Scene& KeptScene() { return *kept_; }
    std::optional<int> PendingSceneLoad() const { return pendingLoad_; }
    // Moves a root object into the scene that survives loads.
    void DontDestroyOnLoad(GameObject* obj);
    // Every loaded scene: the active one and the kept one.
    std::vector<Scene*> LoadedScenes() const;

    // Creates an object in the active scene (or under `parent`).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Copies a template: builds it, places it at a world position and rotation
    // under `parent` (nullptr: the active scene root), then wakes it.
    GameObject* Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent);
    GameObject* Instantiate(const ObjectTemplate& tmpl, GameObject* parent);

    // While a build scope is open, added components are not woken; closing the
    // outermost scope wakes everything added inside it, in tree order.
    void BeginBuild();
    void EndBuild();
    struct BuildScope {
        explicit BuildScope(Engine& e) : engine(e) { e.BeginBuild(); }
        ~BuildScope() { engine.EndBuild(); }
        Engine& engine;
    };

    // Destroy at the end of the frame, or `delay` game seconds later.
    void Destroy(GameObject* obj, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);
    // Destroy now (scene teardown, tests).
    void DestroyImmediate(GameObject* obj);

    // --- the frame -------------------------------------------------------------
    // Runs one frame that took `realDelta` of real time.
    void Step(std::chrono::nanoseconds realDelta);
    // Real time passes with no frame (the application is paused).
    void AdvanceRealTimeOnly(std::chrono::nanoseconds realDelta);

    // --- time --------------------------------------------------------------------
    int64_t GameTimeNs() const { return gameNs_; }
    // The game time a delayed call or routine is "at" while it runs: its due
    // time, so that what it schedules in turn does not drift with the frame
    // length. Outside such calls it is the frame's game time.
    int64_t EventTimeNs() const { return eventNs_ >= 0 ? eventNs_ : gameNs_; }
    int64_t RealTimeNs() const { return realNs_; }
    double GameTime() const { return static_cast<double>(gameNs_) * 1e-9; }
    double RealTime() const { return static_cast<double>(realNs_) * 1e-9; }
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    int64_t FrameCount() const { return frame_; }
    static constexpr int64_t kFixedStepNs = 20'000'000;      // 0.02 s
    static constexpr int64_t kMaxFrameGameNs = 333'333'333;  // a frame's game time cap
    // The cap on one frame's real time that counts as game time (a long stall
    // does not fast-forward the game). The economy simulator raises it.
    int64_t maxFrameRealNs = kMaxFrameGameNs;
    // Off: no physics steps at all (the economy simulator, which makes no bodies).
    bool physicsEnabled = true;

    // Wall time spent in each part of the frame since the engine started, for
    // benchmarks and the performance notes.
    struct FrameCost {
        int64_t physicsNs = 0;     // fixed steps with their contact calls
        int64_t componentsNs = 0;  // Start, Update and LateUpdate calls
        int64_t timersNs = 0;      // delayed calls and timed routines
        int64_t tweensNs = 0;
        int64_t savingNs = 0;    // due saves
        int64_t teardownNs = 0;  // destruction and scene loads
        int64_t frames = 0;
    };
    const FrameCost& Cost() const { return cost_; }
    // Off: the frame reads no clock for its costs (the simulator, whose frames
    // are short work and many).
    bool measureCost = true;

    // --- systems and services ------------------------------------------------------
    // The engine owns its systems and services; they outlive every scene object.
    // Each has a typed slot: found by its type at once, never searched for.
    // A frame system is also stepped in its stage (physics, tweens, saving); a system of
    // a type already in its slot is stepped but not found by FindSystem.
    template <typename T>
    T* AddSystem(FrameStage stage, std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.emplace_back(stage, raw);
        Own(SlotOf<T>(), std::move(system));
        return raw;
    }
    template <typename T>
    T* FindSystem() const {
        return FindService<T>();
    }
    // A plain service (no frame calls): the engine's one T, made on first use.
    template <typename T>
    T& Service() {
        if (T* t = FindService<T>()) return *t;
        auto made = std::make_unique<T>();
        T* raw = made.get();
        Own(SlotOf<T>(), std::move(made));
        return *raw;
    }
    template <typename T>
    T* FindService() const {
        size_t id = SlotOf<T>();
        return id < slots_.size() ? static_cast<T*>(slots_[id]) : nullptr;
    }

    // --- components --------------------------------------------------------------
    void RegisterComponent(Component* c);
    // First live component of a type name, in the loaded scenes and the kept
    // scene, inactive ones included.
    Component* FindComponentByType(const std::string& typeName) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && c->IsAlive() && (includeInactive || c->IsActiveAndEnabled()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    std::vector<Component*> AllComponents() const;
    size_t LiveObjectCount() const;
    void WakeComponent(Component* c);  // Awake + OnEnable where due (lists: ComponentMayRun)
    // The component may have become callable by the frame's passes (its object
    // became active, it was enabled): it joins the passes' lists.
    void ComponentMayRun(Component* c);
    void ActivationChanged(GameObject* root, bool nowActive);
    void ComponentEnabledChanged(Component* c);

    // --- routines and delayed calls --------------------------------------------------
    RoutineId StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(Component* owner);
    size_t RunningRoutineCount() const;
    void ScheduleInvoke(Component* owner, const std::string& op, float delay, float interval);
    bool IsInvoking(const Component* owner, const std::string* op) const;
    void CancelInvoke(const Component* owner, const std::string* op);

    // --- application events ---------------------------------------------------------
    // Handlers registered here stay for the rest of the run.
    void OnFocusChanged(std::function<void(bool)> handler) {
        focusHandlers_.push_back(std::move(handler));
    }
    void OnUnloading(std::function<void()> handler) {
        unloadingHandlers_.push_back(std::move(handler));
    }
    void OnQuitting(std::function<void()> handler) {
        quittingHandlers_.push_back(std::move(handler));
    }
    void OnPauseChanged(std::function<void(bool)> handler) {
        pauseHandlers_.push_back(std::move(handler));
    }
    void SetFocus(bool focused);
    void SetPaused(bool paused);
    bool Focused() const { return focused_; }
    bool Paused() const { return paused_; }
    // Quit notification, then unloading; the scenes are torn down after.
    void Quit();
    bool QuitRequested() const { return quit_; }

    // --- application settings ------------------------------------------------------
    std::filesystem::path dataDirectory;
    std::string packageIdentifier = "com.confectory.game";
    int sleepTimeout = -2;  // -1: never sleep; -2: system setting
    Input input;

  private:
    struct RoutineEntry;
    struct InvokeEntry;
    struct TimedDestroy;
    void RunStarts();
    void RunUpdates();
    void RunInvokes();
    void RunRoutines();
    void RunLateUpdates();
    void FlushDestroyed();
    void DoSceneLoad(int buildIndex);
    void DestroyComponentNow(Component* c);
    void DestroyTreeNow(GameObject* obj);
    bool RoutineDue(const RoutineEntry& e) const;
    void Compact();
    void ForgetComponent(Component* c);

    std::map<int, std::pair<std::string, SceneBuilder>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::optional<int> pendingLoad_;

    std::vector<Component*> components_;
    size_t deadComponents_ = 0;
    uint64_t nextSerial_ = 1;
    // The components one of the frame's passes may call, in the order they
    // were registered: every one the pass would call now is on it (a few it
    // would not may be too; the pass checks each and drops those). A
    // component joins when it may have become callable (registered, woken,
    // enabled, its object active, started) and leaves when found not callable
    // or destroyed, so a pass walks what runs, not every inactive panel.
    class PassList {
      public:
        // Joins in registration order; while the pass walks the list, one
        // joining before the component being called is not called this pass.
        void Add(Component* c, bool Component::*member);
        void Remove(Component* c, bool Component::*member);
        // Calls `fn` on each component in order that `callable` accepts; the
        // rest leave the list.
        template <typename Callable, typename Fn>
        void Walk(bool Component::*member, Callable&& callable, Fn&& fn);
        size_t Size() const { return entries_.size(); }
        // The components on it now, in order.
        std::vector<Component*> Components() const;

      private:
        struct Entry {
            uint64_t serial;
            Component* component;  // nullptr: left
        };
        size_t Find(uint64_t serial) const;
        void Compact();
        std::vector<Entry> entries_;
        size_t cursor_ = 0;
        bool walking_ = false;
        size_t holes_ = 0;
    };
    PassList startList_;
    PassList updateList_;
    PassList lateUpdateList_;
    // The components with application pause, focus or quit calls of their own
    // (the application events skip the rest, whose calls do nothing).
    PassList appEventList_;
    std::vector<std::vector<Component*>> spareLists_;  // ActivationChanged's
    std::vector<Component*> AppEventComponents() const;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::unique_ptr<TimedDestroy>> timedDestroys_;
    int buildDepth_ = 0;
    std::vector<Component*> buildPending_;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;  // by value: one is scheduled every few game seconds

    template <typename T>
    static size_t SlotOf() {
        static const size_t id = Session::NewSlotId();
        return id;
    }
    template <typename T>
    void Own(size_t id, std::unique_ptr<T> service) {
        if (id >= slots_.size()) slots_.resize(id + 1, nullptr);
        if (!slots_[id]) slots_[id] = service.get();
        owned_.push_back(std::shared_ptr<void>(std::move(service)));
    }
    std::vector<std::pair<FrameStage, FrameSystem*>> systems_;  // in the order added
    std::vector<void*> slots_;                                  // by type
    std::vector<std::shared_ptr<void>> owned_;                  // in the order added

    int64_t gameNs_ = 0;
    int64_t eventNs_ = -1;
    FrameCost cost_;
    int64_t realNs_ = 0;
    int64_t fixedAccumulatorNs_ = 0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    int64_t frame_ = 0;

    std::vector<std::function<void(bool)>> focusHandlers_;
    std::vector<std::function<void()>> unloadingHandlers_;
    std::vector<std::function<void()>> quittingHandlers_;
    std::vector<std::function<void(bool)>> pauseHandlers_;
    bool focused_ = true;
    bool paused_ = false;
    bool quit_ = false;

    Engine* previous_ = nullptr;
};

// Static facade over the current engine's clock, in the words the game uses.
struct Time {
    static float time() { return static_cast<float>(Engine::Current().GameTime()); }
    static double timeAsDouble() { return Engine::Current().GameTime(); }
    static float deltaTime() { return Engine::Current().DeltaTime(); }
    static float unscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
    static float realtimeSinceStartup() { return static_cast<float>(Engine::Current().RealTime()); }
    static float timeScale() { return Engine::Current().TimeScale(); }
    static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
    static int64_t frameCount() { return Engine::Current().FrameCount(); }
    static float fixedDeltaTime() { return 0.02f; }
};

// Seconds as integer nanoseconds, rounded to the nearest.
int64_t SecondsToNs(double seconds);

}  // namespace engine

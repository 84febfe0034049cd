/*
 * Pins down the engine's timing and lifetime rules: the order of calls in a frame, waking,
 * routines, delayed calls, scene loads, placement, frame passes, typed slots and playing sounds.
 * Many tests hang recording components and systems in a fresh Engine, step it by hand and compare
 * the shared list of calls with the exact sequence expected. The fixture points that list at its
 * own vector for the length of a test. Since the order is compared entry by entry, a change to
 * when the engine calls something shows up here at once.
 */
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/effects.h"
#include "platform/engine/frame_stepper.h"
#include "platform/engine/log.h"

using namespace engine;

namespace {

// Where the recorders write. It is null outside a running test, and the writers check for that
// before they push.
std::vector<std::string>* g_calls = nullptr;

// Logs its lifecycle calls as label.Call, so several recorders can be told apart in one list. The
// two flags make Start begin a routine or a delayed call, which places those in the frame order
// too.
class Recorder : public Component {
    CONFECTORY_COMPONENT(Recorder)
  public:
    std::string label = "r";
    void Rec(const std::string& what) {
        if (g_calls) g_calls->push_back(label + "." + what);
    }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override {
        Rec("Start");
        if (startRoutine) StartCoroutine(Wait());
        if (invokeOnStart) Invoke("Ping", 0.0f);
    }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void Ping() { Rec("Ping"); }
    void Count() { ++counted; }
    void Add(int v) { counted += v; }
    // Begins inside StartCoroutine, up to the first wait, so RoutineBegin is logged in the middle
    // of Start; the rest follows in a later frame.
    Routine Wait() {
        Rec("RoutineBegin");
        co_await NextFrame{};
        Rec("RoutineResume");
    }
    bool startRoutine = false;
    bool invokeOnStart = false;
    int counted = 0;
};

// The names by which delayed calls find their method. Invoke takes a string, and one that is
// missing here leads to an error when the call falls due, as "Nope" does further down.
const TypeInfo& Recorder::StaticType() {
    static const TypeInfo type{"Recorder",
                               {Op("Ping", &Recorder::Ping), Op("Count", &Recorder::Count),
                                Op("Add", &Recorder::Add, -1000, 1000)}};
    return type;
}

// Logs its name when stepped, which shows where a system's stage falls among the component calls.
class Tracker : public FrameSystem {
  public:
    explicit Tracker(std::string n) : name(std::move(n)) {}
    void Step(float, float) override {
        if (g_calls) g_calls->push_back(name);
    }
    std::string name;
};

using engine::kFrame;  // the runner's 1/60 s frame

// The vector outlives the Engine a test body creates, so calls made while that engine is torn down
// still have a list to go to.
struct EngineTest : ::testing::Test {
    std::vector<std::string> calls;
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
};

}  // namespace

TEST_F(EngineTest, FrameOrderIsFixed) {
    Engine e;
    e.AddSystem(FrameStage::Physics, std::make_unique<Tracker>("physics"));
    e.AddSystem(FrameStage::Tweens, std::make_unique<Tracker>("tweens"));
    e.AddSystem(FrameStage::Saving, std::make_unique<Tracker>("saving"));
    GameObject* go = e.CreateObject("a");
    auto* r = go->AddComponent<Recorder>();
    r->startRoutine = true;
    r->invokeOnStart = true;
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    calls.clear();
    e.Step(std::chrono::milliseconds(20));  // one physics step at time scale 1
    // Start comes before the first Update, and the routine's beginning is nested in it. A delayed
    // call of zero seconds still waits until the Updates are done, but runs in the same frame,
    // ahead of the tweens.
    EXPECT_EQ(calls, (std::vector<std::string>{"physics", "r.Start", "r.RoutineBegin", "r.Update",
                                               "r.Ping", "tweens", "r.LateUpdate", "saving"}));
    calls.clear();
    e.Destroy(go);
    // Too short for another physics step, so "physics" is missing from the list. The object marked
    // for destruction still gets its whole frame, including the routine's second half, and goes
    // after saving.
    e.Step(std::chrono::milliseconds(10));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"r.Update", "r.RoutineResume", "tweens", "r.LateUpdate",
                                        "saving", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(EngineTest, HandlesReadEmptyAfterDestruction) {
    Engine e;
    GameObject* go = e.CreateObject("a");
    GameObject* child = go->CreateChild("b");
    auto* r = child->AddComponent<Recorder>();
    Handle<GameObject> hg(child);
    Handle<Recorder> hr(r);
    e.Destroy(go);
    EXPECT_TRUE(hg);  // destruction happens at the end of the frame
    e.Step(kFrame);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hr);
    // Only the parent was destroyed, but the child and its component went with it, which is what
    // emptied both handles.
    EXPECT_EQ(e.LiveObjectCount(), 0u);
}

TEST_F(EngineTest, BuildScopeWakesAfterTheWholeTreeExists) {
    Engine e;
    GameObject* root;
    {
        Engine::BuildScope scope(e);
        root = e.CreateObject("root");
        root->AddComponent<Recorder>()->label = "root";
        EXPECT_TRUE(calls.empty());
        root->CreateChild("child")->AddComponent<Recorder>()->label = "child";
    }
    // Parents wake before their children, and an object gets Awake and OnEnable together before
    // the next one gets its turn.
    EXPECT_EQ(calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake",
                                               "child.OnEnable"}));
}

TEST_F(EngineTest, DeactivationDisablesAndStopsRoutines) {
    Engine e;
    GameObject* go = e.CreateObject("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(calls.empty());  // woken on first activation
    go->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    r->startRoutine = true;
    e.Step(kFrame);
    // The step ran Start, which began the routine; it now waits for the next frame and so counts
    // as running.
    EXPECT_EQ(e.RunningRoutineCount(), 1u);
    go->SetActive(false);
    // Stopped by the deactivation itself, without another step; the second half of the routine
    // never runs.
    EXPECT_EQ(e.RunningRoutineCount(), 0u);
    EXPECT_EQ(calls.back(), "r.OnDisable");
}

TEST_F(EngineTest, WaitsCountGameOrRealTime) {
    Engine e;
    struct Waiter : Recorder {
        Routine Game() {
            co_await WaitSeconds{0.05f};
            gameDone = Engine::Current().FrameCount();
        }
        Routine Real() {
            co_await WaitRealSeconds{0.05f};
            realDone = Engine::Current().FrameCount();
        }
        // Minus one marks a wait that has not ended, which a frame number cannot be mistaken for.
        int64_t gameDone = -1, realDone = -1;
    };
    auto* w = e.CreateObject("w")->AddComponent<Waiter>();
    e.SetTimeScale(0.5f);
    w->StartCoroutine(w->Game());
    w->StartCoroutine(w->Real());
    for (int i = 0; i < 10; ++i) e.Step(kFrame);
    EXPECT_EQ(w->realDone, 3);  // three frames of 1/60 s
    EXPECT_EQ(w->gameDone, 6);  // twice as many at half speed
}

TEST_F(EngineTest, DelayedCallsByName) {
    Engine e;
    auto* r = e.CreateObject("a")->AddComponent<Recorder>();
    r->InvokeRepeating("Count", 1.0f, 2.0f);
    EXPECT_TRUE(r->IsInvoking("Count"));
    EXPECT_FALSE(r->IsInvoking("Ping"));
    for (int i = 0; i < 60 * 5; ++i) e.Step(kFrame);  // 5 s: calls at 1, 3, 5
    EXPECT_EQ(r->counted, 3);
    r->CancelInvoke("Count");
    EXPECT_FALSE(r->IsInvoking());
    // Begins only here, so the single line expected below has to come from the unknown name.
    LogCapture log;
    r->Invoke("Nope", 0.0f);
    EXPECT_TRUE(r->IsInvoking("Nope"));  // by its name, until it is due
    e.Step(kFrame);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("Recorder.Nope"), std::string::npos);
    // The call that failed is dropped too; it is not tried again in later frames.
    EXPECT_FALSE(r->IsInvoking());
}

TEST_F(EngineTest, SceneLoadIsDeferredAndKeepsKeptObjects) {
    Engine e;
    // The function is the scene's content: it runs when the scene is loaded, not when it is
    // registered.
    e.RegisterScene(0, "first", [](Scene& s) {
        s.CreateObject("boot")->AddComponent<Recorder>()->label = "boot";
    });
    e.RegisterScene(1, "level", [](Scene& s) {
        s.CreateObject("lvl")->AddComponent<Recorder>()->label = "lvl";
    });
    e.LoadSceneNow(0);
    GameObject* keeper = e.CreateObject("keeper");
    e.DontDestroyOnLoad(keeper);
    // Only asks for the change. The old scene stays active until the end of the next step, as the
    // check right after this shows.
    e.LoadScene(1);
    EXPECT_EQ(e.ActiveScene()->BuildIndex(), 0);
    calls.clear();
    e.Step(kFrame);
    EXPECT_EQ(e.ActiveScene()->BuildIndex(), 1);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "boot.OnDestroy"), calls.end());
    // The new scene's objects are woken as the last act of the step; their Start is left to the
    // frame after.
    EXPECT_EQ(calls.back(), "lvl.OnEnable");
    EXPECT_TRUE(keeper->IsAlive());
    EXPECT_NE(e.FindComponentByType("Recorder"), nullptr);
}

TEST_F(EngineTest, ReparentingKeepsWorldPlacement) {
    Engine e;
    GameObject* a = e.CreateObject("a");
    a->localPosition = {1, 2, 3};
    a->localScale = glm::vec3(2.0f);
    GameObject* b = e.CreateObject("b");
    b->localPosition = {5, 0, 0};
    b->SetParent(a, true);
    EXPECT_NEAR(b->Position().x, 5.0f, 1e-5f);
    // The parent sits at x = 1 with scale 2, so keeping world x = 5 takes a local x of (5 - 1) / 2
    // = 2. The local scale is halved likewise, so the world scale stays 1.
    EXPECT_NEAR(b->localPosition.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b->LossyScale().x, 1.0f, 1e-5f);
    b->SetParent(nullptr, true);
    EXPECT_NEAR(b->localPosition.x, 5.0f, 1e-5f);
}

TEST_F(EngineTest, ChainedDelaysKeepToTheirDueTimeWhateverTheFrameLength) {
    // A repeating call that schedules a follow-up must see the same times with
    // long frames as with short ones.
    struct Chain : Recorder {
        void Tick() { Invoke("Tock", 0.5f); }
        void Tock() { tocks.push_back(Engine::Current().EventTimeNs()); }
        std::vector<int64_t> tocks;
    };
    // Recorder's own table has no Tick or Tock, so a call by name would not find them. ChainT
    // reports this table as its type instead.
    static const TypeInfo chainType{"Chain", {Op("Tick", &Chain::Tick), Op("Tock", &Chain::Tock)}};
    struct ChainT : Chain {
        const TypeInfo& Type() const override { return chainType; }
    };
    std::vector<int64_t> seen[2];
    for (int run = 0; run < 2; ++run) {
        Engine e;
        // Raised to ten seconds so that the 0.7 s frames of the second run are not cut short.
        e.maxFrameRealNs = 10'000'000'000;
        auto* c = e.CreateObject("c")->AddComponent<ChainT>();
        c->InvokeRepeating("Tick", 1.0f, 2.0f);
        // The long frame from 4.9 to 5.6 s holds both the Tick due at 5.0 and the Tock it
        // schedules for 5.5. The delay therefore has to count from the time the Tick was due;
        // counted from the end of the frame it would give 6.1.
        auto frame = run == 0 ? engine::kFrame : std::chrono::nanoseconds(700'000'000);
        while (e.GameTimeNs() < 9'000'000'000) e.Step(frame);
        seen[run] = c->tocks;
    }
    // Ticks at 1, 3, 5 and 7 s lead to these. The Tick at 9 s cannot add a fifth, because its
    // follow-up at 9.5 lies past the end of both runs.
    ASSERT_EQ(seen[0].size(), 4u);  // 1.5, 3.5, 5.5, 7.5
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0][0], 1'500'000'000);
}

TEST_F(EngineTest, SiblingIndexReordersChildren) {
    Engine e;
    GameObject* p = e.CreateObject("p");
    GameObject* a = p->CreateChild("a");
    GameObject* b = p->CreateChild("b");
    // Moves b in front of a, and a slips back to index 1 without being touched itself.
    b->SetSiblingIndex(0);
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(p->GetChild(1), a);
    EXPECT_EQ(b->Parent(), p);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
}

TEST_F(EngineTest, ActiveInHierarchyFollowsParentsThroughMovesAndToggles) {
    Engine e;
    GameObject* a = e.CreateObject("a");
    GameObject* b = a->CreateChild("b");
    GameObject* c = b->CreateChild("c");
    GameObject* other = e.CreateObject("other");
    a->SetActive(false);
    EXPECT_FALSE(c->ActiveInHierarchy());
    b->SetActive(false);
    // Switching the parent on again does not override b's own flag: an object is active only if it
    // and all its ancestors are.
    a->SetActive(true);
    EXPECT_FALSE(c->ActiveInHierarchy());  // b itself is still off
    b->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
    other->SetActive(false);
    // Moving a subtree re-evaluates everything below it: c turns inactive through its new
    // grandparent although neither its own flag nor b's has changed.
    b->SetParent(other);
    EXPECT_FALSE(c->ActiveInHierarchy());
    b->SetParent(nullptr);
    EXPECT_TRUE(c->ActiveInHierarchy());
    GameObject* d = other->CreateChild("d");
    EXPECT_FALSE(d->ActiveInHierarchy());
}

namespace {
// Three classes: none of the frame calls, Update only, and one that inherits
// its LateUpdate from a base between it and Component.
class Quiet : public Component {
    CONFECTORY_COMPONENT(Quiet)
};
const TypeInfo& Quiet::StaticType() {
    static const TypeInfo type{"Quiet"};
    return type;
}
class Updating : public Quiet {
  public:
    void Update() override { ++updates; }
    int updates = 0;
};
class LateFromBase : public Updating {
  public:
    void LateUpdate() override { ++lates; }
    int lates = 0;
};
// Overrides nothing itself, yet belongs to both passes through its bases.
class LateOnly : public LateFromBase {};
class Focused : public Quiet {
  public:
    void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
    std::vector<bool> seen;
};
}  // namespace

TEST_F(EngineTest, FramePassesFollowTheOverridesOfTheClass) {
    // Which passes a class takes part in is settled at compile time from the methods it overrides
    // or inherits.
    static_assert(!FramePassesOf<Quiet>::update && !FramePassesOf<Quiet>::lateUpdate);
    static_assert(FramePassesOf<Updating>::update && !FramePassesOf<Updating>::lateUpdate);
    static_assert(FramePassesOf<LateOnly>::update && FramePassesOf<LateOnly>::lateUpdate);
    Engine e;
    GameObject* go = e.CreateObject("a");
    auto* quiet = go->AddComponent<Quiet>();
    auto* updating = go->AddComponent<Updating>();
    auto* late = go->AddComponent<LateOnly>();
    // AddComponent has carried the class's answers over to the object, where they can be read at
    // run time.
    EXPECT_FALSE(quiet->wantsUpdate || quiet->wantsLateUpdate);
    EXPECT_TRUE(updating->wantsUpdate && !updating->wantsLateUpdate);
    for (int i = 0; i < 3; ++i) e.Step(kFrame);
    EXPECT_EQ(updating->updates, 3);
    EXPECT_EQ(late->updates, 3);
    EXPECT_EQ(late->lates, 3);
    // Application events reach the components with calls of their own, while
    // active: the others are not visited.
    static_assert(FramePassesOf<Focused>::appEvents && !FramePassesOf<LateOnly>::appEvents);
    auto* focused = go->AddComponent<Focused>();
    auto* asleep = e.CreateObject("b")->AddComponent<Focused>();
    asleep->gameObject()->SetActive(false);
    // One of the two is inactive now, so it misses the loss of focus and later sees only the
    // return: {true} against {false, true}.
    e.SetFocus(false);
    asleep->gameObject()->SetActive(true);
    e.SetFocus(true);
    EXPECT_EQ(focused->seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(asleep->seen, (std::vector<bool>{true}));
}

namespace {
// A recorder that runs something of the test's in its Update.
class Hooked : public Recorder {
  public:
    // Runs after the call has been logged, so a component's own Update stands in the list ahead of
    // whatever the hook sets off.
    std::function<void()> onUpdate;
    void Update() override {
        Recorder::Update();
        if (onUpdate) onUpdate();
    }
};
}  // namespace

// The passes walk only what may run; whatever becomes active, enabled or
// inactive, even during a pass, is called as a walk over every component in
// the order they were added would call it.
TEST_F(EngineTest, PassesFollowActivationInTheOrderComponentsWereAdded) {
    Engine e;
    GameObject* holder = e.CreateObject("holder");
    holder->SetActive(false);
    auto add = [&](const char* label, GameObject* parent) {
        auto* r = e.CreateObject(label, parent)->AddComponent<Hooked>();
        r->label = label;
        return r;
    };
    Hooked* a = add("a", nullptr);
    Hooked* b = add("b", holder);  // asleep under an inactive parent
    Hooked* c = add("c", nullptr);
    // Steps one frame and returns only the Start, Update and LateUpdate entries; "Update" matches
    // both of the last two. Waking, disabling and destruction are left out, so the lists show the
    // passes alone.
    auto frame = [&] {
        calls.clear();
        e.Step(kFrame);
        std::vector<std::string> out;
        for (auto& s : calls)  // the passes' calls only
            if (s.find("Start") != std::string::npos || s.find("Update") != std::string::npos)
                out.push_back(s);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(frame(),
              (V{"a.Start", "c.Start", "a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"}));
    // Moved out from under its inactive parent: woken, started, in its place.
    b->gameObject()->SetParent(nullptr);
    // Woken last, b still runs between a and c: the place in a pass comes from when the component
    // was added, not from when it became active.
    EXPECT_EQ(frame(), (V{"b.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                          "b.LateUpdate", "c.LateUpdate"}));
    // During a pass: one made active after the caller is called in the same
    // pass, one before it from the next pass on; one disabled is not called.
    b->gameObject()->SetActive(false);
    a->onUpdate = [&] { b->gameObject()->SetActive(true); };
    c->onUpdate = [&] {
        a->gameObject()->SetActive(false);
        a->gameObject()->SetActive(true);
        c->SetEnabled(false);
    };
    // Switched off and on again by c, a has had its turn and gets no second Update, but it is back
    // for LateUpdate. With c disabled by its own hook, no c.LateUpdate follows. No b.Start appears
    // either, since b started in an earlier frame.
    EXPECT_EQ(frame(), (V{"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate"}));
    a->onUpdate = nullptr;
    c->onUpdate = nullptr;
    EXPECT_EQ(frame(), (V{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    c->SetEnabled(true);
    // Destroyed during the pass before its turn: not called; one added by an
    // Update starts the next frame, after the others.
    Hooked* d = nullptr;
    // The hook stays set for the next frame too; the flag keeps it from destroying and adding
    // again.
    bool once = true;
    b->onUpdate = [&] {
        if (!once) return;
        once = false;
        e.DestroyImmediate(c->gameObject());
        d = add("d", nullptr);
    };
    EXPECT_EQ(frame(), (V{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    ASSERT_NE(d, nullptr);
    // All of d's calls begin here: its Start precedes every Update of the frame, and its own
    // Update comes last, because it was added last.
    EXPECT_EQ(frame(), (V{"d.Start", "a.Update", "b.Update", "d.Update", "a.LateUpdate",
                          "b.LateUpdate", "d.LateUpdate"}));
}

TEST_F(EngineTest, SystemsAndServicesHaveOneTypedSlotEach) {
    Engine e;
    EXPECT_EQ(e.FindSystem<Tracker>(), nullptr);
    Tracker* first = e.AddSystem(FrameStage::Tweens, std::make_unique<Tracker>("first"));
    e.AddSystem(FrameStage::Tweens, std::make_unique<Tracker>("second"));
    EXPECT_EQ(e.FindSystem<Tracker>(), first);  // the first of a type keeps the slot
    e.Step(kFrame);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));  // both are stepped
    EXPECT_EQ(e.FindService<std::string>(), nullptr);
    // Asking through Service makes the object on first use, whereas FindService only looks, which
    // is why it gave null just before. Afterwards both lead to the same object.
    e.Service<std::string>() = "made once";
    EXPECT_EQ(*e.FindService<std::string>(), "made once");
    EXPECT_EQ(&e.Service<std::string>(), e.FindService<std::string>());
}

// The host asks each frame which sources sound: a source started, stopped,
// started again, run out or destroyed is seen as a walk of every one would.
TEST_F(EngineTest, PlayingSourcesFollowPlayStopAndDestruction) {
    Engine e;
    // A tenth of a second long, so the 200 ms step below outlasts it while a single frame does
    // not.
    auto clip = std::make_shared<AudioClip>(AudioClip{"tune", 0.1f});
    auto* music = e.CreateObject("music")->AddComponent<AudioSource>();
    music->clip = clip;
    music->loop = true;
    GameObject* blipObject = e.CreateObject("blip");
    auto* blip = blipObject->AddComponent<AudioSource>();
    blip->clip = clip;
    auto playing = [&] {
        std::vector<std::string> names;
        AudioLog::Of(e).ForEachPlaying(
            [&](AudioSource& s) { names.push_back(s.gameObject()->name); });
        return names;
    };
    EXPECT_TRUE(playing().empty());
    music->Play();
    blip->Play();
    blip->PlayOneShot(clip);  // once on the list however often it plays
    EXPECT_EQ(playing(), (std::vector<std::string>{"music", "blip"}));
    e.Step(std::chrono::milliseconds(200));  // the blip has run out; the loop goes on
    EXPECT_EQ(playing(), (std::vector<std::string>{"music"}));
    music->Stop();
    EXPECT_TRUE(playing().empty());
    music->Play();
    blip->PlayOneShot(clip);
    EXPECT_EQ(playing(), (std::vector<std::string>{"music", "blip"}));
    e.Destroy(blipObject);
    // One frame is far shorter than the clip, so the blip leaves the list because it was destroyed
    // and not because it ran out.
    e.Step(kFrame);
    EXPECT_EQ(playing(), (std::vector<std::string>{"music"}));
}

/*
 * Runs a game's frames: it owns the active scene and a kept one that outlives scene loads, and
 * drives components through life cycle, routines, delayed calls and destruction. Components
 * register here, wait in pass lists ordered by serial, and move from the start list to the update
 * lists once started. Step is the frame: physics, starts, updates, delayed calls, routines,
 * tweens, late updates, saving, then queued destruction and a pending scene load. Game code runs
 * inside these loops and may change the same lists, so removals leave marks or holes that are
 * cleared up afterwards.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

#include "platform/engine/dispatch.h"
#include "platform/engine/log.h"

namespace engine {
namespace {
// One current engine per thread. An engine saves the pointer it finds here and puts it back when
// destroyed, so engines nested on a thread must end in reverse order.
thread_local Engine* g_current = nullptr;
// Waits compare with a little slack so that a wait of exactly k frames is k frames.
constexpr int64_t kWaitSlackNs = 1000;

// The live components of `obj`'s tree, parents first, and its objects too
// when `objects` is given.
void CollectTree(GameObject* obj, std::vector<GameObject*>* objects,
                 std::vector<Component*>& components) {
    if (objects) objects->push_back(obj);
    for (auto& c : obj->Components())
        if (c->IsAlive()) components.push_back(c.get());
    for (auto& ch : obj->Children()) CollectTree(ch.get(), objects, components);
}

template <typename Fn>
void CallSafely(const char* what, Component* c, Fn&& fn) {
    // The name is built only when the call throws; an exception is logged and the pass goes on
    // with the next component.
    Guarded(std::forward<Fn>(fn), [&] { return std::string(what) + " of " + c->Type().Name(); });
}
}  // namespace

// Rounds to the nearest nanosecond instead of truncating, so 0.02 s becomes 20000000 even when the
// double lies just below it.
int64_t SecondsToNs(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

// --- routines ------------------------------------------------------------------------

struct Engine::RoutineEntry {
    // Owned by the engine. Whoever destroys the coroutine also empties the handle and sets done,
    // so it is not destroyed a second time.
    Routine::HandleType handle;
    Component* owner = nullptr;
    std::weak_ptr<void> token;
    uint64_t id = 0;
    // The frame in which it last paused; RoutineDue lets it go on only in a later one.
    int64_t suspendFrame = 0;
    bool running = false;
    bool done = false;
    // Set when a routine is stopped from within its own run: its frame cannot be destroyed while
    // it executes, so that waits until resume() returns.
    bool stopRequested = false;
};

struct Engine::InvokeEntry {
    Component* owner = nullptr;
    std::weak_ptr<void> token;
    // The owner's operation, looked up when scheduled (a class's operations
    // never change); the name is kept only when it has none of that name.
    const Operation* operation = nullptr;
    std::string missing;
    int64_t dueNs = 0;
    int64_t intervalNs = -1;
    bool cancelled = false;
    const std::string& Name() const { return operation ? operation->name : missing; }
};

struct Engine::TimedDestroy {
    Handle<GameObject> object;
    Handle<Component> component;
    int64_t dueNs = 0;
};

void Routine::promise_type::unhandled_exception() noexcept {
    LogDispatchFailure("A timed routine", std::current_exception());
}

Routine::Awaiter Routine::promise_type::await_transform(WaitSeconds w) noexcept {
    auto& e = Engine::Current();
    return {this, WakeKind::GameTime, e.EventTimeNs() + SecondsToNs(w.seconds)};
}
Routine::Awaiter Routine::promise_type::await_transform(WaitRealSeconds w) noexcept {
    auto& e = Engine::Current();
    return {this, WakeKind::RealTime, e.RealTimeNs() + SecondsToNs(w.seconds)};
}
Routine::Awaiter Routine::promise_type::await_transform(NextFrame) noexcept {
    return {this, WakeKind::NextFrame, 0};
}
Routine::Awaiter Routine::promise_type::await_transform(WaitUntil w) noexcept {
    // Moved into the promise, where RoutineDue finds it and calls it once a frame until it holds.
    condition = std::move(w.condition);
    return {this, WakeKind::Condition, 0};
}

// --- scenes ----------------------------------------------------------------------------

Scene::~Scene() = default;

GameObject* Scene::CreateObject(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    AdoptRoot(std::move(obj));
    return raw;
}

// Searches depth first, root by root, so with duplicate names the first root's whole tree comes
// before the second root.
GameObject* Scene::Find(const std::string& name) const {
    for (auto& r : roots_) {
        if (r->name == name) return r.get();
        if (auto* f = r->Find(name)) return f;
    }
    return nullptr;
}

// Hands ownership to the caller; a caller that ignores the result destroys the object, which is
// how DestroyTreeNow frees a root. The object must be a root of this scene.
std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == obj; });
    assert(it != roots_.end());
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> obj, int index) {
    obj->SetParentRaw(nullptr);
    obj->SetScene(this);
    obj->RefreshHierarchy();
    int n = static_cast<int>(roots_.size());
    // A negative or too large index means the end: with three roots, both -1 and 7 become 3.
    if (index < 0 || index > n) index = n;
    roots_.insert(roots_.begin() + index, std::move(obj));
}

void Scene::DestroyAll() {
    roots_.clear();
}

// --- engine ------------------------------------------------------------------------------

Engine::Engine() : kept_(std::make_unique<Scene>(-1, "DontDestroyOnLoad")) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Tear the scenes down with their destruction calls while the systems still exist.
    if (active_) {
        // Works from a copy of the root pointers, because DestroyTreeNow takes each root out of
        // the scene's own list.
        std::vector<GameObject*> roots;
        for (auto& r : active_->Roots()) roots.push_back(r.get());
        for (auto* r : roots) DestroyTreeNow(r);
    }
    std::vector<GameObject*> kept;
    for (auto& r : kept_->Roots()) kept.push_back(r.get());
    for (auto* r : kept) DestroyTreeNow(r);
    // Routines the destruction calls did not stop still hold coroutine frames; finished entries
    // have an empty handle and are passed over.
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    active_.reset();
    kept_.reset();
    systems_.clear();
    slots_.clear();
    while (!owned_.empty()) owned_.pop_back();  // the latest first
    g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
Engine* Engine::CurrentOrNull() {
    return g_current;
}

// Makes the engine current on the calling thread for the life of the scope, then restores what was
// there, which may be nullptr.
Engine::ThreadScope::ThreadScope(Engine* engine) : previous_(g_current) {
    g_current = engine;
}
Engine::ThreadScope::~ThreadScope() {
    g_current = previous_;
}

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    builders_[buildIndex] = {std::move(name), std::move(builder)};
}

void Engine::LoadScene(int buildIndex) {
    // Only noted here: Step loads it at the end of the frame, so the running passes keep their
    // objects. A second request in the same frame replaces the first.
    pendingLoad_ = buildIndex;
}

void Engine::LoadSceneNow(int buildIndex) {
    DoSceneLoad(buildIndex);
}

void Engine::DoSceneLoad(int buildIndex) {
    // Cleared before any game code runs, so a load requested by a destruction call or by the
    // builder is kept for a later frame.
    pendingLoad_.reset();
    auto it = builders_.find(buildIndex);
    // An unknown index is logged and leaves the present scene in place.
    if (it == builders_.end()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    if (active_) {
        std::vector<GameObject*> roots;
        for (auto& r : active_->Roots()) roots.push_back(r.get());
        for (auto* r : roots) DestroyTreeNow(r);
        active_.reset();
    }
    // Made active before the builder runs, so objects the builder creates through the engine
    // without a parent land in the new scene.
    active_ = std::make_unique<Scene>(buildIndex, it->second.first);
    BuildScope scope(*this);
    it->second.second(*active_);
}

// Moves the whole tree that holds the object, from its topmost parent down, to the kept scene,
// which DoSceneLoad does not touch. An object already there is left alone.
void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->Parent()) obj = obj->Parent();
    Scene* s = obj->OwnerScene();
    if (!s || s == kept_.get()) return;
    kept_->AdoptRoot(s->ReleaseRoot(obj));
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    out.push_back(kept_.get());
    return out;
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    if (parent) return parent->CreateChild(std::move(name));
    // An object without a parent needs a scene to own it, so one is made when none has been loaded
    // yet.
    if (!active_) active_ = std::make_unique<Scene>(-1, "Untitled");
    return active_->CreateObject(std::move(name));
}

GameObject* Engine::Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                                const glm::quat& rotation, GameObject* parent) {
    BuildScope scope(*this);
    GameObject* obj = CreateObject(tmpl.name, parent);
    if (tmpl.build) tmpl.build(*obj);
    // Placed after the template's build, so the placement given here wins over one the template
    // set on its root.
    obj->SetPosition(position);
    obj->SetRotation(rotation);
    return obj;
}

GameObject* Engine::Instantiate(const ObjectTemplate& tmpl, GameObject* parent) {
    BuildScope scope(*this);
    GameObject* obj = CreateObject(tmpl.name, parent);
    if (tmpl.build) tmpl.build(*obj);
    return obj;
}

void Engine::BeginBuild() {
    ++buildDepth_;
}

// Wakes the components gathered during a build, once the outermost build ends: going from depth 2
// to 1 does nothing yet. Each then sees the finished tree in its Awake.
void Engine::EndBuild() {
    assert(buildDepth_ > 0);
    if (--buildDepth_ > 0) return;
    // Taken out first, since the calls below may begin another build that fills buildPending_
    // again.
    auto pending = std::move(buildPending_);
    buildPending_.clear();
    for (Component* c : pending)
        if (c->IsAlive()) WakeComponent(c);
}

// --- the passes' lists ---------------------------------------------------------------------

size_t Engine::PassList::Find(uint64_t serial) const {
    // Binary search, which works because entries stay sorted by serial and a hole keeps the serial
    // of the component that left it.
    return static_cast<size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), serial,
                         [](const Entry& e, uint64_t s) { return e.serial < s; }) -
        entries_.begin());
}

// Puts a component at the place its serial gives it, so the passes call in registration order
// however often it leaves and returns. The member flag tells whether it is listed, which makes a
// second Add do nothing.
void Engine::PassList::Add(Component* c, bool Component::*member) {
    if (c->*member) return;
    c->*member = true;
    // The newest usually: at the end.
    if (entries_.empty() || entries_.back().serial < c->serial) {
        entries_.push_back({c->serial, c});
        return;
    }
    size_t at = Find(c->serial);
    if (at < entries_.size() && entries_[at].serial == c->serial) {
        entries_[at].component = c;  // back in its old place
        --holes_;
        return;
    }
    // Inserting at or before the cursor moves the entry being called one place on, so the cursor
    // follows it. With the cursor at 3 and an insert at 1, the current entry is now at 4; without
    // the step it would be called twice.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {c->serial, c});
    if (walking_ && at <= cursor_) ++cursor_;  // before the one being called: next pass
}

// Leaves a hole instead of erasing, so a Walk in progress keeps its position and later entries do
// not shift under it.
void Engine::PassList::Remove(Component* c, bool Component::*member) {
    if (!(c->*member)) return;
    c->*member = false;
    size_t at = Find(c->serial);
    if (at < entries_.size() && entries_[at].component == c) {
        entries_[at].component = nullptr;
        ++holes_;
    }
    // A list no pass walks (or a long one) drops its holes as they pile up.
    if (!walking_ && holes_ > 64 && holes_ * 2 > entries_.size()) Compact();
}

void Engine::PassList::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.component == nullptr; }),
                   entries_.end());
    holes_ = 0;
}

std::vector<Component*> Engine::PassList::Components() const {
    std::vector<Component*> out;
    out.reserve(entries_.size() - holes_);
    for (const Entry& e : entries_)
        if (e.component) out.push_back(e.component);
    return out;
}

template <typename Callable, typename Fn>
void Engine::PassList::Walk(bool Component::*member, Callable&& callable, Fn&& fn) {
    // One walk at a time per list, since the cursor is a member that Add adjusts.
    assert(!walking_);
    walking_ = true;
    // Components joining during the pass behind the one being called are
    // called in this pass too.
    for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) {
        Component* c = entries_[cursor_].component;
        if (!c) continue;
        // A component that is not callable, or whose call returns false, leaves the list, so idle
        // ones cost nothing in later passes. ComponentMayRun brings it back when it is enabled.
        // The entry is then fetched anew by cursor, because the call may have grown the vector or
        // moved the cursor.
        if (callable(c) && fn(c)) continue;
        // A call may have destroyed it (then it has left the list already).
        Entry& e = entries_[cursor_];
        if (!e.component) continue;
        e.component->*member = false;
        e.component = nullptr;
        ++holes_;
    }
    walking_ = false;
    if (holes_ > 0) Compact();
}

void Engine::ComponentMayRun(Component* c) {
    // Only this engine's live components.
    if (c->registryIndex >= components_.size() || components_[c->registryIndex] != c ||
        !c->IsAlive())
        return;
    // An unstarted component goes on the start list alone; RunStarts comes back here after setting
    // started to put it on the update lists.
    if (!c->started) {
        startList_.Add(c, &Component::inStartList);
        return;
    }
    if (c->wantsUpdate) updateList_.Add(c, &Component::inUpdateList);
    if (c->wantsLateUpdate) lateUpdateList_.Add(c, &Component::inLateUpdateList);
}

void Engine::RegisterComponent(Component* c) {
    c->registryIndex = components_.size();
    components_.push_back(c);
    // Given before the Add calls, which sort by it. Serials only grow, so a new component normally
    // goes to the end of a list.
    c->serial = nextSerial_++;
    startList_.Add(c, &Component::inStartList);
    if (c->wantsAppEvents) appEventList_.Add(c, &Component::inAppEventList);
    WakeComponent(c);
}

// Brings a component as far as its state allows: Awake once in its life, then OnEnable if it is
// enabled and not already told so. On an inactive object it does nothing, and ActivationChanged
// calls it again later. During a build it is only queued for EndBuild.
void Engine::WakeComponent(Component* c) {
    if (buildDepth_ > 0) {
        buildPending_.push_back(c);
        return;
    }
    GameObject* go = c->gameObject();
    if (!go || !go->ActiveInHierarchy() || !c->IsAlive()) return;
    if (!c->awoken) {
        c->awoken = true;
        CallSafely("Awake", c, [c] { c->Awake(); });
    }
    // Checked afresh because Awake may have disabled or destroyed the component or switched off
    // its object. The flag is set before the call so that a toggle inside OnEnable finds the right
    // state.
    if (c->IsAlive() && c->Enabled() && go->ActiveInHierarchy() && !c->enableCalled) {
        c->enableCalled = true;
        CallSafely("OnEnable", c, [c] { c->OnEnable(); });
    }
    // Already on the passes' lists: every way here put it there first (its
    // registering, its object's activation in RefreshHierarchy, its enabling).
    assert(c->registryIndex >= components_.size() || components_[c->registryIndex] != c ||
           !c->IsAlive() ||
           (c->started ? (!c->wantsUpdate || c->inUpdateList) &&
                             (!c->wantsLateUpdate || c->inLateUpdateList)
                       : c->inStartList));
}

// Follows a change of an object's activity through its tree, parents first: waking on the way up,
// stopping routines and calling OnDisable on the way down. During a build, activated components
// are only queued for EndBuild.
void Engine::ActivationChanged(GameObject* root, bool nowActive) {
    if (buildDepth_ > 0) {
        if (nowActive) CollectTree(root, nullptr, buildPending_);
        return;
    }
    // A list of those kept from call to call (the calls below may toggle
    // other objects and come back here: each takes its own).
    std::vector<Component*> comps;
    if (!spareLists_.empty()) {
        comps = std::move(spareLists_.back());
        spareLists_.pop_back();
    }
    // Returns the list to the spares on leaving, emptied but with its capacity, so repeated
    // toggles need not allocate.
    struct GiveBack {
        std::vector<std::vector<Component*>>& spare;
        std::vector<Component*>& list;
        ~GiveBack() {
            list.clear();
            spare.push_back(std::move(list));
        }
    } giveBack{spareLists_, comps};
    CollectTree(root, nullptr, comps);
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        if (nowActive) {
            // An earlier component's call may have switched this object off again.
            if (c->gameObject()->ActiveInHierarchy()) WakeComponent(c);
        } else {
            // Deactivating the object ends its routines but leaves delayed calls scheduled.
            // Disabling just the component, in ComponentEnabledChanged, stops neither.
            StopRoutines(c);
            if (c->enableCalled) {
                c->enableCalled = false;
                CallSafely("OnDisable", c, [c] { c->OnDisable(); });
            }
        }
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    // Comes before the early return, so a component enabled during a build or on an inactive
    // object still joins the pass lists.
    if (c->Enabled()) ComponentMayRun(c);
    if (!c->gameObject() || !c->gameObject()->ActiveInHierarchy() || buildDepth_ > 0) return;
    if (c->Enabled()) {
        WakeComponent(c);
    } else if (c->enableCalled) {
        // OnDisable is called only after an OnEnable, so the two stay paired; a component never
        // woken gets neither.
        c->enableCalled = false;
        CallSafely("OnDisable", c, [c] { c->OnDisable(); });
    }
}

Component* Engine::FindComponentByType(const std::string& typeName) const {
    // Takes the first match in registry order; the slots of destroyed components are null until
    // Compact removes them.
    for (Component* c : components_)
        if (c && c->IsAlive() && c->Type().Name() == typeName) return c;
    return nullptr;
}

std::vector<Component*> Engine::AllComponents() const {
    std::vector<Component*> out;
    for (Component* c : components_)
        if (c && c->IsAlive()) out.push_back(c);
    return out;
}

namespace {
size_t CountTree(const GameObject& o) {
    size_t n = 1;
    for (auto& c : o.Children()) n += CountTree(*c);
    return n;
}
}  // namespace

// Counts the objects of the active and kept scenes with all their children, inactive ones
// included.
size_t Engine::LiveObjectCount() const {
    size_t n = 0;
    for (const Scene* s : LoadedScenes())
        for (auto& r : s->Roots()) n += CountTree(*r);
    return n;
}

// Queues the object for the end of the frame, so it stays usable through the remaining passes.
// With a delay it goes on the timed list instead and joins the queue when due. The request flag
// keeps it from being queued twice.
void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    if (delay > 0.0f) {
        auto t = std::make_unique<TimedDestroy>();
        t->object = obj;
        t->dueNs = EventTimeNs() + SecondsToNs(delay);
        timedDestroys_.push_back(std::move(t));
        return;
    }
    if (obj->destroyRequested) return;
    obj->destroyRequested = true;
    destroyQueue_.push_back(obj);
}

void Engine::Destroy(Component* component, float delay) {
    if (!component || !component->IsAlive()) return;
    if (delay > 0.0f) {
        auto t = std::make_unique<TimedDestroy>();
        t->component = component;
        t->dueNs = EventTimeNs() + SecondsToNs(delay);
        timedDestroys_.push_back(std::move(t));
        return;
    }
    if (component->destroyRequested) return;
    component->destroyRequested = true;
    // Components have a queue of their own, which FlushDestroyed empties before the objects in
    // each round.
    componentDestroyQueue_.push_back(component);
}

void Engine::DestroyImmediate(GameObject* obj) {
    if (obj && obj->IsAlive()) DestroyTreeNow(obj);
}

// Ends one component at once: OnDisable if it was enabled, OnDestroy only if it ever woke. Those
// calls come first, while it still counts as alive. Its routines and delayed calls follow, then
// the registry forgets it, and only after that does its object let go of it.
void Engine::DestroyComponentNow(Component* c) {
    if (!c->IsAlive()) return;
    if (c->enableCalled) {
        c->enableCalled = false;
        CallSafely("OnDisable", c, [c] { c->OnDisable(); });
    }
    if (c->awoken) CallSafely("OnDestroy", c, [c] { c->OnDestroy(); });
    StopRoutines(c);
    CancelInvoke(c, nullptr);
    c->MarkDead();
    ForgetComponent(c);
    if (GameObject* go = c->gameObject()) go->DetachComponent(c);
}

// Ends a whole tree at once, parents first. Every OnDisable runs before the first OnDestroy, so an
// OnDestroy finds no part of the tree still enabled. Systems hear of each object while its memory
// still exists.
void Engine::DestroyTreeNow(GameObject* obj) {
    if (!obj->IsAlive()) return;
    std::vector<GameObject*> objs;
    std::vector<Component*> comps;
    CollectTree(obj, &objs, comps);
    // Mark first, so that nothing started by a destruction call reaches the tree.
    for (GameObject* o : objs) o->destroyRequested = true;
    for (Component* c : comps) {
        if (c->IsAlive() && c->enableCalled) {
            c->enableCalled = false;
            CallSafely("OnDisable", c, [c] { c->OnDisable(); });
        }
    }
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        if (c->awoken) CallSafely("OnDestroy", c, [c] { c->OnDestroy(); });
        StopRoutines(c);
        CancelInvoke(c, nullptr);
        c->MarkDead();
    }
    for (auto& [stage, s] : systems_)
        for (GameObject* o : objs) s->OnObjectDestroyed(o);
    for (Component* c : comps) ForgetComponent(c);
    obj->KillTree();
    // Release the memory: detach from the tree that owns it.
    if (GameObject* p = obj->Parent()) {
        // The returned ownership is dropped on purpose, which frees the object with its children.
        // Nothing here may use obj after this.
        p->ReleaseChild(obj);
    } else if (Scene* s = obj->OwnerScene()) {
        s->ReleaseRoot(obj);
    }
}

// --- routines and delayed calls ---------------------------------------------------------

RoutineId Engine::StartRoutine(Component* owner, Routine routine) {
    // Refuses a dead owner or an inactive object: the routine is not run, and the caller gets an
    // empty id.
    if (!owner || !owner->IsAlive() || !owner->gameObject() ||
        !owner->gameObject()->ActiveInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" +
                   (owner && owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
                   "' is inactive!");
        return {};
    }
    auto e = std::make_unique<RoutineEntry>();
    e->handle = routine.Release();
    if (!e->handle) return {};
    e->owner = owner;
    e->token = owner->Token();
    e->id = nextRoutineId_++;
    // The body may start further routines and so grow the vector; the entry itself does not move,
    // as the vector holds only pointers to it.
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    // The body runs at once up to its first wait.
    raw->running = true;
    raw->handle.resume();
    raw->running = false;
    // Recorded after the first run, so the routine does not go on again in the frame it was
    // started, even if RunRoutines is still to come.
    raw->suspendFrame = frame_;
    if (raw->handle.done() || raw->stopRequested) {
        raw->handle.destroy();
        raw->handle = {};
        raw->done = true;
    }
    return RoutineId{raw->id};
}

// Ends a routine by id; an empty id or a finished routine is ignored. One that is running is only
// flagged, and StartRoutine or RunRoutines destroys it when its run returns. The entry stays in
// the list until RunRoutines clears it out, so stopping one from inside that loop shifts nothing.
void Engine::StopRoutine(RoutineId id) {
    if (!id) return;
    for (auto& e : routines_) {
        if (e->id != id.value || e->done) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->handle.destroy();
            e->handle = {};
            e->done = true;
        }
    }
}

void Engine::StopRoutines(Component* owner) {
    for (auto& e : routines_) {
        if (e->owner != owner || e->done) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->handle.destroy();
            e->handle = {};
            e->done = true;
        }
    }
}

size_t Engine::RunningRoutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->done; }));
}

bool Engine::RoutineDue(const RoutineEntry& e) const {
    auto& p = e.handle.promise();
    if (frame_ <= e.suspendFrame) return false;
    switch (p.wakeKind) {
        case WakeKind::Now:
        case WakeKind::NextFrame:
            return true;
        case WakeKind::GameTime:
            // The slack absorbs rounding: a wait due at 100000000 ns is met at 99999500, since
            // adding 1000 gives 100000500.
            return gameNs_ + kWaitSlackNs >= p.wakeAt;
        case WakeKind::RealTime:
            return realNs_ + kWaitSlackNs >= p.wakeAt;
        case WakeKind::Condition:
            // An empty condition counts as met, so it waits one frame instead of for ever.
            return !p.condition || p.condition();
    }
    return true;
}

void Engine::RunRoutines() {
    // Fixed before the loop: routines started during it have already run to their first wait and
    // are looked at from the next frame on.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->done) continue;
        // The owner is gone, so its routine is dropped without another run.
        if (e->token.expired()) {
            e->handle.destroy();
            e->handle = {};
            e->done = true;
            continue;
        }
        if (!RoutineDue(*e)) continue;
        auto& p = e->handle.promise();
        // For the length of the run, eventNs_ holds the moment a game-time wait was due, which may
        // lie before the frame's time: due at 95 ms in a frame at 100 ms gives 95 ms. Other waits
        // leave it at -1.
        eventNs_ = p.wakeKind == WakeKind::GameTime ? std::min(p.wakeAt, gameNs_) : -1;
        e->running = true;
        e->handle.resume();
        e->running = false;
        eventNs_ = -1;
        e->suspendFrame = frame_;
        if (e->handle.done() || e->stopRequested) {
            e->handle.destroy();
            e->handle = {};
            e->done = true;
        }
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done; }),
        routines_.end());
}

// Schedules one call or a repeating one. A negative delay counts as zero, and a dead owner is
// ignored. An unknown operation is accepted here and logged when it falls due.
void Engine::ScheduleInvoke(Component* owner, const std::string& op, float delay, float interval) {
    if (!owner || !owner->IsAlive()) return;
    InvokeEntry e;
    e.owner = owner;
    e.token = owner->Token();
    e.operation = owner->Type().FindOperation(op);
    if (!e.operation) e.missing = op;
    e.dueNs = EventTimeNs() + SecondsToNs(std::max(0.0f, delay));
    // A repeat interval of zero is raised to 1 ns, so the due time moves on with each call; a
    // negative one stays -1, a single call.
    e.intervalNs = interval >= 0.0f ? std::max<int64_t>(SecondsToNs(interval), 1) : -1;
    invokes_.push_back(std::move(e));
}

// A null op matches any operation of the owner; calls cancelled but not yet erased do not count.
bool Engine::IsInvoking(const Component* owner, const std::string* op) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner == owner && !e.token.expired() && (!op || e.Name() == *op))
            return true;
    return false;
}

// Only marks the entries, because it may be called from inside RunInvokes, which erases them after
// its loop.
void Engine::CancelInvoke(const Component* owner, const std::string* op) {
    for (auto& e : invokes_)
        if (e.owner == owner && (!op || e.Name() == *op)) e.cancelled = true;
}

void Engine::RunInvokes() {
    // The calls may schedule more: the entries are reached by index, never
    // by a reference kept across a call.
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        if (invokes_[i].token.expired()) {
            invokes_[i].cancelled = true;
            continue;
        }
        // Lets a repeating call catch up within one frame: with a 10 ms interval, due at 10 ms and
        // game time now 50 ms, it is called five times. At most 16 calls are made per frame; the
        // rest wait for the next.
        int guard = 0;
        while (!invokes_[i].cancelled && gameNs_ + kWaitSlackNs >= invokes_[i].dueNs &&
               guard++ < 16) {
            InvokeEntry& e = invokes_[i];
            Component* c = e.owner;
            const Operation* op = e.operation;
            eventNs_ = std::min(e.dueNs, gameNs_);
            // The next due time counts from the last due time, not from now, so late frames do not
            // make it drift. Both changes are made before the call, which then sees the entry as
            // already moved on or used up.
            if (e.intervalNs >= 0) {
                e.dueNs += e.intervalNs;
            } else {
                e.cancelled = true;
            }
            if (!op || !op->call) {
                Log::Error("Trying to Invoke method: " + c->Type().Name() + "." + e.Name() +
                           " couldn't be called.");
                // A repeating call is cancelled as well, so the error is logged once and not at
                // every interval.
                e.cancelled = true;
                eventNs_ = -1;
                break;
            }
            CallSafely("Invoke", c, [&] { op->call(*c); });
            eventNs_ = -1;
            if (invokes_[i].token.expired()) invokes_[i].cancelled = true;
        }
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

// --- the frame -----------------------------------------------------------------------------

void Engine::SetTimeScale(float scale) {
    // A negative scale becomes zero, so game time can stand still but never runs backwards.
    timeScale_ = scale < 0.0f ? 0.0f : scale;
}

// Starts the components that are awake and active; others leave the list and rejoin it through
// ComponentMayRun.
void Engine::RunStarts() {
    // New components started by a Start call also start in this frame.
    startList_.Walk(
        &Component::inStartList,
        [](Component* c) { return !c->started && c->awoken && c->IsActiveAndEnabled(); },
        [this](Component* c) {
            // Set before ComponentMayRun, which picks the lists by it. As updates follow in Step,
            // a component gets its first Update in the frame of its Start.
            c->started = true;
            ComponentMayRun(c);  // on to the Update and LateUpdate lists
            CallSafely("Start", c, [c] { c->Start(); });
            return false;  // and off this one
        });
}

void Engine::RunUpdates() {
    updateList_.Walk(
        &Component::inUpdateList, [](Component* c) { return c->IsActiveAndEnabled(); },
        [](Component* c) {
            CallSafely("Update", c, [c] { c->Update(); });
            return true;
        });
}

void Engine::RunLateUpdates() {
    lateUpdateList_.Walk(
        &Component::inLateUpdateList, [](Component* c) { return c->IsActiveAndEnabled(); },
        [](Component* c) {
            CallSafely("LateUpdate", c, [c] { c->LateUpdate(); });
            return true;
        });
}

// Carries out the destruction queued during the frame. Timed requests now due first join the
// queues, and their due time becomes -1 to mark them for erasing. Eight rounds are the limit, so
// calls that keep destroying more cannot hold up the frame; what is left waits for the next one.
void Engine::FlushDestroyed() {
    for (auto& t : timedDestroys_) {
        if (t->dueNs > gameNs_ + kWaitSlackNs) continue;
        if (GameObject* o = t->object.get()) Destroy(o);
        if (Component* c = t->component.get()) Destroy(c);
        t->dueNs = -1;
    }
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [](auto& t) { return t->dueNs < 0; }),
                         timedDestroys_.end());
    // Destruction calls may destroy more; keep going until nothing is queued.
    for (int round = 0; round < 8 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps)
            if (c->IsAlive()) DestroyComponentNow(c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Held through handles because destroying one object may also destroy a later one in the
        // queue, such as its child, whose handle then gives nullptr.
        std::vector<Handle<GameObject>> handles(objs.begin(), objs.end());
        for (auto& h : handles)
            if (GameObject* o = h.get()) DestroyTreeNow(o);
    }
    Compact();
}

void Engine::ForgetComponent(Component* c) {
    size_t i = c->registryIndex;
    if (i < components_.size() && components_[i] == c) {
        // The slot is emptied, not erased, so the registryIndex of the other components stays
        // right.
        components_[i] = nullptr;
        ++deadComponents_;
    }
    c->registryIndex = static_cast<size_t>(-1);
    startList_.Remove(c, &Component::inStartList);
    updateList_.Remove(c, &Component::inUpdateList);
    lateUpdateList_.Remove(c, &Component::inLateUpdateList);
    appEventList_.Remove(c, &Component::inAppEventList);
}

void Engine::Compact() {
    // Waits for at least 256 dead slots that make up half the list: 256 of 600 is left alone, 256
    // of 500 is compacted. The survivors then get new indices.
    if (deadComponents_ < 256 || deadComponents_ * 2 < components_.size()) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex = i;
    deadComponents_ = 0;
}

// Runs one frame. Real time advances by the full delta, while game time advances by the capped and
// scaled one, so a long stall does not become a huge game step. At a scale of 0.5, 16 ms of real
// time below the cap gives 8 ms of game time.
void Engine::Step(std::chrono::nanoseconds realDelta) {
    ++frame_;
    int64_t real = std::max<int64_t>(0, realDelta.count());
    realNs_ += real;
    unscaledDeltaTime_ = static_cast<float>(static_cast<double>(real) * 1e-9);
    int64_t capped = std::min(real, maxFrameRealNs);
    int64_t game = static_cast<int64_t>(std::llround(static_cast<double>(capped) * timeScale_));
    gameNs_ += game;
    deltaTime_ = static_cast<float>(static_cast<double>(game) * 1e-9);

    using Clock = std::chrono::steady_clock;
    const bool measure = measureCost;
    // Returns the time since the mark and moves the mark to now, so successive calls share out the
    // frame's cost between the stages. It does not read the clock when measuring is off.
    auto since = [measure](Clock::time_point& mark) -> int64_t {
        if (!measure) return 0;
        auto now = Clock::now();
        int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - mark).count();
        mark = now;
        return ns;
    };
    auto mark = measure ? Clock::now() : Clock::time_point{};
    fixedAccumulatorNs_ += game;
    int steps = 0;
    // Physics moves in fixed steps and the remainder carries over: 2.5 steps' worth of game time
    // runs two and keeps half a step for the next frame.
    while (fixedAccumulatorNs_ >= kFixedStepNs - kWaitSlackNs) {
        fixedAccumulatorNs_ -= kFixedStepNs;
        // Past 32 steps, or with physics off, the time is still used up but not simulated, so no
        // backlog builds up.
        if (steps++ < 32 && physicsEnabled) {
            for (auto& [stage, s] : systems_)
                if (stage == FrameStage::Physics) {
                    s->Step(0.02f, 0.0f);
                    s->DeliverEvents();
                }
        }
    }
    cost_.physicsNs += since(mark);
    RunStarts();
    RunUpdates();
    cost_.componentsNs += since(mark);
    RunInvokes();
    RunRoutines();
    cost_.timersNs += since(mark);
    for (auto& [stage, s] : systems_)
        if (stage == FrameStage::Tweens) s->Step(deltaTime_, unscaledDeltaTime_);
    cost_.tweensNs += since(mark);
    RunLateUpdates();
    cost_.componentsNs += since(mark);
    for (auto& [stage, s] : systems_)
        if (stage == FrameStage::Saving) s->Step(deltaTime_, unscaledDeltaTime_);
    cost_.savingNs += since(mark);
    // Destruction comes after the passes and before a scene load, so queued objects are gone
    // before the old scene is torn down.
    FlushDestroyed();
    if (pendingLoad_) DoSceneLoad(*pendingLoad_);
    cost_.teardownNs += since(mark);
    ++cost_.frames;
    input.EndFrame();
}

// Advances the real clock without a frame: no game time passes and nothing is called, but
// real-time waits count it at the next Step.
void Engine::AdvanceRealTimeOnly(std::chrono::nanoseconds realDelta) {
    realNs_ += std::max<int64_t>(0, realDelta.count());
}

// --- application events ------------------------------------------------------------------

std::vector<Component*> Engine::AppEventComponents() const {
    // A copy, so the calls made on these components may add or remove others.
    std::vector<Component*> out = appEventList_.Components();
    // Only the live ones, as AllComponents() gives them.
    out.erase(std::remove_if(out.begin(), out.end(), [](Component* c) { return !c->IsAlive(); }),
              out.end());
    return out;
}

void Engine::SetFocus(bool focused) {
    focused_ = focused;
    for (Component* c : AppEventComponents())
        if (c->IsActiveAndEnabled() && c->awoken)
            CallSafely("OnApplicationFocus", c, [c, focused] { c->OnApplicationFocus(focused); });
    // Components hear first, then the handlers; the handler list is copied so that a handler may
    // register another during the loop.
    auto handlers = focusHandlers_;
    for (auto& h : handlers) h(focused);
}

void Engine::SetPaused(bool paused) {
    // Only recorded and announced; Step does not consult it, so whoever drives the frames must
    // stop calling Step to halt the game.
    paused_ = paused;
    for (Component* c : AppEventComponents())
        if (c->IsActiveAndEnabled() && c->awoken)
            CallSafely("OnApplicationPause", c, [c, paused] { c->OnApplicationPause(paused); });
    auto handlers = pauseHandlers_;
    for (auto& h : handlers) h(paused);
}

void Engine::Quit() {
    if (quit_) return;
    // Set before the calls, so a Quit made from one of them returns at once and everyone is told
    // just once. The order is components, quitting handlers, then unloading handlers.
    quit_ = true;
    for (Component* c : AppEventComponents())
        if (c->IsActiveAndEnabled() && c->awoken)
            CallSafely("OnApplicationQuit", c, [c] { c->OnApplicationQuit(); });
    auto quitting = quittingHandlers_;
    for (auto& h : quitting) h();
    auto unloading = unloadingHandlers_;
    for (auto& h : unloading) h();
}

}  // namespace engine

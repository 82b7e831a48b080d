/*
 * Drives the life of game objects: creation, waking, per-frame callbacks, coroutines, delayed
 * calls, scene changes and removal. Step is the heartbeat; it runs callbacks that may freely
 * create, disable or destroy objects, so the passes work from copied lists and check state again
 * before a call. Destroying is split in two: MarkDestroyed flags a subtree and disables it at
 * once, while FlushDestroyed frees it later, which keeps raw Component pointers usable until then.
 * RefreshLive is where components gain or lose liveness, and StartRoutine and ForEachLive depend
 * on that flag.
 */
#include "platform/engine/world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/widgets.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Slack for summed frame times. Ten steps of 0.1 add up to 0.9999999999999999, so without it
// something due at 1.0 would slip to the following frame.
constexpr double kTimeEpsilon = 1e-7;

// Returns at least one part, even without a slash, so FindAll may call back() on the result. "A/B"
// gives "A" and "B"; on the last part find returns npos and substr clamps the oversized length to
// the end of the string.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}
}  // namespace

// The clock lambda holds this and reads time_ live, so the destructor has to replace it before the
// object is gone.
World::World() {
    g_current = this;
    Log::SetClock([this] { return time_; });
}

// Roots that survive loads go too. Objects are torn down first, so OnDisable and OnDestroy still
// run against a working world; slots hold bare coroutine handles, so frames that remain must be
// destroyed by hand.
World::~World() {
    for (auto& root : roots_) MarkDestroyed(*root);
    FlushDestroyed();
    for (auto& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    routines_.clear();
    // Another world may have become current since; its pointer and clock are then left alone.
    if (g_current == this) {
        g_current = nullptr;
        // Lines written after the world (the quit's own) keep the game's time where it stopped.
        Log::SetClock([last = time_] { return last; });
    }
}

// Needs a living world, as the pointer is dereferenced unchecked; CurrentOrNull is for callers
// that may run without one.
World& World::Current() { return *g_current; }
World* World::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- objects

GameObject& World::Create(const std::string& name) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, name, nullptr));
    GameObject& ref = *object;
    // A new root goes after every root of its order or lower, before those above it.
    auto at = std::find_if(roots_.begin(), roots_.end(), [](auto& r) { return r->sortOrder_ > 0; });
    // With orders 0, 0, 100 the new root lands at index 2. The insert moves only the owning
    // pointer, so ref stays valid.
    roots_.insert(at, std::move(object));
    Register(ref);
    return ref;
}

// Slots are reused, generations only count up. The first object in slot 3 gets {3, 1}; once it is
// gone the next gets {3, 2}, so an id kept from the first no longer matches in Resolve.
void World::Register(GameObject& object) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[index] = &object;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(&object);
        generations_.push_back(0);
    }
    object.id_ = {index, ++generations_[index]};
}

void World::Unregister(GameObject& object) {
    uint32_t index = object.id_.index;
    // The pointer check makes a repeated call harmless: an index cannot enter freeSlots_ twice,
    // nor can a slot already given to another object be cleared.
    if (index < slots_.size() && slots_[index] == &object) {
        slots_[index] = nullptr;
        freeSlots_.push_back(index);
    }
}

// An object marked destroyed resolves to null at once, although it still occupies its slot until
// FlushDestroyed.
GameObject* World::Resolve(ObjectId id) const {
    if (!id || id.index >= slots_.size()) return nullptr;
    GameObject* o = slots_[id.index];
    return (o && generations_[id.index] == id.generation && !o->destroyed_) ? o : nullptr;
}

size_t World::ObjectCount() const { return slots_.size() - freeSlots_.size(); }

void World::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        visit(o);
        // Indexing with a fresh size each turn tolerates a visit that appends children; iterators
        // could dangle when the vector grows.
        for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

std::vector<GameObject*> World::FindAll(const std::string& path) const {
    std::vector<std::string> names = SplitPath(path);
    std::vector<GameObject*> found;
    ForEachObject([&](GameObject& o) {
        if (o.destroyed_ || !o.HasName(names.back())) return;
        // Earlier names must appear among the ancestors, nearest last.
        int want = static_cast<int>(names.size()) - 2;
        // For "A/C" and an object C under B under A, want starts at 0, B does not match, A does
        // and want drops to -1: found. A path of one name starts at -1 and needs no ancestor.
        for (GameObject* a = o.parent_; a && want >= 0; a = a->parent_)
            if (a->HasName(names[want])) --want;
        if (want < 0) found.push_back(&o);
    });
    return found;
}

// The flag goes on the topmost ancestor because DoSceneLoad looks at roots only; the whole tree is
// therefore kept.
void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->survivesLoads_ = true;
}

void World::Destroy(GameObject& object) { MarkDestroyed(object); }

void World::SetSortOrder(GameObject& root, int order) {
    root.sortOrder_ = order;
    // The sort must be stable so that roots of equal order keep their relative places, and with
    // them their drawing order.
    std::stable_sort(roots_.begin(), roots_.end(),
                     [](const auto& a, const auto& b) { return a->sortOrder_ < b->sortOrder_; });
}

void World::Attached(Component& component) {
    if (building_) return;  // the whole scene wakes once its builder is done
    RefreshLive(component.gameObject());
}

// Brings every component of the subtree to the state its activity asks for: Awake on first
// activity, OnEnable / OnDisable on changes of liveness.
void World::RefreshLive(GameObject& object) {
    if (building_) return;
    bool activeH = object.activeInHierarchy() && !object.destroyed_;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (activeH && !c->awoken_) {
            // Set before the call, so that an Awake that leads back into RefreshLive does not wake
            // the component twice.
            c->awoken_ = true;
            c->Awake();
            // Awake may have deactivated or destroyed its own object, so the activity is worked
            // out again before it decides on OnEnable.
            activeH = object.activeInHierarchy() && !object.destroyed_;
        }
        bool should = activeH && c->enabled_ && c->awoken_;
        if (should && !c->live_) {
            c->live_ = true;
            // Start runs once in a component's life. Switching it off and on before that first
            // Start must not queue it a second time.
            if (!c->started_ && !c->startQueued_) {
                c->startQueued_ = true;
                pendingStart_.push_back(c);
            }
            c->OnEnable();
        } else if (!should && c->live_) {
            // Liveness is cleared before the callbacks, so StartRoutine refuses a routine that
            // OnDisable tries to start.
            c->live_ = false;
            StopRoutinesOf(*c);
            c->OnDisable();
        }
        activeH = object.activeInHierarchy() && !object.destroyed_;
    }
    for (size_t i = 0; i < object.children_.size(); ++i) RefreshLive(*object.children_[i]);
}

// The whole subtree is flagged before any callback runs, so OnDisable already sees its children as
// destroyed. Components lose liveness here; OnDestroy and the freeing wait for FlushDestroyed.
// Marking a marked object does nothing.
void World::MarkDestroyed(GameObject& object) {
    if (object.destroyed_) return;
    std::function<void(GameObject&)> mark = [&](GameObject& o) {
        o.destroyed_ = true;
        for (auto& child : o.children_) mark(*child);
    };
    mark(object);
    bool wasBuilding = building_;
    // RefreshLive returns early while a scene is being built, so the flag is lowered for an object
    // destroyed inside a builder and put back afterwards.
    building_ = false;
    RefreshLive(object);
    building_ = wasBuilding;
    toDestroy_.push_back(&object);
}

void World::FinishDestroy(GameObject& object) {
    std::function<void(GameObject&)> finish = [&](GameObject& o) {
        for (auto& c : o.components_) {
            StopRoutinesOf(*c);
            // A component that never woke gets no OnDestroy.
            if (c->awoken_) c->OnDestroy();
        }
        for (size_t i = 0; i < o.children_.size(); ++i) finish(*o.children_[i]);
        // Done after the callbacks, since OnDestroy may itself queue a delayed call. Both lists
        // hold raw pointers that would dangle once the object is erased.
        for (auto& c : o.components_) {
            std::erase(pendingStart_, c.get());
            std::erase_if(invokes_, [&](const InvokeSlot& s) { return s.owner == c.get(); });
        }
        Unregister(o);
    };
    finish(object);
}

void World::FlushDestroyed() {
    // OnDestroy may mark further objects; they collect in the emptied toDestroy_ and go in the
    // next round, until none are left.
    while (!toDestroy_.empty()) {
        auto batch = std::move(toDestroy_);
        toDestroy_.clear();
        for (GameObject* object : batch) FinishDestroy(*object);
        CollectFinishedRoutines();
        for (GameObject* object : batch) {
            auto& siblings = object->parent_ ? object->parent_->children_ : roots_;
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [&](auto& p) { return p.get() == object; });
            // An object whose ancestor went in the same batch is already gone with it.
            if (it != siblings.end()) siblings.erase(it);
        }
    }
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

bool World::HasScene(const std::string& name) const { return scenes_.count(name) != 0; }

bool World::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        return false;
    }
    // Only a request: a second call before the load replaces the first.
    pendingScene_ = name;
    return true;
}

void World::DoSceneLoad() {
    std::string name = std::move(pendingScene_);
    // Cleared before the builder and the Awakes run, so a LoadScene call made by them stands as a
    // new request.
    pendingScene_.clear();
    for (auto& root : roots_)
        if (!root->survivesLoads_) MarkDestroyed(*root);
    FlushDestroyed();
    std::vector<GameObject*> before;
    // New roots can be inserted among the survivors, so position does not tell them apart;
    // comparing with this list does.
    for (auto& root : roots_) before.push_back(root.get());
    sceneName_ = name;
    // Holds back Awake and OnEnable, so no component wakes in a half-built scene.
    building_ = true;
    scenes_[name](*this);
    building_ = false;
    std::vector<GameObject*> built;
    for (auto& root : roots_)
        if (std::find(before.begin(), before.end(), root.get()) == before.end())
            built.push_back(root.get());
    for (GameObject* root : built) RefreshLive(*root);
    FlushDestroyed();  // duplicates that destroyed themselves as they woke go at once
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return 0;
    if (!owner.live_) {
        Log::Error("A routine of '" + owner.gameObject().name +
                   "' was not started: the object is inactive");
        return 0;
    }
    RoutineId id = nextRoutine_++;
    routines_.push_back({id, &owner, routine.Release()});
    Resume(routines_.back());
    CollectFinishedRoutines();
    return id;
}

void World::Resume(RoutineSlot& slot) {
    RoutineClock::now = time_;
    RoutineClock::frame = frame_;
    Routine::Handle h = slot.handle;
    RoutineId id = slot.id;
    // A counter, not a flag, because a routine may start another: the depth goes 1, 2, 1, 0, and
    // frames are collected only at 0.
    ++resumeDepth_;
    h.resume();
    --resumeDepth_;
    if (h.done()) {
        // The slot may have moved while the routine ran; find it by id.
        for (auto& s : routines_)
            if (s.id == id) s.stopped = true;
    }
}

// A routine that stops itself runs on to its next suspension; its frame is destroyed after that.
void World::StopRoutine(RoutineId id) {
    for (auto& s : routines_)
        if (s.id == id) s.stopped = true;
    CollectFinishedRoutines();
}

bool World::IsRoutineRunning(RoutineId id) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [id](const RoutineSlot& s) { return s.id == id && !s.stopped; });
}

void World::StopRoutinesOf(const Component& owner) {
    for (auto& s : routines_)
        if (s.owner == &owner) s.stopped = true;
    CollectFinishedRoutines();
}

void World::CollectFinishedRoutines() {
    // A frame that is running cannot be destroyed; stopped routines go once nothing runs.
    if (resumeDepth_ > 0) return;
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->stopped) {
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

bool World::ResumeDue(bool endOfFrame) {
    // Ids are gathered first, so a routine that suspends again with an already due condition waits
    // for a later pass instead of looping here.
    std::vector<RoutineId> due;
    for (auto& s : routines_) {
        if (s.stopped) continue;
        const auto& p = s.handle.promise();
        bool ready = endOfFrame
                         ? p.resumeAt == ResumeAt::EndOfFrame
                         : (p.resumeAt == ResumeAt::Time && p.resumeTime <= time_ + kTimeEpsilon) ||
                               (p.resumeAt == ResumeAt::NextFrame && p.resumeFrame <= frame_);
        if (ready) due.push_back(s.id);
    }
    for (RoutineId id : due) {
        // Looked up again because a routine resumed earlier in this pass may have stopped this one
        // or moved the slots.
        auto it = std::find_if(routines_.begin(), routines_.end(),
                               [&](const RoutineSlot& s) { return s.id == id; });
        if (it == routines_.end() || it->stopped) continue;
        Resume(*it);
    }
    CollectFinishedRoutines();
    return !due.empty();
}

void World::AddInvoke(Component& owner, const std::string& name, double seconds) {
    // Negative delays count as zero: at time 12.5 a delay of -1 is due at 12.5. The name is
    // checked only when the call falls due.
    invokes_.push_back({owner.gameObject().id(), &owner, name, time_ + std::max(0.0, seconds)});
}

void World::CancelInvoke(const Component& owner, const std::string& name) {
    std::erase_if(invokes_,
                  [&](const InvokeSlot& s) { return s.owner == &owner && s.name == name; });
}

bool World::IsInvoking(const Component& owner, const std::string& name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const InvokeSlot& s) { return s.owner == &owner && s.name == name; });
}

bool World::RunDueInvokes() {
    std::vector<InvokeSlot> due;
    std::vector<InvokeSlot> later;
    for (auto& s : invokes_) (s.dueTime <= time_ + kTimeEpsilon ? due : later).push_back(s);
    // Stored back before the calls run, so a method that schedules itself with no delay runs once
    // per pass. Liveness is not asked for: calls on inactive objects still fire.
    invokes_ = std::move(later);
    for (auto& s : due) {
        if (!Resolve(s.object)) continue;
        auto it = s.owner->invokables_.find(s.name);
        if (it == s.owner->invokables_.end()) {
            Log::Error("Delayed call '" + s.name + "' of '" + s.owner->gameObject().name +
                       "' has no such method");
            continue;
        }
        it->second();
    }
    return !due.empty();
}

// ---------------------------------------------------------------- frames

void World::ForEachLive(const std::function<void(Component&)>& visit) {
    // Collected first because a callback may change the tree; the second live_ test skips
    // components switched off by an earlier one.
    std::vector<Component*> live;
    ForEachObject([&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->live_) live.push_back(c.get());
    });
    for (Component* c : live)
        if (c->live_) visit(*c);
}

void World::Step(double deltaSeconds) {
    g_current = this;
    // Frames count on during a pause while time_ stands still, so next-frame routines and Updates
    // go on, with a delta of 0.
    ++frame_;
    deltaTime_ = paused_ ? 0.f : static_cast<float>(deltaSeconds);
    time_ += paused_ ? 0.0 : deltaSeconds;
    RoutineClock::now = time_;
    RoutineClock::frame = frame_;

    ProcessInput();

    // Components that become live during these Starts are queued for the next frame, and the
    // started_ test below keeps them out of this frame's Updates.
    auto starting = std::move(pendingStart_);
    pendingStart_.clear();
    for (Component* c : starting) {
        // Cleared even if Start is skipped, so a component that is off now can be queued again
        // when it comes back.
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    ForEachLive([](Component& c) {
        if (c.started_) c.Update();
    });

    // Work after the Updates may change what an Update shows (a look that follows a button's
    // state); such a frame asks for one more, so the window never rests on a stale picture.
    bool tweening = tweens_.Count() > 0;
    bool resumed = ResumeDue(false);
    bool invoked = RunDueInvokes();
    tweens_.Step(*this, paused_ ? 0.0 : deltaSeconds, frame_);
    bool endResumed = ResumeDue(true);
    ranAfterUpdate_ = tweening || resumed || invoked || endResumed;
    FlushDestroyed();
    // Tested after the flush, so a load requested from an OnDestroy still happens in this frame.
    if (!pendingScene_.empty()) DoSceneLoad();
}

double World::IdleSeconds() const {
    if (!pendingScene_.empty() || !pendingStart_.empty() || !pointerQueue_.empty() ||
        backKeyQueued_ || !typedQueue_.empty() || !focusQueue_.empty() || tweens_.Count() > 0 ||
        ranAfterUpdate_)
        return 0;
    {
        // Of the queues tested here, posted_ is the one other threads write to, hence the lock.
        std::lock_guard lock(postMutex_);
        if (!posted_.empty()) return 0;
    }
    double next = std::numeric_limits<double>::infinity();
    for (auto& s : routines_) {
        const auto& p = s.handle.promise();
        if (p.resumeAt == ResumeAt::NextFrame || p.resumeAt == ResumeAt::EndOfFrame) return 0;
        if (p.resumeAt == ResumeAt::Time) next = std::min(next, p.resumeTime - time_);
    }
    // At time 10, a routine due at 10.5 and a call due at 10.2 give 0.2; overdue ones are clamped
    // to 0 below.
    for (auto& s : invokes_) next = std::min(next, s.dueTime - time_);
    return std::max(0.0, next);
}

// ---------------------------------------------------------------- application state

void World::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
    // Runs with postMutex_ held, so the waker must not call Post or SetPostWaker, which would lock
    // it again. In return, the old waker is no longer in use once SetPostWaker returns.
    if (postWaker_) postWaker_();
}

void World::SetPostWaker(std::function<void()> waker) {
    std::lock_guard lock(postMutex_);
    postWaker_ = std::move(waker);
}

void World::SetPaused(bool paused) {
    if (paused_ == paused) return;
    // Set before the callbacks, so they read the new state from paused(). They run at once, not in
    // the next Step.
    paused_ = paused;
    ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SetFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    ForEachLive([focused](Component& c) { c.OnApplicationFocus(focused); });
}

bool World::ScreenCovered() const {
    bool covered = false;
    ForEachObject([&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->live_ && c->CoversScreen()) covered = true;
    });
    return covered;
}

}  // namespace engine

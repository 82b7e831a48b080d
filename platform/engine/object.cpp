/*
 * Connects components and objects to the world that runs them. Components reach the world through
 * their object, so routines, delayed calls and changes of live state end up there, while the tree
 * itself, names and transforms are handled here. A component must be attached before it uses any
 * of the calls that go through its object.
 */
#include "platform/engine/object.h"

#include <utility>

#include "platform/engine/world.h"

namespace engine {

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool on) {
    // Setting the same value again returns here, so the world refreshes live state only on a real
    // change.
    if (enabled_ == on) return;
    enabled_ = on;
    object_->world().RefreshLive(*object_);
}

RoutineId Component::StartCoroutine(Routine routine) {
    return object_->world().StartRoutine(*this, std::move(routine));
}
void Component::StopCoroutine(RoutineId id) { object_->world().StopRoutine(id); }

RoutineHandle::RoutineHandle(RoutineHandle&& other) noexcept
    : world_(std::exchange(other.world_, nullptr)), id_(std::exchange(other.id_, 0)) {}

RoutineHandle& RoutineHandle::operator=(RoutineHandle&& other) noexcept {
    // Without this check, a handle assigned to itself would stop its own routine and lose the id.
    if (this != &other) {
        Stop();
        // The source is left empty, so exactly one handle owns the routine and the source's
        // destructor stops nothing.
        world_ = std::exchange(other.world_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void RoutineHandle::Start(Component& owner, Routine routine) {
    Stop();
    world_ = &owner.world();
    id_ = owner.StartCoroutine(std::move(routine));
    // An id of 0 means no routine is held, so the handle goes back to its empty state.
    if (!id_) world_ = nullptr;
}

void RoutineHandle::Stop() {
    // Both fields are cleared afterwards, so Stop can be called repeatedly or on an empty handle
    // without effect.
    if (world_ && id_) world_->StopRoutine(id_);
    world_ = nullptr;
    id_ = 0;
}

bool RoutineHandle::running() const { return world_ && id_ && world_->IsRoutineRunning(id_); }

void Component::Invoke(const std::string& name, double seconds) {
    object_->world().AddInvoke(*this, name, seconds);
}
void Component::CancelInvoke(const std::string& name) {
    object_->world().CancelInvoke(*this, name);
}
bool Component::IsInvoking(const std::string& name) const {
    return object_->world().IsInvoking(*this, name);
}
void Component::RegisterInvokable(const std::string& name, std::function<void()> method) {
    // Registering a name again replaces the earlier method.
    invokables_[name] = std::move(method);
}

GameObject::GameObject(World& world, std::string objName, GameObject* parent)
    : name(std::move(objName)), world_(&world), parent_(parent) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    // One inactive ancestor is enough to make the object inactive, whatever its own flag says.
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // The flag is stored before the world is told, because activeInHierarchy reads it.
    world_->RefreshLive(*this);
}

bool GameObject::HasName(const std::string& n) const {
    if (name == n) return true;
    for (auto& a : aliases)
        if (a == n) return true;
    return false;
}

GameObject& GameObject::AddChild(const std::string& childName) {
    // The constructor is private, which std::make_unique cannot reach, hence the plain new. The
    // reference taken next stays valid after the move, since only the pointer moves.
    auto child = std::unique_ptr<GameObject>(new GameObject(*world_, childName, this));
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    world_->Register(ref);
    // A child added to an object already marked destroyed takes on the mark, so it does not count
    // as a surviving object under a dying parent.
    if (destroyed_) ref.destroyed_ = true;
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The back pointer comes first, since world() and gameObject() dereference it and the
    // component may need them once the world learns of it.
    component->object_ = this;
    components_.push_back(std::move(component));
    world_->Attached(*components_.back());
}

Affine GameObject::LocalToCanvas() const {
    Affine local = Affine::TRS({localPosition.x, localPosition.y}, localRotationZ,
                               {localScale.x, localScale.y});
    // The local map applies first, then each ancestor's outwards to the root. Nothing is cached,
    // so a changed transform shows at the next call, at a cost that grows with depth.
    return parent_ ? parent_->LocalToCanvas() * local : local;
}

Rect GameObject::CanvasRect() const {
    Affine m = LocalToCanvas();
    float hw = size.x / 2, hh = size.y / 2;
    // All four corners are needed because rotation can make any of them the extreme: a 100 x 100
    // object turned 45 degrees has bounds of about 141 x 141.
    Vec2 corners[4] = {m.Apply({-hw, -hh}), m.Apply({hw, -hh}), m.Apply({hw, hh}),
                       m.Apply({-hw, hh})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine

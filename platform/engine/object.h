#pragma once
// The scene tree: game objects with a transform and a list of components.
//
// Lifecycle of a component (the order every controller relies on; this is the one full statement
// of it, which docs/ARCHITECTURE.md and the world's comments point to):
//  1. Awake      once, when its object is first active in hierarchy: at creation when created
//                active, otherwise when first activated. While a scene is being built, Awake and
//                OnEnable of the scene's objects run after the builder has created every object,
//                in tree order (parent before children, siblings in order, components in order of
//                adding).
//  2. OnEnable   each time it becomes live: its object active in hierarchy and the component
//                enabled. Right after Awake on the first time.
//  3. Start      once, before its first Update, in the first frame in which it is live; so Start
//                always runs after every object of its scene has been created and awoken.
//  4. Update     every frame while live (only after Start).
//  5. OnDisable  each time it stops being live (deactivation of itself or an ancestor, disabling,
//                destruction). Routines it started are stopped here.
//  6. OnDestroy  once, when its object is destroyed (Destroy, or the scene it belongs to unloads);
//                after OnDisable.
//  OnApplicationPause / OnApplicationFocus reach every live component when the host pauses,
//  resumes, gains or loses focus.
// Activation walks parent before children for both enabling and disabling.
//
// Objects are owned by the world (roots) and by their parents (children). Destroy is deferred to
// the end of the frame; a destroyed object gets no further Start or Update. Outside code keeps an
// ObjectId (index and generation), which resolves to null once the object is gone.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "platform/engine/widget_hooks.h"

namespace engine {

class Component;
class GameObject;
class World;

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = no object
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return generation != 0; }
};

using RoutineId = uint64_t;

// A routine a component keeps hold of: move-only, and stopping its routine when it is reset,
// restarted or goes out of scope, so the owner keeps no id by hand. Start stops the routine held
// before, then starts the new one. Ids are never reused, so a handle whose routine has finished
// (or was stopped with its owner) stops nothing. A handle must not outlive the world of its
// routine; as a member of the owning component (or of something the component owns) it does not.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineHandle&& other) noexcept;
    RoutineHandle& operator=(RoutineHandle&& other) noexcept;
    RoutineHandle(const RoutineHandle&) = delete;
    RoutineHandle& operator=(const RoutineHandle&) = delete;
    ~RoutineHandle() { Stop(); }

    void Start(Component& owner, Routine routine);
    void Stop();
    // Whether the routine is still waiting to run on.
    bool running() const;

private:
    World* world_ = nullptr;
    RoutineId id_ = 0;
};

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Object active in hierarchy and component enabled, and Awake/OnEnable have run.
    bool IsLive() const { return live_; }

    // Runs the routine's first step now; later steps resume on later frames. To keep hold of the
    // routine (stop or restart it later), start it through a RoutineHandle instead.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);

    // Delayed call by name: runs the method registered under `name` after `seconds` of game time.
    // It keeps running while the component is disabled and is dropped when the object is destroyed.
    void Invoke(const std::string& name, double seconds);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

protected:
    // Registers a method for Invoke by name.
    void RegisterInvokable(const std::string& name, std::function<void()> method);

public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Widget hooks. Whether presses stop at this component's object (the hit test asks only live
    // components); drawing into the object's rectangle, called for live components of objects
    // active in hierarchy in drawing order; what the automation's dump shows of it.
    virtual bool TakesPresses() const { return false; }
    virtual void Draw(Painter& /*painter*/) const {}
    virtual void Describe(Description& /*description*/) const {}
    // Whether the object's children are drawn, and take presses, only inside its rectangle.
    virtual bool ClipsChildren() const { return false; }
    // Whether a press that starts on this object (or a descendant) and moves becomes a drag
    // delivered here, and the drag itself (or a wheel turn over it) in canvas units. A press
    // that becomes a drag clicks nothing when it is released.
    virtual bool TakesDrags() const { return false; }
    virtual void OnDrag(Vec2 /*canvasDelta*/) {}
    // Whether this live component holds the back key now (an overlay such as a full-screen card
    // does while it shows): the topmost holder in drawing order gets OnBackKey and the frame's
    // Input::BackKeyDown stays false, so nothing beneath sees the key.
    virtual bool TakesBackKey() const { return false; }
    virtual void OnBackKey() {}
    // Whether this live component covers the whole screen now (a full-screen card while it shows),
    // so that a game clock beneath should not start running (World::ScreenCovered).
    virtual bool CoversScreen() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool startQueued_ = false;
    std::map<std::string, std::function<void()>> invokables_;
};

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::vector<std::string> aliases;  // further names the automation finds it by

    // Transform, relative to the parent (the canvas for roots). Size is the rectangle that
    // widgets draw into and presses hit, centred on the position.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotationZ = 0;  // degrees, counter-clockwise
    Vec2 size{100, 100};

    ObjectId id() const { return id_; }
    World& world() const { return *world_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool destroyed() const { return destroyed_; }
    bool HasName(const std::string& n) const;

    // Creates a child; it starts active and runs its lifecycle as any created object.
    GameObject& AddChild(const std::string& childName);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The local-to-canvas map of this object (its transform and those of its ancestors).
    Affine LocalToCanvas() const;
    // The object's rectangle on the canvas (axis-aligned bounds of its transformed rectangle).
    Rect CanvasRect() const;

private:
    friend class World;
    GameObject(World& world, std::string objName, GameObject* parent);
    void Attach(std::unique_ptr<Component> component);

    World* world_;
    GameObject* parent_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    ObjectId id_{};
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool survivesLoads_ = false;
    int sortOrder_ = 0;
};

}  // namespace engine

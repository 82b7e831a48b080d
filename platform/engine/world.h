#pragma once
// The world runs the game: it owns the scene objects, loads scenes by name, and steps one frame at
// a time in a fixed order:
//   1. clock (game time stands still while the application is paused), the main-thread queue,
//      input (presses routed by hit test to buttons, the back key to the topmost live component
//      that takes it (Component::TakesBackKey) or else to Input::BackKeyDown, typed text);
//   2. Start of components that became live since the last frame, then Update of every live one;
//   3. timed routines and delayed calls that are due;
//   4. tweens;
//   5. end-of-frame routines;
//   6. destruction of objects marked for it, then a requested scene load (single mode: every object
//      not marked to survive loads is destroyed, the new scene is built and awoken).
// The front end renders after Step returns. Everything runs on the thread that calls Step; other
// threads hand results over through Post.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/focus.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

namespace engine {

inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

class World {
public:
    using SceneBuilder = std::function<void(World&)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that is running; there is one at a time.
    static World& Current();
    static World* CurrentOrNull();

    // --- objects
    GameObject& Create(const std::string& name);
    void Destroy(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    // Roots draw and take presses in ascending sort order (then in order of creation); overlays
    // such as the toast sit above every scene with a high order. Default 0.
    void SetSortOrder(GameObject& root, int order);
    GameObject* Resolve(ObjectId id) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Every object, active or not, parent before children, in drawing order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    // Objects matching a name path "A/B/C": the last name is the object, earlier names are
    // ancestors in order, any of which may be left out.
    std::vector<GameObject*> FindAll(const std::string& path) const;

    // --- scenes
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Replaces the open scene at the end of the current (or next) frame and returns true. An
    // unregistered name changes nothing: an error line, false, and the open scene stays. A caller
    // that tears its scene down for the load (cancelling tweens, say) does so only after true.
    bool LoadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // --- frames
    void Step(double deltaSeconds);
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    uint64_t frameCount() const { return frame_; }
    // Seconds of game time until something needs a frame: 0 when the next frame has work
    // (tweens, pending starts, scene load, posted work, or a frame whose routines, delayed calls or
    // tweens ran after the Updates, which the next Updates must see), infinity when only input can
    // wake it.
    double IdleSeconds() const;
    // Whether a live component covers the whole screen now (Component::CoversScreen).
    bool ScreenCovered() const;

    // --- host events (delivered in the next Step)
    void PointerDown(Vec2 canvasPoint);
    void PointerUp(Vec2 canvasPoint);
    // The held press moved to the point; past a small slop it becomes a drag (Component::OnDrag).
    void PointerMove(Vec2 canvasPoint);
    // A wheel turn over the point, as a drag of `delta` canvas units.
    void Wheel(Vec2 canvasPoint, Vec2 delta);
    // How far (canvas units) a press moves before it becomes a drag.
    static constexpr float kDragSlop = 24;
    void Tap(Vec2 canvasPoint);
    void BackKey();
    void TypeText(const std::string& utf8);
    // A component that plays typed text says while it is live (true from OnEnable, false from
    // OnDisable), so a front end that has to open a keyboard for typing (a phone's on-screen one
    // in a page) knows when typing is wanted.
    void TextReaderLive(bool live);
    bool textWanted() const { return textReaders_ > 0; }
    // Called on the main thread each time textWanted() changes; empty to stop.
    void SetTextWantedListener(std::function<void(bool)> listener);
    // A keyboard focus key (Tab, arrows, Enter): see ButtonFocus.
    void FocusKey(FocusMove move);
    // Clears the keyboard focus and hides its mark, where play starts afresh; the next focus key
    // starts from `entry` (null: the first button in reading order). See ButtonFocus::Reset.
    void ResetFocus(const Button* entry) { focus_.Reset(entry); }
    // Where the pointer hovers, in canvas coordinates; it changes nothing but the feedback.
    void PointerHover(Vec2 canvasPoint);
    void PointerLeave();
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

    // Topmost object at the point that takes presses, or null.
    GameObject* HitTest(Vec2 canvasPoint) const;

    // For the front end's feedback: the pressable button under the hovering pointer, the one held
    // down under the pointer, and the focused one while the focus mark is shown (each or null).
    Button* HoveredButton() const;
    Button* PressedButton() const;
    Button* FocusedButton() const;

    // Thread-safe: runs the function on the main thread at the start of the next frame.
    void Post(std::function<void()> work);
    // Called (on the posting thread) after each Post, so a front end asleep in its event wait
    // wakes for the work; empty to stop. Thread-safe.
    void SetPostWaker(std::function<void()> waker);

    Tweens& tweens() { return tweens_; }

    // Input of the current frame. A back key that a component held (TakesBackKey) is not down.
    bool backKeyDown() const { return backKeyDown_; }
    const std::string& typedText() const { return typedText_; }

    // Live objects (for the debug count and tests).
    size_t ObjectCount() const;

private:
    friend class Component;
    friend class GameObject;
    friend class RoutineHandle;

    struct RoutineSlot {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct InvokeSlot {
        ObjectId object;
        Component* owner;
        std::string name;
        double dueTime;
    };
    enum class PointerKind { Down, Up, Tap, Move, Wheel };
    struct PointerEvent {
        PointerKind kind;
        Vec2 point;
        Vec2 delta{};  // for Wheel
    };

    // lifecycle
    void Register(GameObject& object);
    void Unregister(GameObject& object);
    void Attached(Component& component);
    void RefreshLive(GameObject& object);
    void MarkDestroyed(GameObject& object);
    void FinishDestroy(GameObject& object);
    void FlushDestroyed();
    void DoSceneLoad();

    // routines
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    bool IsRoutineRunning(RoutineId id) const;
    void StopRoutinesOf(const Component& owner);
    // Each returns whether it ran anything.
    bool ResumeDue(bool endOfFrame);
    void Resume(RoutineSlot& slot);
    void CollectFinishedRoutines();
    void AddInvoke(Component& owner, const std::string& name, double seconds);
    void CancelInvoke(const Component& owner, const std::string& name);
    bool IsInvoking(const Component& owner, const std::string& name) const;
    bool RunDueInvokes();

    void ProcessInput();
    void Deliver(const PointerEvent& event);
    void DeliverMove(Vec2 point);
    void ForEachLive(const std::function<void(Component&)>& visit);
    // The topmost live component, in drawing order, that holds the back key now; or null.
    Component* BackKeyHolder() const;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<GameObject*> slots_;
    std::vector<uint32_t> generations_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> toDestroy_;
    bool building_ = false;
    std::vector<GameObject*> builtRoots_;

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;

    std::vector<Component*> pendingStart_;

    std::vector<RoutineSlot> routines_;
    RoutineId nextRoutine_ = 1;
    int resumeDepth_ = 0;
    std::vector<InvokeSlot> invokes_;

    Tweens tweens_;
    // The last Step ran routines, delayed calls or tweens after the Updates.
    bool ranAfterUpdate_ = false;

    double time_ = 0;
    float deltaTime_ = 0;
    uint64_t frame_ = 0;
    bool paused_ = false;
    bool focused_ = true;

    std::vector<PointerEvent> pointerQueue_;
    ObjectId pressedButton_{};
    // The press being held: where it started and was last, what it hit, whether it is a drag.
    bool pressHeld_ = false;
    bool dragging_ = false;
    Vec2 pressPoint_{};
    Vec2 lastPoint_{};
    ObjectId pressHit_{};
    std::optional<Vec2> hover_;
    std::vector<FocusMove> focusQueue_;
    ButtonFocus focus_;
    bool backKeyQueued_ = false;
    bool backKeyDown_ = false;
    std::string typedQueue_;
    std::string typedText_;
    int textReaders_ = 0;
    std::function<void(bool)> textWantedListener_;

    mutable std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> postWaker_;
};

}  // namespace engine

#pragma once
// Static events: an ordered list of (object, handler) subscribers. Subscribing the same pair twice
// adds it twice; unsubscribing removes one equal pair. Raising calls the subscribers in order;
// with none it does nothing. Subscribing or unsubscribing during a raise is safe: a pair added
// during the raise is first called on the next raise, and a pair removed during the raise is not
// called from then on.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

template <class... Args>
class StaticEvent {
public:
    template <class T>
    void Subscribe(T* object, void (T::*method)(Args...)) {
        auto entry = std::make_shared<Entry>();
        entry->object = object;
        entry->key = Key::Of(method);
        entry->call = [object, method](Args... args) { (object->*method)(args...); };
        entries_.push_back(std::move(entry));
    }
    template <class T>
    void Unsubscribe(T* object, void (T::*method)(Args...)) {
        Key key = Key::Of(method);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& e) { return e->object == object && e->key == key; });
        if (it == entries_.end()) return;
        (*it)->removed = true;
        entries_.erase(it);
    }
    void Raise(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (!e->removed) e->call(args...);
    }
    size_t SubscriberCount() const { return entries_.size(); }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

private:
    // Identifies a member function: its type and the bytes of the pointer.
    struct Key {
        std::type_index type = typeid(void);
        unsigned char bytes[2 * sizeof(void*)] = {};
        template <class M>
        static Key Of(M method) {
            static_assert(sizeof(M) <= sizeof(bytes));
            Key k;
            k.type = typeid(M);
            std::memcpy(k.bytes, &method, sizeof(M));
            return k;
        }
        friend bool operator==(const Key& a, const Key& b) {
            return a.type == b.type && std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
        }
    };
    struct Entry {
        const void* object = nullptr;
        Key key;
        std::function<void(Args...)> call;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine

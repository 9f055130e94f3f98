// Control arrays: controls sharing one name, told apart by an index, with one handler per event that
// receives the index (playlistview (n), cmdmain (n), cbaudioselect (n)).
//
// User-interface thread only. The array holds guarded pointers: an element that is destroyed simply
// no longer exists (operator() answers nullptr), as a missing element of the platform's arrays.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"

namespace vorna {

template <class T>
class ControlArray {
    static_assert(std::is_base_of_v<QObject, T>, "control arrays hold QObjects");

public:
    explicit ControlArray(std::string name) : name_(std::move(name)) {}
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    const std::string& name() const { return name_; }

    // Creates element index: a T made with the arguments followed by the parent, named like the array.
    template <class... Args>
    T* create(int index, QWidget* parent, Args&&... args) {
        return add(index, new T(std::forward<Args>(args)..., parent));
    }

    // Takes an existing control as element index (it is renamed after the array). An element that
    // already had that index is left alone but no longer belongs to the array.
    T* add(int index, T* control) {
        if (!control) return nullptr;
        name_control(control, name_, index);
        items_[index] = control;
        for (auto& connect_events : binders_) connect_events(index, control);
        return control;
    }

    // Element index, nullptr when it does not exist.
    T* operator()(int index) const {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second.data();
    }
    T* at(int index) const { return (*this)(index); }
    bool exists(int index) const { return (*this)(index) != nullptr; }

    // The indices of the existing elements, ascending.
    std::vector<int> indices() const {
        std::vector<int> out;
        for (const auto& [i, p] : items_)
            if (p) out.push_back(i);
        return out;
    }
    bool empty() const { return indices().empty(); }
    // The lowest and highest existing index (-1 when the array is empty).
    int lower_bound() const {
        const auto v = indices();
        return v.empty() ? -1 : v.front();
    }
    int upper_bound() const {
        const auto v = indices();
        return v.empty() ? -1 : v.back();
    }
    // The index of a control of this array (no_index when it is not one of its elements).
    int index_of(const QObject* control) const {
        for (const auto& [i, p] : items_)
            if (p && p.data() == control) return i;
        return no_index;
    }

    // Removes element index from the array and deletes it later.
    void remove(int index) {
        auto it = items_.find(index);
        if (it == items_.end()) return;
        if (it->second) it->second->deleteLater();
        items_.erase(it);
    }

    // One handler for a signal of every element, present and future. The handler is called as
    // handler(index, signal arguments...) or handler(index); it runs guarded: an exception is logged as
    // "Error on <procedure> ..." and goes no further.
    template <class S, class... A, class F>
    void bind(void (S::*signal)(A...), std::string procedure, F handler) {
        static_assert(std::is_base_of_v<S, T>, "the signal must belong to the element type");
        auto connect_events = [signal, procedure, handler](int index, T* control) {
            QObject::connect(control, signal, control, [procedure, handler, index](A... args) mutable {
                guarded(procedure, [&] {
                    if constexpr (std::is_invocable_v<F&, int, A...>)
                        handler(index, args...);
                    else
                        handler(index);
                });
            });
        };
        for (const auto& [i, p] : items_)
            if (p) connect_events(i, p.data());
        binders_.push_back(std::move(connect_events));
    }

private:
    std::string name_;
    std::map<int, QPointer<T>> items_;
    std::vector<std::function<void(int, T*)>> binders_;
};

}  // namespace vorna

// A table of handlers by key: the frame's messages, menu commands, list commands and received files,
// to which each subsystem adds the handlers of what it owns.
//
// Threading contract: user-interface thread only (handlers are added while the program is made and
// run from the frame's event procedures).
#pragma once

#include <functional>
#include <map>
#include <utility>

namespace vorna {

template <class Key, class... Args>
class HandlerTable {
public:
    using Handler = std::function<void(Args...)>;

    // The handler of key from now on (an empty one removes it).
    void on(Key key, Handler handler) {
        if (handler) {
            handlers_[key] = std::move(handler);
        } else {
            handlers_.erase(key);
        }
    }
    bool has(const Key& key) const { return handlers_.count(key) != 0; }
    // Runs the handler of key; false when there is none.
    bool handle(const Key& key, Args... args) const {
        auto it = handlers_.find(key);
        if (it == handlers_.end()) return false;
        it->second(args...);
        return true;
    }

private:
    std::map<Key, Handler> handlers_;
};

}  // namespace vorna

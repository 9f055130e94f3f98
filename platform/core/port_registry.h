// The capabilities the parts of a program offer each other, one named interface ("port") each: the
// audio engine provides ElementMedia, the studio link StudioSender, and so on. A part provides its
// ports when it is attached; a part that needs one finds it when it acts, so the order in which parts
// are attached does not matter, and a part that is not there is simply not found.
//
//     ports.provide<ElementMedia>(engine);                 // the owner, once
//     if (ElementMedia* media = ports.find<ElementMedia>()) media->sound_header1(e, 1, false);
//
// A port is looked up by its static type: an object that implements several ports is provided once
// for each.
//
// What a part cannot work without it declares in a PortNeeds; the program checks the needs of all its
// parts once, after they are attached, and a port nobody provides is an error of the program's make-up:
//
//     void require(PortNeeds& needs) const override { needs.need<StudioSender>("Rotation"); }
//     for (const std::string& m : ports.missing(needs)) ...   // "Rotation needs StudioSender"
//
// Threading contract: provide and withdraw run on the thread that owns the registry (the
// user-interface thread) while nothing else looks up; find may then be called from any
// thread, as the registry's table does not change while the program runs. What a found port may do
// on which thread is its own header's contract.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>


namespace vorna {

// The ports the parts of a program require, each with the part that needs it and the port's name.
class PortNeeds {
public:
    struct Need {
        std::type_index port;
        std::string port_name;
        std::string who;
    };
    template <class Port>
    void need(std::string_view who) {
        needs_.push_back(Need{std::type_index(typeid(Port)), readable_type_name(typeid(Port).name()),
                              std::string(who)});
    }
    const std::vector<Need>& all() const { return needs_; }

private:
    static std::string readable_type_name(const char* mangled);
    std::vector<Need> needs_;
};

class PortRegistry {
public:
    PortRegistry() = default;
    PortRegistry(const PortRegistry&) = delete;
    PortRegistry& operator=(const PortRegistry&) = delete;

    // Makes port the provider of Port (replacing an earlier one); it must outlive its provision.
    template <class Port>
    void provide(Port& port) {
        ports_[std::type_index(typeid(Port))] = &port;
    }
    // Removes the provider of Port when it is port.
    template <class Port>
    void withdraw(const Port& port) {
        auto it = ports_.find(std::type_index(typeid(Port)));
        if (it != ports_.end() && it->second == &port) ports_.erase(it);
    }

    // The provider of Port, nullptr when there is none.
    template <class Port>
    Port* find() const {
        auto it = ports_.find(std::type_index(typeid(Port)));
        return it == ports_.end() ? nullptr : static_cast<Port*>(it->second);
    }

    // "<who> needs <Port>" for each need no port is provided for, in the order they were declared.
    std::vector<std::string> missing(const PortNeeds& needs) const {
        std::vector<std::string> out;
        for (const PortNeeds::Need& n : needs.all())
            if (!ports_.count(n.port)) out.push_back(n.who + " needs " + n.port_name);
        return out;
    }

private:
    std::map<std::type_index, void*> ports_;
};

}  // namespace vorna

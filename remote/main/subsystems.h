// How the parts of the main program (audio engine, studio link, playlists, song archive, rotation,
// pre-listen, streams, components, configuration) plug into its frame (start-up, main window,
// message hub, end).
//
// Each part is a Subsystem: the program attaches it once, as soon as its state exists, and it then
// takes part in the start-up and end steps where it has work. What a part offers the others goes
// through the program's PortRegistry, one named interface per capability, declared in the owner's
// folder beside its state slice (ElementMedia in remote/audio, StudioSender in remote/studiolink, ...);
// what it handles of the frame it registers with the frame's tables (messages, menu commands, list
// commands, received files, command-bar owners) and its timers are its own members.
//
// Adding a capability touches the port's header (or its owner's registration), the owner that
// implements it and the caller.
//
//     class ProgramSongs final : public Subsystem {
//         void attach(RemoteProgram& p) override { p.ports().provide<SongCommands>(*archive_); ... }
//         void wire(RemoteProgram& p) override { ... p.ports().find<StudioCommands>() ... }
//         void startup(StartupStep step) override { if (step == StartupStep::timers) ... }
//     };
//
// Threading contract: every member is called on the user-interface thread, by the program's
// constructor, its start-up and its end; none may be called from a worker.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/port_registry.h"

namespace vorna {

class RemoteProgram;

// The steps of the start-up in which subsystems take part, in the order the start-up runs them.
enum class StartupStep {
    work_windows,      // the work windows of the five pages (the main window and its tab strip exist)
    timers,            // the timers are made; those that run from the start are switched on
    outside_programs,  // the outside programs the start-up looks for
    audio,             // the audio library, the no-sound device, the cards and the running mixer
    debug_info,        // the diagnostic report
    list_look,         // the list look of every list (after the session state was read)
    song_columns,      // the song lists' columns
    shown,             // the main window is shown: the plug-in host, the first display of the
                       // editor and of list 1, the folder check, the video tool's update
    ready,             // the end of the start-up (the demo connection)
};

// The steps of the end procedure in which subsystems take part, in order.
enum class EndStep {
    audio,       // notifications, DSP, the mixers and device outputs, the add-ons and the library
    sockets,     // every connection slot closed, the sockets kit released
    threads,     // the part's own worker threads have ended (at most 10 s)
    list_look,   // the list look's resources are freed
    placements,  // the part's own windows save their placement
};

class Subsystem {
public:
    virtual ~Subsystem() = default;
    // Once, from the program's constructor (the state exists; no window does yet): make the part's
    // objects and provide its ports.
    virtual void attach(RemoteProgram& program) = 0;
    // Once, after every subsystem is attached: take what the part needs of the others' ports (the
    // commands it receives from the studio, the handlers it registers with another part).
    virtual void wire(RemoteProgram& /*program*/) {}
    // The ports the part cannot work without; the program checks them once, after wire, and a port
    // that no part provides ends the start-up with an error.
    virtual void require(PortNeeds& /*needs*/) const {}
    virtual void startup(StartupStep /*step*/) {}
    virtual void end(EndStep /*step*/) {}
};

// The subsystems a program runs on, in the order their steps run. They are destroyed in that order
// too: a part whose threads use another's objects comes before it.
class Subsystems {
public:
    Subsystems() = default;
    Subsystems(Subsystems&&) = default;
    Subsystems& operator=(Subsystems&&) = default;
    ~Subsystems() {
        for (std::unique_ptr<Subsystem>& s : parts_) s.reset();
    }

    void add(std::unique_ptr<Subsystem> subsystem) { parts_.push_back(std::move(subsystem)); }
    template <class F>
    void for_each(F&& f) const {
        for (const std::unique_ptr<Subsystem>& s : parts_) f(*s);
    }
    bool empty() const { return parts_.empty(); }
    // The part of that class, nullptr when there is none: for tests and tools that look inside a
    // part; the parts themselves reach each other only through ports.
    template <class Part>
    Part* find() const {
        for (const std::unique_ptr<Subsystem>& s : parts_)
            if (auto* part = dynamic_cast<Part*>(s.get())) return part;
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<Subsystem>> parts_;
};

}  // namespace vorna

// The frame both programs run on: the life cycle of their parts (attach, wire, require, the start-up
// and end steps), the port registry through which the parts reach each other, the tables of the
// parts' handlers (window messages, menu commands, list commands, received files), the close request
// and the main loop. What differs between the programs is their profile (program_profile.h) and the
// program object that owns the frame with its state and windows (RemoteProgram, SpotProgram).
//
// A part is a Subsystem of its program. The program hands its parts to assemble() once their state
// exists: each is attached (it makes its objects and provides its ports), then wired (it takes what
// it needs of the others' ports and registers its handlers), then asked what it requires; a port that
// no part provides is then one of missing_ports(), which the program reports before it goes on.
//
//     class SongsPart final : public Subsystem {
//         void attach(RemoteProgram& p) override { p.ports().provide<SongCovers>(*covers_); }
//         void wire(RemoteProgram& p) override { p.messages().on(WM_APP_SONG_THREAD_DONE, ...); }
//         void require(PortNeeds& needs) const override { needs.need<StudioSender>("Songs"); }
//         void startup(StartupStep step) override { if (step == StartupStep::timers) ... }
//     };
//
// Threading contract: user-interface thread only; the registry's lookups are its own header's.
#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/port_registry.h"
#include "remote/frame/frame_steps.h"
#include "remote/frame/handler_table.h"

class QObject;

namespace vorna {

struct ProgramProfile;

// The frame's tables, to which each part adds the handlers of what it owns.
// Messages by number (WM_APP + n): wParam, lParam and the text ("" when none).
using MessageTable = HandlerTable<std::uint32_t, std::intptr_t, std::intptr_t, const std::string&>;
// Menu commands of Win_1 by id.
using MenuCommands = HandlerTable<int>;
// WM_APP_LIST_COMMAND by list number: the command. The handler of kOtherLists serves every list no
// other part owns, and gets the list number.
using ListCommands = HandlerTable<int, int>;
inline constexpr int kOtherLists = -1;
// A file the studio sent, by transfer kind: its stored folder and file name. The handler of
// kReceivedFileOtherKind takes a file of any kind no other part registered.
using ReceivedFiles = HandlerTable<int, const std::string&, const std::string&>;
inline constexpr int kReceivedFileOtherKind = -1;

// What the frame asks of every part, whatever program it belongs to.
class FramePart {
public:
    virtual ~FramePart() = default;
    // The ports the part cannot work without (checked once, after every part is wired).
    virtual void require(PortNeeds& /*needs*/) const {}
    virtual void startup(StartupStep /*step*/) {}
    virtual void end(EndStep /*step*/) {}

protected:
    // Whether every port the part requires is provided: a part makes nothing in its wire while one is
    // missing (the start-up then names what is missing and ends the program).
    bool requirements_met(const PortRegistry& ports) const {
        PortNeeds needs;
        require(needs);
        return ports.missing(needs).empty();
    }
};

// A part of the program Program.
template <class Program>
class SubsystemOf : public FramePart {
public:
    // Once, before the start-up steps (the state exists): make the part's objects and provide its
    // ports. When that is, each program says (RemoteProgram: its constructor, before any window;
    // SpotProgram: once its main window is built and its settings are read).
    virtual void attach(Program& program) = 0;
    // Once, after every part is attached: take what the part needs of the others' ports (the commands
    // it receives from the studio, the handlers it registers with another part or the frame).
    virtual void wire(Program& /*program*/) {}
};

// The parts of a program, in the order their steps run. They are destroyed in that order too: a part
// whose threads use another's objects comes before it.
template <class Program>
class SubsystemList {
public:
    SubsystemList() = default;
    SubsystemList(SubsystemList&&) = default;
    SubsystemList& operator=(SubsystemList&&) = default;
    ~SubsystemList() {
        for (auto& s : parts_) s.reset();
    }

    // Adds a part at the end; the reference stays valid as long as the part lives.
    template <class Part>
    Part& add(std::unique_ptr<Part> part) {
        Part& added = *part;
        parts_.push_back(std::move(part));
        return added;
    }
    template <class F>
    void for_each(F&& f) const {
        for (const auto& s : parts_) f(*s);
    }
    bool empty() const { return parts_.empty(); }

private:
    friend class ProgramFrame;
    std::vector<std::unique_ptr<SubsystemOf<Program>>> parts_;
};

class ProgramFrame {
public:
    explicit ProgramFrame(const ProgramProfile& profile);
    ~ProgramFrame();
    ProgramFrame(const ProgramFrame&) = delete;
    ProgramFrame& operator=(const ProgramFrame&) = delete;

    const ProgramProfile& profile() const { return profile_; }

    PortRegistry& ports() { return ports_; }
    const PortRegistry& ports() const { return ports_; }
    MessageTable& messages() { return messages_; }
    MenuCommands& menu_commands() { return menu_commands_; }
    ListCommands& list_commands() { return list_commands_; }
    ReceivedFiles& received_files() { return received_files_; }

    // Attaches every part, then wires every part, then gathers what they require; the frame owns the
    // parts from then on. Once per program.
    template <class Program>
    void assemble(Program& program, SubsystemList<Program> parts) {
        parts.for_each([&program](SubsystemOf<Program>& s) { s.attach(program); });
        parts.for_each([&program](SubsystemOf<Program>& s) { s.wire(program); });
        PortNeeds needs;
        parts.for_each([&needs](const SubsystemOf<Program>& s) { s.require(needs); });
        missing_ports_ = ports_.missing(needs);
        for (auto& s : parts.parts_) parts_.push_back(std::move(s));
    }
    // The part of that class, nullptr when there is none: for tests and tools that look inside a
    // part; the parts themselves reach each other only through ports.
    template <class Part>
    Part* find() const {
        for (const std::unique_ptr<FramePart>& s : parts_)
            if (auto* part = dynamic_cast<Part*>(s.get())) return part;
        return nullptr;
    }
    // "<part> needs <Port>" for each required port no part provides.
    const std::vector<std::string>& missing_ports() const { return missing_ports_; }
    // Logs each missing port ("Missing part: ...") and gives the text of the error box that ends the
    // start-up; "" when nothing is missing.
    std::string missing_ports_text() const;

    // Runs the start-up step in every part, in their order; a step the profile does not list is not
    // one of this program's and runs nothing.
    void startup_step(StartupStep step);
    // Runs the end step in every part, each guarded ("Error on <procedure> ...").
    void end_step(EndStep step, std::string_view procedure);
    // Destroys the parts in their order (before the state they hold references into).
    void release_parts();

    // The close request: "" while the program runs. Setting it ends the main loop at once (its
    // handler still returns first). Once a main window is watched, its end reads as "1": nothing can
    // run any more.
    std::string close_request() const;
    void set_close_request(const std::string& code);
    void watch_main_window(QObject* window);

    // The main loop: Qt's event loop until the close request is set. Only the close request ends it:
    // a main window that is closed or hidden does not.
    void main_loop();

private:
    const ProgramProfile& profile_;
    PortRegistry ports_;
    MessageTable messages_;
    MenuCommands menu_commands_;
    ListCommands list_commands_;
    ReceivedFiles received_files_;
    std::vector<std::unique_ptr<FramePart>> parts_;
    std::vector<std::string> missing_ports_;
    std::string close_request_;
    QPointer<QObject> main_window_;
    bool watching_ = false;
    bool loop_running_ = false;
};

}  // namespace vorna

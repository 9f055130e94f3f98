// The frame's life cycle, close request and main loop.
#include "remote/frame/program_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "remote/frame/program_profile.h"

namespace vorna {

ProgramFrame::ProgramFrame(const ProgramProfile& profile) : profile_(profile) {}

// The parts go in the destructor's body, while the port registry and the handler tables, being
// members, still exist.
ProgramFrame::~ProgramFrame() { release_parts(); }

std::string ProgramFrame::missing_ports_text() const {
    if (missing_ports_.empty()) return {};
    std::string list;
    for (const std::string& m : missing_ports_) {
        write_debug_log("Missing part: " + m);
        list += m + "\n";
    }
    return "Parts of the program are missing:\n" + list;
}

void ProgramFrame::startup_step(StartupStep step) {
    const std::span<const StartupStep> steps = profile_.startup_steps;
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) return;
    for (const std::unique_ptr<FramePart>& p : parts_) p->startup(step);
}

void ProgramFrame::end_step(EndStep step, std::string_view procedure) {
    // The guard wraps each part's call, not the whole loop.
    for (const std::unique_ptr<FramePart>& p : parts_) guarded(procedure, [&] { p->end(step); });
}

void ProgramFrame::release_parts() {
    // Reset one by one because the standard does not fix the order in which clear() destroys
    // elements.
    for (std::unique_ptr<FramePart>& p : parts_) p.reset();
    parts_.clear();
}

std::string ProgramFrame::close_request() const {
    // The pointer is null both before a window is watched and after it is destroyed; watching_
    // tells the two apart.
    if (watching_ && !main_window_) return "1";
    return close_request_;
}

void ProgramFrame::set_close_request(const std::string& code) {
    close_request_ = code;
    // A code set before the loop runs needs no exit: main_loop checks it first and returns.
    if (!code.empty() && loop_running_) QCoreApplication::exit(0);
}

void ProgramFrame::watch_main_window(QObject* window) {
    main_window_ = window;
    watching_ = true;
}

void ProgramFrame::main_loop() {
    if (!close_request().empty()) return;
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    // Otherwise closing the last window would make exec() return; the previous setting is restored
    // afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Lets set_close_request leave exec(). If exec() returns while no close request is set, it is
    // entered again.
    loop_running_ = true;
    while (close_request().empty()) QGuiApplication::exec();
    loop_running_ = false;
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
}

}  // namespace vorna

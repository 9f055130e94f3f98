// Port: work for a worker thread of the program, and tasks handed back to the user-interface thread
// (provided by the running program on its thread table; tests run the work on threads of their own).
//
// Threading contract: start_worker is called on the user-interface thread; on_ui_thread on any
// thread, returning at once; the task runs later on the user-interface thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class BackgroundWork {
public:
    // Runs work on a worker named name; false when no worker could be started.
    virtual bool start_worker(const std::string& name, std::function<void()> work) = 0;
    // Queues the task to the user-interface thread.
    virtual void on_ui_thread(std::function<void()> task) = 0;

protected:
    ~BackgroundWork() = default;
};

}  // namespace vorna

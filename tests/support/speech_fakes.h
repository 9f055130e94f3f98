// Fakes of the ports the speech job takes that no other fake stands for: the workers and the way back
// to the user-interface thread, each call going to the member of the same name (by default the work
// runs at once on the caller's thread).
#pragma once

#include <functional>
#include <string>

#include "remote/media/background_work.h"

namespace vorna::test {

class FakeWork final : public BackgroundWork {
public:
    std::function<bool(const std::string& name, std::function<void()> work)> start =
        [](const std::string&, std::function<void()> work) {
            work();
            return true;
        };
    std::function<void(std::function<void()> task)> ui = [](std::function<void()> task) { task(); };
    bool start_worker(const std::string& name, std::function<void()> work) override {
        return start(name, std::move(work));
    }
    void on_ui_thread(std::function<void()> task) override { ui(std::move(task)); }
};

}  // namespace vorna::test

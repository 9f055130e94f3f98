// Fakes of the ports the speech job and the speech window take that no other fake stands for: the
// workers and the way back to the user-interface thread (by default the work runs at once on the
// caller's thread), the editor's element and the file choosers (by default nothing is worked on, put
// or chosen). Each call goes to the member of the same name.
#pragma once

#include <functional>
#include <string>

#include "remote/media/background_work.h"
#include "remote/media/speech_file_choice.h"
#include "remote/media/speech_target.h"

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

class FakeSpeechTarget final : public SpeechTarget {
public:
    std::function<playout_element()> working = [] { return playout_element{}; };
    std::function<bool()> replaces = [] { return false; };
    std::function<int()> position = [] { return 0; };
    std::function<void(const playout_element& e, bool replace)> put = [](const playout_element&, bool) {};
    playout_element working_element() const override { return working(); }
    bool replacing() const override { return replaces(); }
    int target_position() const override { return position(); }
    void put_element(const playout_element& e, bool replace) override { put(e, replace); }
};

class FakeSpeechFiles final : public SpeechFileChoice {
public:
    std::function<void(const std::string& filter, const std::string& folder,
                       std::function<void(const std::string& path)> then)>
        choose = [](const std::string&, const std::string&, std::function<void(const std::string&)> then) {
            then("");
        };
    std::string text_folder, output_folder;
    void choose_file(const std::string& filter, const std::string& folder,
                     std::function<void(const std::string& path)> then) override {
        choose(filter, folder, std::move(then));
    }
    std::string last_folder(bool output) const override { return output ? output_folder : text_folder; }
    void set_last_folder(bool output, const std::string& folder) override {
        (output ? output_folder : text_folder) = folder;
    }
};

}  // namespace vorna::test

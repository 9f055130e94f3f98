// The item pickers' part of the spot program.
#include "spot/pickers/spot_pickers_part_window.h"

#include "platform/core/clock.h"
#include "platform/forms/command_button.h"
#include "remote/settings/message_window.h"
#include "remote/songs/video_site_window.h"
#include "remote/studiolink/remote_search_windows.h"
#include "spot/main/spot_commands.h"
#include "spot/main/spot_main_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_settings.h"
#include "spot/pickers/spot_folder_picker.h"
#include "spot/pickers/spot_picker_windows_window.h"
#include "spot/schedule/studio_data_loaders.h"
#include "spot/settings/spot_placeholders.h"

namespace vorna {

// Builds the item pickers on the running program and offers them to its other parts. Attaching
// creates one Impl, whose constructor works in order of need: folder picker, optional file
// dialogs, video-site window, then the picker windows, which are handed the earlier objects. The
// studio-folders window joins later, at the studio_link start-up step. Destruction clears the
// command target and withdraws the ports while the objects behind them still exist.
class PickersPart::Impl final : public QObject {
public:
    explicit Impl(SpotProgram& program)
        : program_(program),
          folders_(program.options().app_folder, app_clock(), random_, [](std::string_view text) {
              std::string t(text);
              return spot_expand_placeholders(t);
          }) {
        SpotState& state = program.state();
        program.ports().provide<SpotFolderFiles>(folders_);
        // Without a factory dialogs_ stays null, and the event window's picture button uses Qt's
        // own dialogs.
        if (program.options().chooser_dialogs)
            dialogs_ = program.options().chooser_dialogs(program.main_window()->form());
        // Button 13: the main program's video-site window, whose confirm (290) places the link.
        video_ = std::make_unique<VideoSiteWindows>(state.config, program.main_window()->form(),
                                                    *program.main_window(), messages_, nullptr, nullptr);
        windows_ = std::make_unique<SpotPickerWindows>(
            *program.main_window(), state.spot, state.breaks, state.media, state.config,
            SpotPickerPorts{*program.studio_data(), *program.pickers(), program.settings()->folders(),
                            *video_, dialogs_.get()});
        program.ports().provide<SpotItemPickers>(*windows_);
        program.ports().provide<RemoteFolderChoice>(*windows_);
        // The handler captures this Impl, so the destructor has to replace it with an empty one
        // before windows_ goes.
        program.main_window()->set_command_target(SpotCommandOwner::random_song, [this](int button) {
            windows_->insert_random_song_request(button);
        });
    }
    ~Impl() override {
        // The main window may already be gone at this point, hence the test.
        if (SpotMainWindow* main = program_.main_window())
            main->set_command_target(SpotCommandOwner::random_song, {});
        program_.ports().withdraw<SpotItemPickers>(*windows_);
        program_.ports().withdraw<RemoteFolderChoice>(*windows_);
        program_.ports().withdraw<SpotFolderFiles>(folders_);
    }

    // The shell provides its studio-folders window in its wire, which comes after this page's.
    void join_studio_folders(const PortRegistry& ports) {
        if (auto* folders = ports.find<RemoteSearchWindows>()) windows_->set_studio_folders(*folders);
    }

    SpotPickerWindows* windows() { return windows_.get(); }
    VideoSiteWindows* video_site() { return video_.get(); }

private:
    SpotProgram& program_;
    SeededRandom random_;
    SpotFolderPicker folders_;
    std::unique_ptr<ChooserDialogs> dialogs_;  // the program's file dialogs, when it gives its own
    ShownMessages messages_;
    std::unique_ptr<VideoSiteWindows> video_;
    // Declared last so that it is destroyed first: it was given *video_ and the raw dialogs_
    // pointer.
    std::unique_ptr<SpotPickerWindows> windows_;
};

PickersPart::PickersPart() = default;
// Defined here, where Impl is a complete type, because the unique_ptr has to delete it.
PickersPart::~PickersPart() = default;

void PickersPart::attach(SpotProgram& program) {
    program_ = &program;
    // Attach once per part: a second Impl would be built before the old one is destroyed, and the
    // old destructor would then clear the new command target.
    impl_ = std::make_unique<Impl>(program);
}

void PickersPart::startup(StartupStep step) {
    if (step == StartupStep::studio_link && impl_) impl_->join_studio_folders(program_->ports());
}

void PickersPart::require(PortNeeds& needs) const { needs.need<RemoteSearchWindows>("Item pickers"); }

SpotPickerWindows* PickersPart::windows() const { return impl_ ? impl_->windows() : nullptr; }

VideoSiteWindows* PickersPart::video_site() const { return impl_ ? impl_->video_site() : nullptr; }

}  // namespace vorna

// The schedule's part of the spot program.
#include "spot/schedule_ui/schedule_part_window.h"

#include "platform/core/log.h"
#include "platform/forms/popups.h"
#include "remote/settings/message_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/pickers/spot_item_pickers.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

constexpr int kYesNoQuestion = 0x24;
constexpr int kYes = 6;
constexpr std::uint32_t kFindAndRead = 13;

class SchedulePart final : public QObject {
public:
    explicit SchedulePart(SpotProgram& program) : program_(program), schedule_(*program.schedule()) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        ScheduleTabServices s;
        s.editor.app_folder = program.options().app_folder;
        s.editor.ask_yes_no = [this](const std::string& title, const std::string& text,
                                     std::function<void(bool)> then) {
            ask_message_box(program_.main_window()->form(), title, text, kYesNoQuestion,
                            [then = std::move(then)](int answer) { then(answer == kYes); });
        };
        s.editor.ask_with_buttons = [this, &texts](const std::string& text, const std::string& buttons,
                                                   std::function<void(int)> then) {
            spot_ask_with_buttons(texts.text(44), text, buttons, program_.main_window()->form(),
                                  std::move(then));
        };
        s.editor.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        s.editor.upload = [this](const std::string& folder, const std::string& file, int kind) {
            if (SpotStudioLink* link = program_.studio()) link->upload_list_add(folder + file, kind);
        };
        s.editor.read_media = [this](playout_element& e) {
            if (SpotAudio* audio = program_.audio()) audio->engine().sound_header1(e, kFindAndRead, false);
        };
        s.save_settings = [this] {
            if (SpotSettings* settings = program_.settings()) settings->salvaconfigurazione();
        };
        s.not_built = [this](std::string_view what) { program_.ports().not_built(what); };
        s.open_popup_window = [this](int button) {
            SpotItemPickers* pickers = program_.ports().find<SpotItemPickers>();
            if (!pickers || !pickers->open_picker(button))
                program_.ports().not_built("Spot item pickers: cmdinserimento " + std::to_string(button));
        };
        tab_ = std::make_unique<ScheduleTab>(*program.main_window(), state.breaks, state.spot,
                                             *state.config.settings, texts, schedule_, std::move(s));
        if (SpotMenu* menu = program.menu())
            menu->services().purge_expired_spots = [this] { tab_->purge_expired_spots(); };
        if (SpotStudioLink* link = program.studio()) {
            link->services().after_data_loaded = [this] {
                tab_->cbvisualizza_aggiorna();
                tab_->cblistaorari_aggiorna();
                if (tab_->purge_due()) tab_->purge_expired_spots();
            };
        }
    }
    ~SchedulePart() override {
        if (SpotStudioLink* link = program_.studio()) link->services().after_data_loaded = nullptr;
        if (SpotMenu* menu = program_.menu()) menu->services().purge_expired_spots = nullptr;
    }

    ScheduleTab* tab() { return tab_.get(); }

private:
    SpotProgram& program_;
    BreakSchedule& schedule_;  // the program's one, so every window sees the same durations
    std::unique_ptr<ScheduleTab> tab_;
};

}  // namespace

std::unique_ptr<QObject> make_schedule_part(SpotProgram& program) {
    if (!program.main_window() || !program.main_window()->built() || !program.schedule()) {
        write_debug_log("Error on make_schedule_part the main window or the schedule is not built");
        return nullptr;
    }
    return std::make_unique<SchedulePart>(program);
}

ScheduleTab* schedule_tab_of(QObject* part) {
    auto* p = dynamic_cast<SchedulePart*>(part);
    return p ? p->tab() : nullptr;
}

}  // namespace vorna

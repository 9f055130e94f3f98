// The schedule's part of the spot program.
#include "spot/schedule_ui/schedule_part_window.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/core/thread_table.h"
#include "platform/forms/list_view.h"
#include "platform/forms/popups.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/media/speech_windows.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/page_rules.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/csv_exports.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/remote_search_windows.h"
#include "spot/customers/customer_card_window.h"
#include "spot/elements/element_windows.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/customer_card_selection.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/pickers/spot_item_pickers.h"
#include "spot/placement/placement_windows.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_tab_window.h"
#include "spot/settings/remote_search_hits.h"
#include "spot/settings/spot_shell_window.h"
#include "spot/settings/spot_upload_timers.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

constexpr int kYesNoQuestion = 0x24;
constexpr int kYes = 6;
constexpr std::uint32_t kFindAndRead = 13;

}  // namespace

class SchedulePart::Pages final : public PrintPeriods, public ScheduleTabRefresh {
public:
    explicit Pages(SpotProgram& program) : program_(program), schedule_(*program.schedule()) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        ScheduleEditorServices editor;
        editor.app_folder = program.options().app_folder;
        editor.ask_yes_no = [this](const std::string& title, const std::string& text,
                                   std::function<void(bool)> then) {
            ask_message_box(program_.main_window()->form(), title, text, kYesNoQuestion,
                            [then = std::move(then)](int answer) { then(answer == kYes); });
        };
        editor.ask_with_buttons = [this, &texts](const std::string& text, const std::string& buttons,
                                                 std::function<void(int)> then) {
            spot_ask_with_buttons(texts.text(44), text, buttons, program_.main_window()->form(),
                                  std::move(then));
        };
        editor.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        editor.upload = [this](const std::string& folder, const std::string& file, int kind) {
            if (SpotStudioLink* link = program_.studio()) link->upload_list_add(folder + file, kind);
        };
        editor.read_media = [this](playout_element& e) {
            if (SpotAudio* audio = program_.audio()) audio->engine().sound_header1(e, kFindAndRead, false);
        };
        // A file given to a customer is copied into the spot folder, which its element then names.
        editor.copy_to_spot_folder = [this](const std::string& folder, const std::string& file) {
            const std::string target = program_.options().app_folder + "Download/Spot/" + file;
            if (copy_or_move_file(local_path(folder) + file, target, false, true, false) == 0)
                return std::string();
            return std::string("\\Download\\Spot\\");
        };
        if (program.options().chooser_dialogs)
            dialogs_ = program.options().chooser_dialogs(program.main_window()->form());
        // The lists show each item as the program's element description tells it on the day, and a
        // break's band with its properties.
        ContentServices looks;
        looks.describe = [this](const playout_element& item, std::int32_t day) {
            const ElementDescription d = program_.describer()->describe(item, day);
            return ItemLook{d.line_text, d.info_text, d.back_colour, d.text_colour, d.icon};
        };
        looks.describe_properties = [this](const playout_element& band) {
            return program_.describer()->describe_properties(band);
        };
        tab_ = std::make_unique<ScheduleTab>(*program.main_window(), state.breaks, state.spot,
                                             *state.config.settings, texts, schedule_, messages_,
                                             std::move(looks), std::move(editor), dialogs_.get());
        program.ports().provide<PrintPeriods>(*this);
        program.ports().provide<ScheduleTabRefresh>(*this);
        program.ports().provide<SpotItemPopups>(*tab_);
    }

    // Menu 215, the purge; the studio link's list pop-up, and the purge offered once a month after the
    // data files arrived.
    // The windows of the program's own parts the tab's commands open. The validity calendar and the
    // pickers come with their pages, which a program may leave out: their commands then open nothing.
    static void require(PortNeeds& needs) {
        constexpr std::string_view who = "Spot schedule";
        needs.need<SpotElementWindows>(who);
        needs.need<CsvExports>(who);
        needs.need<PrelistenWindow>(who);
        needs.need<AudioEditing>(who);
        needs.need<SpotTransferStart>(who);
        needs.need<SpeechWindows>(who);
        needs.need<SpotRecording>(who);
        needs.need<RemoteSearchWindows>(who);
        needs.need<RemoteSearchHits>(who);
        needs.need<CustomerCardSelection>(who);
        needs.need<SettingsSaving>(who);
    }

    // The tab joins the other parts' windows once every part is wired (the shell makes its windows
    // and the transfer timers in its wire).
    void join_parts() {
        const PortRegistry& ports = program_.ports();
        ScheduleTabParts parts;
        parts.element_windows = ports.find<SpotElementWindows>();
        parts.placement = ports.find<SpotPlacementWindows>();
        parts.csv = ports.find<CsvExports>();
        parts.prelisten = ports.find<PrelistenWindow>();
        parts.audio_editor = ports.find<AudioEditing>();
        parts.transfers = ports.find<SpotTransferStart>();
        parts.speech = ports.find<SpeechWindows>();
        parts.recorder = ports.find<SpotRecording>();
        parts.pickers = ports.find<SpotItemPickers>();
        parts.remote_search = ports.find<RemoteSearchWindows>();
        parts.search_hits = ports.find<RemoteSearchHits>();
        parts.customer_card = ports.find<CustomerCardSelection>();
        parts.settings = ports.find<SettingsSaving>();
        tab_->join(parts);
    }

    void wire() {
        program_.menu_commands().on(215, [this] { tab_->purge_expired_spots(); });
        SpotStudioLink& link = *program_.studio();
        link.services().open_item_popup = [this](int list) { tab_->open_item_popup(list); };
        link.services().after_data_loaded = [this] {
            tab_->cbvisualizza_aggiorna();
            tab_->cblistaorari_aggiorna();
            if (tab_->purge_due()) tab_->purge_expired_spots();
        };
    }
    void ask_print_period(
        std::int32_t first_day, std::int32_t last_day,
        std::function<void(std::optional<std::pair<std::int32_t, std::int32_t>>)> then) override {
        tab_->periododistampa(first_day, last_day, [then = std::move(then)](std::optional<PrintPeriod> p) {
            if (p) {
                then(std::make_pair(p->first_day, p->last_day));
            } else {
                then(std::nullopt);
            }
        });
    }

    void refresh_current_tab() override { tab_->refresh_current_tab(); }
    void refresh_break_lists() override { tab_->refresh_break_lists(); }
    void rename_shown_band(const std::string& name) override { tab_->rename_shown_band(name); }
    void show_break_contents(std::int32_t time_of_day) override { tab_->show_break_contents(time_of_day); }

    ~Pages() {
        program_.ports().withdraw<ScheduleTabRefresh>(*this);
        program_.ports().withdraw<PrintPeriods>(*this);
        program_.ports().withdraw<SpotItemPopups>(*tab_);
        if (SpotStudioLink* link = program_.studio()) {
            link->services().after_data_loaded = nullptr;
            link->services().open_item_popup = nullptr;
        }
        program_.menu_commands().on(215, nullptr);
    }

    ScheduleTab* tab() { return tab_.get(); }

private:
    SpotProgram& program_;
    BreakSchedule& schedule_;  // the program's one, so every window sees the same durations
    ShownMessages messages_;
    std::unique_ptr<ChooserDialogs> dialogs_;  // the program's file dialogs, when it gives its own
    std::unique_ptr<ScheduleTab> tab_;
};

SchedulePart::SchedulePart() = default;
SchedulePart::~SchedulePart() = default;

void SchedulePart::attach(SpotProgram& program) { pages_ = std::make_unique<Pages>(program); }

void SchedulePart::require(PortNeeds& needs) const { Pages::require(needs); }

void SchedulePart::wire(SpotProgram&) { pages_->wire(); }

void SchedulePart::startup(StartupStep step) {
    if (step == StartupStep::studio_link) pages_->join_parts();
}

ScheduleTab* SchedulePart::tab() const { return pages_ ? pages_->tab() : nullptr; }

}  // namespace vorna

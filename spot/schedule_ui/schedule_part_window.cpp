// The schedule's part of the spot program.
#include "spot/schedule_ui/schedule_part_window.h"

#include <algorithm>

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
#include "remote/playlists/minilist_lengths.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/page_rules.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/songs/csv_exports.h"
#include "remote/studiolink/remote_search.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_file_offers.h"
#include "spot/customers/customer_card_window.h"
#include "spot/elements/element_windows.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/customer_card_selection.h"
#include "spot/main/settings_saving.h"
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_files.h"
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

// A chosen minilist's length as the spot program reads it: the second number of its header (the
// content check is the placement's), 0 when it cannot be read.
class SpotMinilists final : public MinilistLengths {
public:
    SpotMinilists(const LanguageTexts& texts, OperatorMessages& messages)
        : texts_(texts), messages_(messages) {}
    std::int32_t minilist_length(const std::string& name, double) override {
        std::string path = name;
        return std::max(read_minilist_file(path, false, texts_, messages_), 0);
    }

private:
    const LanguageTexts& texts_;
    OperatorMessages& messages_;
};

// The lists show each item as the program's element description tells it on the day, and a break's
// band with its properties.
class ElementLooks final : public ItemLooks {
public:
    explicit ElementLooks(const SpotElementDescriber& describer) : describer_(describer) {}
    ItemLook item_look(const playout_element& item, std::int32_t day) const override {
        const ElementDescription d = describer_.describe(item, day);
        return ItemLook{d.line_text, d.info_text, d.back_colour, d.text_colour, d.icon};
    }
    std::string band_properties(const playout_element& band) const override {
        return describer_.describe_properties(band);
    }

private:
    const SpotElementDescriber& describer_;
};

}  // namespace

class SchedulePart::Pages final : public PrintPeriods, public ScheduleTabRefresh, public ScheduleLinkEvents {
public:
    explicit Pages(SpotProgram& program) : program_(program), schedule_(*program.schedule()) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        questions_ = std::make_unique<SpotQuestions>(texts, program.main_window()->form());
        minilists_ = std::make_unique<SpotMinilists>(texts, messages_);
        // The studio link's upload list joins with the other parts' windows.
        ScheduleEditorParts editor{*questions_, messages_};
        editor.media = program.audio() ? &program.audio()->engine() : nullptr;
        editor.minilists = minilists_.get();
        if (program.options().chooser_dialogs)
            dialogs_ = program.options().chooser_dialogs(program.main_window()->form());
        looks_ = std::make_unique<ElementLooks>(*program.describer());
        tab_ = std::make_unique<ScheduleTab>(*program.main_window(), state.breaks, state.spot,
                                             *state.config.settings, texts, schedule_, editor,
                                             program.options().app_folder, looks_.get(), dialogs_.get());
        program.ports().provide<PrintPeriods>(*this);
        program.ports().provide<ScheduleTabRefresh>(*this);
        program.ports().provide<SpotItemPopups>(*tab_);
        program.ports().provide<ScheduleLinkEvents>(*this);
    }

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
        needs.need<StudioFileOffers>(who);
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
        parts.uploads = ports.find<StudioFileOffers>();
        tab_->join(parts);
    }

    // Menu 215, the purge.
    void wire() {
        program_.menu_commands().on(215, [this] { tab_->purge_expired_spots(); });
    }

    // ScheduleLinkEvents: the studio link's list pop-up, and the purge offered once a month after the
    // data files arrived.
    void open_item_popup(int list) override { tab_->open_item_popup(list); }
    void data_files_loaded() override {
        tab_->cbvisualizza_aggiorna();
        tab_->cblistaorari_aggiorna();
        if (tab_->purge_due()) tab_->purge_expired_spots();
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
        program_.ports().withdraw<ScheduleLinkEvents>(*this);
        program_.menu_commands().on(215, nullptr);
    }

    ScheduleTab* tab() { return tab_.get(); }

private:
    SpotProgram& program_;
    BreakSchedule& schedule_;  // the program's one, so every window sees the same durations
    ShownMessages messages_;
    std::unique_ptr<SpotQuestions> questions_;  // over the main window
    std::unique_ptr<SpotMinilists> minilists_;
    std::unique_ptr<ElementLooks> looks_;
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

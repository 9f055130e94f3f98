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
#include "spot/main/spot_customers_window.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/pickers/spot_item_pickers.h"
#include "spot/placement/placement_windows.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule_ui/print_periods.h"
#include "spot/schedule_ui/schedule_tab_window.h"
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
        // A file given to a customer is copied into the spot folder, which its element then names.
        s.editor.copy_to_spot_folder = [this](const std::string& folder, const std::string& file) {
            const std::string target = program_.options().app_folder + "Download/Spot/" + file;
            if (copy_or_move_file(local_path(folder) + file, target, false, true, false) == 0)
                return std::string();
            return std::string("\\Download\\Spot\\");
        };
        if (program.options().chooser_dialogs) {
            dialogs_ = program.options().chooser_dialogs(program.main_window()->form());
            s.dialogs = dialogs_.get();
        }
        s.save_settings = [this] {
            if (SpotSettings* settings = program_.settings()) settings->salvaconfigurazione();
        };
        s.not_built = [this](std::string_view what) { program_.ports().not_built(what); };
        // The lists show each item as the program's element description tells it on the day, and a
        // break's band with its properties.
        s.describe = [this](const playout_element& item, std::int32_t day) {
            const ElementDescription d = program_.describer()->describe(item, day);
            return ItemLook{d.line_text, d.info_text, d.back_colour, d.text_colour, d.icon};
        };
        s.describe_properties = [this](const playout_element& band) {
            return program_.describer()->describe_properties(band);
        };
        s.open_break_window = [this](std::span<const std::int32_t> breaks) {
            program_.ports().use<SpotElementWindows>(
                "Spot break properties window: build_sequence_properties_window",
                [&](SpotElementWindows& w) { w.open_break_properties(breaks); });
        };
        s.hide_break_window = [this] {
            if (auto* w = program_.ports().find<SpotElementWindows>()) w->hide_break_properties();
        };
        s.break_window_visible = [this] {
            auto* w = program_.ports().find<SpotElementWindows>();
            return w && w->break_properties_shown();
        };
        s.open_band_copy = [this](std::int32_t b) {
            program_.ports().use<SpotElementWindows>("Spot band copy window: incollafascia",
                                                     [&](SpotElementWindows& w) { w.open_band_copy(b); });
        };
        s.open_properties = [this](std::span<const SelectedContentRow> rows) {
            std::vector<SelectedItemRow> items;
            for (const SelectedContentRow& r : rows) items.push_back({r.record, r.slot, r.icon});
            program_.ports().use<SpotElementWindows>(
                "Spot element properties window: open_properties_window",
                [&](SpotElementWindows& w) { w.open_properties_window(items); });
        };
        s.csv_export = [this](int list) {
            program_.ports().use<CsvExports>("Spot CSV export: build_csv_export_window",
                                             [list](CsvExports& c) { c.build_csv_export_window(list); });
        };
        s.open_calendar = [this](const std::string& title, playout_element&, bool hours) {
            open_calendar(title, hours);
        };
        s.open_popup_window = [this](int button) {
            // The speech window (8) and the manual recorder, on a blank item (15) or to record the
            // current item again (24), place their item themselves.
            if (button == 8) {
                program_.ports().use<SpeechWindows>("Spot speech: build_formspeech_window",
                                                    [](SpeechWindows& w) { w.build_formspeech_window(); });
                return;
            }
            if (button == 15 || button == 24) {
                playout_element blank{};
                const playout_element* item = button == 24 && tab_ ? tab_->current_item() : nullptr;
                program_.ports().use<SpotRecording>(
                    "Spot recorder: crea_form_registratoremanuale",
                    [&](SpotRecording& r) { r.crea_form_registratoremanuale(item ? *item : blank); });
                return;
            }
            SpotItemPickers* pickers = program_.ports().find<SpotItemPickers>();
            if (!pickers || !pickers->open_picker(button))
                program_.ports().not_built("Spot item pickers: cmdinserimento " + std::to_string(button));
        };
        s.start_transfer = [this](bool customer, const std::string& tag) {
            program_.ports().use<SpotTransferStart>(
                "Spot transfer timers: start_transfer", [&](SpotTransferStart& t) {
                    t.start_transfer(customer ? SpotTransferTimer::trasferiscicliente
                                              : SpotTransferTimer::trasferisciplaylist,
                                     tag);
                });
        };
        s.open_remote_search = [this] {
            program_.ports().use<RemoteSearchWindows>(
                "Spot remote search: build_remote_search_window",
                [](RemoteSearchWindows& w) { w.show_remote_search_window(); });
            if (SpotShell* shell = program_.shell())
                if (RemoteSearchWindow* w = shell->remote_search_window()) tab_->adopt_search_list(w->list());
        };
        s.remote_search_insert = [this] {
            if (SpotShell* shell = program_.shell()) {
                shell->remote_search(370, false);
            } else {
                program_.ports().not_built("Spot remote search: remote_search");
            }
        };
        // A click on an item and the edit pop-up's pre-listen open it in the pre-listen window, playing
        // at once when the window's AutoPlay box is ticked.
        s.prelisten = [this](const playout_element& item) {
            const int play = program_.state().config.settings->prelisten_autoplay;
            program_.ports().use<PrelistenWindow>("Spot pre-listen window: apri_preascolto",
                                                  [&](PrelistenWindow& w) { w.apri_preascolto(item, play); });
        };
        s.edit_in_audio_editor = [this](const playout_element& item) { program_.edit_in_audio_editor(item); };
        s.take_customer_selection = [this] {
            std::vector<int> taken;
            SpotCustomers* c = program_.customers();
            CustomerCardWindow* card = c ? c->built_card_window() : nullptr;
            ListView* list = card ? card->listaoggetticliente() : nullptr;
            if (!list) return taken;
            for (int row : list->selected_rows()) {
                taken.push_back(card->row_slot(row));
                list->set_selected(row, false);
            }
            return taken;
        };
        s.customer_card_command = [this](int code) {
            if (SpotCustomers* c = program_.customers())
                if (CustomerCardWindow* card = c->built_card_window()) card->customer_card_command(code);
        };
        tab_ = std::make_unique<ScheduleTab>(*program.main_window(), state.breaks, state.spot,
                                             *state.config.settings, texts, schedule_, std::move(s));
        program.ports().provide<PrintPeriods>(*this);
        program.ports().provide<ScheduleTabRefresh>(*this);
        program.ports().provide<SpotItemPopups>(*tab_);
    }

    // Menu 215, the purge; the studio link's list pop-up, and the purge offered once a month after the
    // data files arrived.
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
    // The calendar window on the current break's band or item.
    void open_calendar(const std::string& title, bool hours) {
        const SpotDataTables& spot = program_.state().spot;
        const bool choice = spot.current_slot > 0 || spot.current_customer == -1;
        program_.ports().use<SpotPlacementWindows>(
            "Spot validity calendar window: open_calendar_window", [&](SpotPlacementWindows& w) {
                w.open_break_calendar(title, hours, spot.current_break, spot.current_slot, choice);
            });
    }

    SpotProgram& program_;
    BreakSchedule& schedule_;                  // the program's one, so every window sees the same durations
    std::unique_ptr<ChooserDialogs> dialogs_;  // the program's file dialogs, when it gives its own
    std::unique_ptr<ScheduleTab> tab_;
};

SchedulePart::SchedulePart() = default;
SchedulePart::~SchedulePart() = default;

void SchedulePart::attach(SpotProgram& program) { pages_ = std::make_unique<Pages>(program); }

void SchedulePart::wire(SpotProgram&) { pages_->wire(); }

ScheduleTab* SchedulePart::tab() const { return pages_ ? pages_->tab() : nullptr; }

}  // namespace vorna

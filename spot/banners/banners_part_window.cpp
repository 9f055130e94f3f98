// The banners page's part of the spot program.
#include "spot/banners/banners_part_window.h"

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "remote/settings/message_window.h"
#include "remote/songs/csv_exports.h"
#include "spot/audio/spot_audio.h"
#include "spot/banners/banners_tab_window.h"
#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_program_window.h"
#include "spot/main/spot_question_window.h"
#include "spot/placement/placement_windows.h"
#include "spot/schedule/break_schedule.h"
#include "spot/schedule/spot_validity.h"
#include "spot/studiolink/spot_studio_link.h"

namespace vorna {

namespace {

constexpr int kBannersList = 4;  // playlistview 4, the banners page's list

constexpr std::uint32_t kOpenFlag = 1;

}  // namespace

class BannersPart::Impl final : public QObject {
public:
    explicit Impl(SpotProgram& program) : program_(program) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        BannersTabHooks s;
        s.app_folder = program.options().app_folder;
        s.today = [] { return today_day_number(); };
        s.upload = [this](const std::string& path, int kind) {
            if (SpotStudioLink* link = program_.studio()) link->upload_list_add(path, kind);
        };
        s.read_media = [this](playout_element& e) {
            if (SpotAudio* audio = program_.audio()) audio->engine().sound_header1(e, kOpenFlag, false);
        };
        s.describe = [this](const playout_element& b) {
            BannerRowLook look;
            if (SpotElementDescriber* d = program_.describer()) {
                const ElementDescription e = d->describe(b, 0);
                look.description = e.line_text;
                look.extra = e.info_text;
                look.back = e.back_colour;
                look.fore = e.text_colour;
                look.icon = e.icon;
            }
            return look;
        };
        s.valid_now = [&state](const playout_element& b) {
            return check_calendario_spot(b.validity_rule, 0,
                                         HolidayTable(state.program.holiday_table.data(), kHolidayEntries),
                                         today_day_number()) == 1;
        };
        s.ask_with_buttons = [this, &texts](const std::string& text, const std::string& buttons,
                                            std::function<void(int)> then) {
            spot_ask_with_buttons(texts.text(44), text, buttons, program_.main_window()->form(),
                                  std::move(then));
        };
        s.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        // The windows of the placement page, the element windows and the reports, which the part
        // requires; they are found once every part is attached.
        s.open_calendar = [this](const std::string& title, std::int32_t banner) {
            if (placement_) placement_->open_banner_calendar(title, banner);
        };
        s.open_properties = [this](std::span<const SelectedItemRow> rows) {
            if (windows_) windows_->open_properties_window(rows);
        };
        s.csv_export = [this] {
            if (csv_) csv_->build_csv_export_window(kBannersList);
        };
        tab_ = std::make_unique<BannersTab>(*program.main_window(), state.spot, texts, std::move(s));
    }

    BannersTab* tab() { return tab_.get(); }

    void join(const PortRegistry& ports) {
        placement_ = ports.find<SpotPlacementWindows>();
        windows_ = ports.find<SpotElementWindows>();
        csv_ = ports.find<CsvExports>();
    }

private:
    SpotProgram& program_;
    SpotPlacementWindows* placement_ = nullptr;
    SpotElementWindows* windows_ = nullptr;
    CsvExports* csv_ = nullptr;
    std::unique_ptr<BannersTab> tab_;
};

BannersPart::BannersPart() = default;
BannersPart::~BannersPart() = default;

void BannersPart::attach(SpotProgram& program) { impl_ = std::make_unique<Impl>(program); }

void BannersPart::wire(SpotProgram& program) { impl_->join(program.ports()); }

void BannersPart::require(PortNeeds& needs) const {
    needs.need<SpotPlacementWindows>("Banners page");
    needs.need<SpotElementWindows>("Banners page");
    needs.need<CsvExports>("Banners page");
}

BannersTab* BannersPart::tab() const { return impl_ ? impl_->tab() : nullptr; }

}  // namespace vorna

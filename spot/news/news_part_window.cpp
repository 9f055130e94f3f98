// The news page's part of the spot program.
#include "spot/news/news_part_window.h"

#include <cstdio>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "remote/settings/message_window.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_program_window.h"
#include "spot/news/news_files.h"
#include "spot/news/news_tab_window.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/schedule/break_schedule.h"
#include "spot/studiolink/spot_studio_link.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

namespace {

constexpr std::uint32_t kFindAndRead = 13;

}  // namespace

// The tab, and the news files the studio sends to it (NewsFileEvents).
class NewsPart::Impl final : public QObject, public NewsFileEvents {
public:
    Impl(SpotProgram& program, StudioSender& studio, SpotRecording& recorder) : program_(program) {
        SpotState& state = program.state();
        const LanguageTexts& texts = state.config.texts;
        NewsTabServices s;
        s.app_folder = program.options().app_folder;
        s.today = [] { return today_day_number(); };
        s.request_file = [this](const std::string& name, int kind) {
            if (SpotStudio* st = program_.ports().find<SpotStudio>()) st->request_file(name, kind);
        };
        s.upload = [this](const std::string& path, int kind) {
            if (SpotStudioLink* link = program_.studio()) link->upload_list_add(path, kind);
        };
        s.read_media = [this](playout_element& e) {
            if (SpotAudio* audio = program_.audio()) audio->engine().sound_header1(e, kFindAndRead, false);
        };
        s.open_slot = [this] {
            BreakSchedule* b = program_.schedule();
            return b ? b->edit_current_object_list(0, program_.state().spot.replace_mode) : -1;
        };
        s.fit_calendar = [this](playout_element& e, std::int32_t brk) {
            if (BreakSchedule* b = program_.schedule()) b->autoset_calendar_from_sequence(e, brk);
        };
        s.replace_object = [this] {
            if (BreakSchedule* b = program_.schedule()) b->replace_object();
        };
        s.duplicate_question = [this, &texts](const playout_element& e) {
            BreakSchedule* b = program_.schedule();
            if (!b) return std::string();
            std::string description =
                b->services().describe ? b->services().describe(e, today_day_number()) : "";
            if (b->object_in_sequence(program_.state().spot.current_break, description, today_day_number()) !=
                0)
                return std::string();
            return texts.text(560) + "\r\n" + description + " " + texts.text(790) + "\r\n" + texts.text(201);
        };
        s.too_long_question = [this, &texts](const playout_element& e) {
            BreakSchedule* b = program_.schedule();
            const std::int32_t brk = program_.state().spot.current_break;
            if (!b || brk < 0 ||
                static_cast<std::size_t>(brk) >= program_.state().breaks.sequence_table.size())
                return std::string();
            const float most =
                program_.state().breaks.sequence_table[static_cast<std::size_t>(brk)].maximum_duration;
            if (most <= 0 || b->sequence_duration(today_day_number(), brk, e.duration, -1) <= most)
                return std::string();
            char minutes[8];
            std::snprintf(minutes, sizeof minutes, "%02d", static_cast<int>(most) / 60 % 60);
            return texts.text(782) + " " + minutes + " " + texts.text(440) + "\r\n" + texts.text(201);
        };
        s.edit_in_audio_editor = [this](const playout_element& e) { program_.edit_in_audio_editor(e); };
        s.show_message = [](std::string_view title, std::string_view text, int kind) {
            show_message(title, text, kind);
        };
        tab_ = std::make_unique<NewsTab>(*program.main_window(), state.breaks, state.spot, texts, studio,
                                         recorder, std::move(s));
        program_.ports().provide<NewsFileEvents>(*this);
    }
    ~Impl() override { program_.ports().withdraw<NewsFileEvents>(*this); }

    void news_file_received(const std::string& path, int kind) override { tab_->news_file_received(path, kind); }

    NewsTab* tab() { return tab_.get(); }

private:
    SpotProgram& program_;
    std::unique_ptr<NewsTab> tab_;
};

NewsPart::NewsPart() = default;
NewsPart::~NewsPart() = default;

void NewsPart::attach(SpotProgram&) {}

// The tab is made once the studio link and the recorder it uses are provided.
void NewsPart::wire(SpotProgram& program) {
    SpotRecording* recorder = program.ports().find<SpotRecording>();
    StudioSender* studio = program.ports().find<StudioSender>();
    if (recorder && studio) impl_ = std::make_unique<Impl>(program, *studio, *recorder);
}

void NewsPart::require(PortNeeds& needs) const {
    needs.need<SpotRecording>("News page");
    needs.need<StudioSender>("News page");
}

NewsTab* NewsPart::tab() const { return impl_ ? impl_->tab() : nullptr; }

}  // namespace vorna

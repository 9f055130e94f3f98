// The news page's part of the spot program.
#include "spot/news/news_part_window.h"

#include "remote/prelisten/audio_editing.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/audio/spot_audio.h"
#include "spot/main/spot_program_window.h"
#include "spot/news/news_files.h"
#include "spot/news/news_tab_window.h"
#include "spot/prelisten/spot_recording.h"
#include "spot/schedule/break_schedule.h"
#include "spot/studiolink/spot_link_listeners.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

// The tab, and the news files the studio sends to it (NewsFileEvents).
class NewsPart::Impl final : public QObject, public NewsFileEvents {
public:
    // Joins the news tab to the rest of the spot program. NewsPart::wire collects the ports and
    // builds this object, which makes the tab and then offers itself as the receiver of news
    // files. The tab comes first because news_file_received uses tab_ without a check.
    Impl(SpotProgram& program, const NewsTabPorts& ports) : program_(program) {
        SpotState& state = program.state();
        tab_ = std::make_unique<NewsTab>(*program.main_window(), state.breaks, state.spot, state.config.texts,
                                         program.options().app_folder, ports);
        program_.ports().provide<NewsFileEvents>(*this);
    }
    // The body runs before the members are destroyed, so the port is withdrawn while the tab still
    // exists.
    ~Impl() override { program_.ports().withdraw<NewsFileEvents>(*this); }

    void news_file_received(const std::string& path, int kind) override { tab_->news_file_received(path, kind); }

    NewsTab* tab() { return tab_.get(); }

private:
    SpotProgram& program_;
    std::unique_ptr<NewsTab> tab_;
};

NewsPart::NewsPart() = default;
// Defined here, where Impl is a complete type, as the unique_ptr to it needs for its deletion.
NewsPart::~NewsPart() = default;

void NewsPart::attach(SpotProgram&) {}

// The tab is made once the ports it uses are provided.
void NewsPart::wire(SpotProgram& program) {
    const PortRegistry& ports = program.ports();
    SpotRecording* recorder = ports.find<SpotRecording>();
    StudioSender* studio = ports.find<StudioSender>();
    StudioFileRequests* requests = ports.find<StudioFileRequests>();
    StudioFileOffers* offers = ports.find<StudioFileOffers>();
    AudioEditing* editor = ports.find<AudioEditing>();
    SpotAudio* audio = program.audio();
    BreakSchedule* schedule = program.schedule();
    // One missing port, audio engine or schedule is enough for no tab to be made; tab() then stays
    // nullptr after wire as well, so its callers must check.
    if (!recorder || !studio || !requests || !offers || !editor || !audio || !schedule) return;
    // impl_ is declared after messages_ in the class and so is destroyed first: the tab goes
    // before the message window it uses.
    impl_ = std::make_unique<Impl>(program, NewsTabPorts{*studio, *requests, *offers, *recorder, audio->engine(),
                                                         *editor, *schedule, messages_});
}

// Names the five ports that wire looks up in the registry. The audio engine and the break schedule
// come from the program itself and are checked in wire alone.
void NewsPart::require(PortNeeds& needs) const {
    needs.need<SpotRecording>("News page");
    needs.need<StudioSender>("News page");
    needs.need<StudioFileRequests>("News page");
    needs.need<StudioFileOffers>("News page");
    needs.need<AudioEditing>("News page");
}

NewsTab* NewsPart::tab() const { return impl_ ? impl_->tab() : nullptr; }

}  // namespace vorna

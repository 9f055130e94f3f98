// The spot program's pre-listen window on the main program's pre-listen modules.
#include "spot/prelisten/spot_prelisten_window.h"

#include <QPushButton>

#include <optional>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/named_timer.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/main/main_pages.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/program_window.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/audio/spot_audio.h"
#include "spot/prelisten/recorded_lengths.h"
#include "spot/prelisten/stream_title_parts.h"

namespace vorna {

namespace {
constexpr std::uint8_t kNewsChronoMode = 3;  // the chrono mode of a news item
}  // namespace

// The ports the pre-listen's objects take, on the spot program's studio link, folders, window and audio: the
// studio's transfers and slot 0, the files of local folders, the URL streams and the companion videos, and
// what follows a save (a news file's items take its cue points, the page on show is refreshed), the main
// window as the pre-listen window's owner. The spot program asks for no announcements, keeps no upload
// list of its own here and shows no video sync control.
class SpotPrelisten::Ports final : public StudioFileRequests,
                                   public StudioFileOffers,
                                   public StudioSender,
                                   public FolderFileChoice,
                                   public UrlStreams,
                                   public SavedEditsFollowUp,
                                   public ProgramWindow {
public:
    Ports(SpotPrelisten& owner) : p_(owner) {}

    // StudioFileRequests.
    void request_file(const std::string& name, int kind) override {
        if (p_.link_.requests) p_.link_.requests->request_file(name, kind);
    }
    void request_announcement(int, const std::string&, const std::string&) override {}
    // StudioFileOffers.
    void upload_list_add(const std::string&, int) override {}
    void upload_list_remove(const std::string&) override {}
    void offer_file(const std::string& path, int kind) override {
        if (p_.link_.offers) p_.link_.offers->offer_file(path, kind);
    }
    void request_media_delete(const std::string& file_name, int kind, int) override {
        if (p_.link_.offers) p_.link_.offers->request_media_delete(file_name, kind, 0);
    }
    // StudioSender.
    void send_to_studio(std::string payload) override {
        if (p_.link_.sender) p_.link_.sender->send_to_studio(std::move(payload));
    }
    // FolderFileChoice.
    std::string& filecasualedacartella(std::string& result, std::string& pattern, int mode) override {
        // The pickers draw from their own copy of the pattern into a fresh result.
        if (!p_.link_.folders) return result;
        std::string drawn, folder = pattern;
        p_.link_.folders->filecasualedacartella(drawn, folder, mode);
        result = drawn;
        return result;
    }
    // UrlStreams: URL elements through UrlConnetti, the videos through the audio's video player.
    void connettiurl(playout_element& element, Done done) override {
        if (p_.audio_) p_.audio_->UrlConnetti(element, std::move(done));
    }
    void aprifilevideo(playout_element& element, int card, Done done) override {
        if (UrlStreams* u = streams()) u->aprifilevideo(element, card, std::move(done));
    }
    void MPVComandoPlay(const playout_element& element, bool play) override {
        if (UrlStreams* u = streams()) u->MPVComandoPlay(element, play);
    }
    std::optional<float> video_sync_offset(const playout_element&) override { return std::nullopt; }
    std::optional<float> reset_video_sync(const playout_element&) override { return std::nullopt; }
    bool apply_video_sync(const playout_element&, float) override { return false; }
    // SavedEditsFollowUp: a news item's cue points go into every break and customer item of its file.
    void edits_saved(const playout_element& o) override {
        if (o.element_properties.timer_mode != kNewsChronoMode) return;
        const RecordedLengthChanges c =
            copy_cues_to_news_items(p_.tables_.breaks, read_field(o.file_name), o.cue_points);
        if (c.breaks) p_.writes_.breaks_written(-1);
        if (c.customers) p_.writes_.customers_written(-1);
    }
    void pending_edits_saved() override {
        if (p_.pages_) p_.pages_->maintab_Change();
    }
    // ProgramWindow: the main window as the owner and its pop-up menus (none without one).
    QWidget* owner_window() override {
        return p_.program_window_ ? p_.program_window_->owner_window() : nullptr;
    }
    void popup_menu(const std::vector<std::string>& entries, std::function<void(int chosen)> then) override {
        if (p_.program_window_) p_.program_window_->popup_menu(entries, std::move(then));
    }

private:
    UrlStreams* streams() { return p_.audio_ ? p_.audio_->url_streams() : nullptr; }

    SpotPrelisten& p_;
};

SpotPrelisten::SpotPrelisten(SpotPrelistenTables tables, BreakWrites& writes, SpotAudio* audio,
                             ProgramWindow* program_window, MainPages* pages)
    : tables_(tables),
      writes_(writes),
      audio_(audio),
      program_window_(program_window),
      pages_(pages),
      ports_(std::make_unique<Ports>(*this)) {
    PrelistenAudio a;
    if (audio_) a = {&audio_->engine(), &audio_->engine(), ports_.get()};
    object_ = std::make_unique<PrelistenObject>(tables_.prelisten, songs_, tables_.config, tables_.random,
                                                *ports_, a, PrelistenFolderFiles{ports_.get(), true});
    SaveTargets targets;
    targets.follow_up = ports_.get();
    saving_ = std::make_unique<PrelistenSaving>(*object_, songs_, tables_.config, *ports_, *ports_, targets);
    if (audio_) renderer_ = std::make_unique<waveform::WaveformRenderer>(&audio_->kit());
    waveform_ = std::make_unique<PrelistenWaveform>(*object_, renderer_.get());

    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, *saving_, tables_.config, *ports_,
                                                 PreascoltoParts{}, spot_prelisten_layout());
    // The meter timer draws the window's own pre-listen meters.
    if (audio_) audio_->engine().set_meter_display(window_.get());
}

SpotPrelisten::~SpotPrelisten() {
    if (audio_) audio_->engine().set_meter_display(nullptr);
    if (waveform_) waveform_->set_kit(nullptr);
    renderer_.reset();
    window_.reset();
    waveform_.reset();
    saving_.reset();
    object_.reset();
}

void SpotPrelisten::make_timers() {
    window_->make_timers();
    if (NamedTimer* t = aggiornaonda()) t->set_handler([this] { aggiornaonda_Timer(); });
}

void SpotPrelisten::aggiornaonda_Timer() {
    guarded("aggiornaonda_Timer", [&] {
        if (NamedTimer* t = aggiornaonda()) t->set_enabled(false);
        if (!window_->preascolto() || !object_->stream_exists() || tables_.prelisten.view_end <= 0) return;
        QPushButton* whole = window_->cmdwavepreview()(7);
        if (whole && whole->isEnabled()) post_click(whole);
    });
}

bool SpotPrelisten::handle_message(std::uint32_t number, std::intptr_t w, std::intptr_t l,
                                   const std::string& text) {
    switch (number) {
        case WM_APP_WAVEFORM_READY:
            window_->waveform_ready(static_cast<audio::Handle>(w), l);
            return true;
        case WM_APP_WAVEFORM_ERROR:
            window_->waveform_error(static_cast<int>(l));
            return true;
        case WM_APP_COVER_READY:
            window_->cover_ready(static_cast<audio::Handle>(w), text);
            return true;
        case WM_APP_MIDSTREAM_CLICK:
            window_->midstream_click(static_cast<int>(w), static_cast<int>(l));
            return true;
        default:
            return false;
    }
}

void SpotPrelisten::show_stream_title(audio::Handle stream, const std::string& title) {
    if (!audio_ || stream == 0 || stream != audio_->engine().play().prelisten.stream) return;
    const StreamTitleParts parts = split_prelisten_stream_title(title);
    window_->show_stream_tag_texts(parts.artist, parts.title);
}

void SpotPrelisten::file_received(int kind, const std::string& folder, const std::string& file_name) {
    if (kind == 14) {
        if (UrlStreams* u = audio_ ? audio_->url_streams() : nullptr) u->aprifilevideo(object_->object(), 22);
        return;
    }
    window_->file_received(kind, folder, file_name);
}

void SpotPrelisten::end() {
    guarded("SpotPrelisten end", [&] {
        if (Form* f = window_->preascolto()) {
            if (f->isVisible()) window_->preascoltochiudi_Click();
            save_window_placement(f, kPlacementKey, program_name(), "Preascolto");
        }
        object_->release_streams();
        // The renderer reads the audio kit: it stops before the audio does.
        waveform_->set_kit(nullptr);
        renderer_.reset();
    });
}

}  // namespace vorna

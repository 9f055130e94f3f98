// The spot program's pre-listen window on the main program's pre-listen modules.
#include "spot/prelisten/spot_prelisten_window.h"

#include <QPushButton>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/named_timer.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "platform/waveform/waveform_kit.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/records/window_messages.h"
#include "remote/settings/message_window.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/upload_queue.h"
#include "spot/audio/spot_audio.h"
#include "spot/prelisten/recorded_lengths.h"
#include "spot/prelisten/stream_title_parts.h"

namespace vorna {

namespace {
constexpr std::uint8_t kNewsChronoMode = 3;  // the chrono mode of a news item
}  // namespace

SpotPrelisten::SpotPrelisten(SpotPrelistenTables tables, SpotAudio* audio, SpotPrelistenServices services)
    : tables_(tables), audio_(audio), services_(std::move(services)) {
    PrelistenServices s;
    s.request_file = services_.request_file;
    s.filecasualedacartella = services_.filecasualedacartella;
    s.folder_song_requests = true;
    s.assegnatagacanzone = [](const tag_trailer& tag, song_record& song) { assegnatagacanzone(tag, song); };
    s.dammi_copertina = [this](const playout_element&) {
        return song_cover_file(object_->current_song(), *tables_.config.studio_settings);
    };
    // An edit the operator did not ask to save (another element opened, the window closed) is saved.
    s.scrivitag_click = [this] {
        if (saving_->scrivitag_click() == SaveOutcome::duplicate) saving_->scrivitag_click();
        if (services_.refresh_page) services_.refresh_page();
    };
    s.save_midstream_tags = [this] {
        MidstreamFileServices m;
        m.offer_file = services_.offer_file;
        m.request_media_delete = services_.request_media_delete;
        m.show_message = [](const std::string& title, const std::string& text) {
            show_message(title, text, 0);
        };
        PrelistenTables& t = tables_.prelisten;
        if (save_midstream_tags(t.prelisten_midstream.all(), read_field(object_->object().file_name), m,
                                cut_and_trim(tables_.config.texts.text(191))))
            t.midstream_changed = 0;
    };
    // URL elements and companion videos through the spot program's audio; the stream of a URL
    // element becomes the pre-listen channel once it is open.
    s.connettiurl = [this](playout_element& e) {
        if (!audio_) return;
        audio_->UrlConnetti(e, [this, &e](bool) {
            if (audio_) audio_->engine().play().prelisten_channel = e.stream;
        });
    };
    s.aprifilevideo = [this](playout_element& e) {
        if (UrlStreams* u = audio_ ? audio_->url_streams() : nullptr) u->aprifilevideo(e, 22);
    };
    s.mpv_play = [this](playout_element& e, int command) {
        if (UrlStreams* u = audio_ ? audio_->url_streams() : nullptr) u->MPVComandoPlay(e, command != 0);
    };
    object_ = std::make_unique<PrelistenObject>(tables_.prelisten, songs_, tables_.config, tables_.random,
                                                std::move(s));
    PrelistenSavingServices v;
    v.show_message = [](const std::string& title, const std::string& text, int kind) {
        show_message(title, text, kind);
    };
    v.send_to_studio = services_.send_to_studio;
    // A news item's cue points go into every break and customer item of its file.
    v.edits_saved = [this](const playout_element& o) {
        if (o.element_properties.timer_mode != kNewsChronoMode) return;
        const RecordedLengthChanges c =
            copy_cues_to_news_items(tables_.breaks, read_field(o.file_name), o.cue_points);
        if (c.breaks) tables_.spot.sequences_modified = -1;
        if (c.customers) tables_.spot.customers_modified = -1;
    };
    saving_ = std::make_unique<PrelistenSaving>(*object_, songs_, tables_.config, std::move(v));
    if (audio_) {
        object_->set_audio(&audio_->engine(), &audio_->engine());
        renderer_ = std::make_unique<waveform::WaveformRenderer>(&audio_->kit());
    }
    waveform_ = std::make_unique<PrelistenWaveform>(*object_, renderer_.get());

    PreascoltoServices w;
    w.main_window = services_.main_window;
    w.popup_menu = services_.popup_menu;
    w.cmdscrivitag_Click = [this] { saving_->scrivitag_click(); };
    window_ = std::make_unique<PreascoltoWindow>(*object_, *waveform_, tables_.config, std::move(w),
                                                 spot_prelisten_layout());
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
        case WM_APP_MIDSTREAM_CLICK: {
            const int entry = static_cast<int>(w);
            window_->midstream_click(entry, static_cast<int>(l));
            if (l == 2 && services_.popup_menu) {
                const LanguageTexts& t = tables_.config.texts;
                services_.popup_menu({t.text(1121), t.text(64)}, [this, entry](int chosen) {
                    if (chosen == 0) window_->remove_midstream_entry(entry);
                });
            }
            return true;
        }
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

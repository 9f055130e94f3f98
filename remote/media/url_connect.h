// Opening a URL element as a stream (connettiurl): its URL entry (or a temporary one made for it),
// the address with its user name and password, placeholders and the video site's resolver, then an
// internet stream or the studio's remote audio through the audio engine's StreamOpening, or a video
// stream in the video player (ElementVideo). What the stream tells (its source name, channel type,
// bitrate, title and description) goes into the element and the in-memory URL entry.
//
// connettiurl never waits on the user-interface thread: the stream is opened on the engine's worker
// and the video on the player's wake-ups; `done` runs when it is over. A second connettiurl for an
// element whose opening runs is refused (logged, answered false) so that one answer never lands in
// another opening. Addresses are logged and shown without their user name and password.
//
// Threading contract: user-interface thread (the answers of StreamOpening and ElementVideo run there).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "platform/audio/audio_kit.h"
#include "platform/core/not_built.h"
#include "platform/text/language_texts.h"
#include "remote/audio/stream_opening.h"
#include "remote/media/element_video.h"
#include "remote/media/podcast_feed.h"
#include "remote/media/url_streams.h"
#include "remote/media/url_table.h"

namespace vorna {

inline constexpr std::uint32_t kUrlOpenedFlag = 0x4000;  // bit 14 of the flag word

struct UrlConnectServices {
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<void()> hide_progress;
    // expand_placeholders of an address for now.
    std::function<std::string(const std::string& text)> expand_placeholders;
    // youtubegeturl (address): answers later with the media address ("" on failure) and the title.
    std::function<void(const std::string& address,
                       std::function<void(const std::string& media, const std::string& title)> resolved)>
        youtubegeturl;
    // urltrovapodcast (feed address): answers later with the feed's newest episode.
    std::function<void(const std::string& address, std::function<void(const PodcastEpisode& found)> answer)>
        urltrovapodcast;
    // start_pull_stream of the engine, and the end sync that posts WM_APP_STREAM_ENDED.
    std::function<std::uint32_t(std::uint32_t stream)> start_pull_stream;
    std::function<audio::SyncProc()> stream_end_sync;
    // descrivistream of the element (the result log line).
    std::function<std::string(const playout_element& element)> descrivistream;
};

// Whether an address can be handed to a stream opener: a scheme, "://", a host, and no blanks or
// control characters.
bool address_is_valid(const std::string& address);
// The address with "user:password@" put directly after its "://" (from character position `from`).
std::string address_with_user(const std::string& address, const std::string& user,
                              const std::string& password, std::size_t from = 0);

class UrlConnect final : public UrlStreams {
public:
    UrlConnect(audio::AudioKit& kit, UrlTable& urls, ElementVideo& video, const LanguageTexts& texts,
               UrlConnectServices services = {});

    UrlConnectServices& services() { return services_; }
    // The engine's network streams (nullptr: nothing is opened, "Audio engine: open_url_stream is
    // not built yet").
    void set_stream_opening(StreamOpening* opening) { opening_ = opening; }

    void connettiurl(playout_element& element, Done done = {}) override;
    void aprifilevideo(playout_element& element, int card, Done done = {}) override;
    void MPVComandoPlay(const playout_element& element, bool play) override;
    std::optional<float> video_sync_offset(const playout_element& element) override;
    std::optional<float> reset_video_sync(const playout_element& element) override;
    bool apply_video_sync(const playout_element& element, float offset) override;

private:
    bool live(std::uint32_t h) const { return h != 0 && kit_.channel_get_device(h) != -1; }
    void video_opened(playout_element& e, std::int32_t index, bool playing, const std::string& address);
    void audio_opened(playout_element& e, std::int32_t index, std::uint32_t stream, std::int64_t start_ms);
    void finish(playout_element& e, std::int32_t index, Done& done);
    // Step 8: an audio address (a podcast's episode too).
    void start_audio(playout_element& e, std::int32_t index, std::string address, const std::string& user,
                     const std::string& password, std::int64_t start_ms, Done done);
    void podcast_found(playout_element& e, std::int32_t index, const std::string& feed,
                       const std::string& user, const std::string& password, std::int64_t start_ms,
                       const PodcastEpisode& found, Done done);
    // Steps 8.4 to 8.7: the address handed to the engine's opener.
    void open_audio(playout_element& e, std::int32_t index, const std::string& address,
                    const std::string& password, std::int64_t start_ms, Done done);

    audio::AudioKit& kit_;
    UrlTable& urls_;
    ElementVideo& video_;
    const LanguageTexts& texts_;
    UrlConnectServices services_;
    StreamOpening* opening_ = nullptr;
    std::set<const playout_element*> opening_now_;
    NotBuiltLog not_built_;
};

}  // namespace vorna

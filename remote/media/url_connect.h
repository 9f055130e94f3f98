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
// Threading contract: user-interface thread (the answers of StreamOpening, ElementVideo and the feed
// and video-site lookups run there).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "platform/audio/audio_kit.h"
#include "platform/text/language_texts.h"
#include "remote/audio/stream_opening.h"
#include "remote/audio/stream_playing.h"
#include "remote/media/element_video.h"
#include "remote/media/podcast_episodes.h"
#include "remote/media/podcast_feed.h"
#include "remote/media/url_streams.h"
#include "remote/media/url_table.h"
#include "remote/media/video_site_addresses.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/placeholder_texts.h"

namespace vorna {

inline constexpr std::uint32_t kUrlOpenedFlag = 0x4000;  // bit 14 of the flag word

// What an opening works through.
struct UrlConnectPorts {
    StreamOpening& opening;          // the engine's network streams and the studio's remote audio
    StreamPlaying& playing;          // start_pull_stream, the end sync, descrivistream for the log
    PodcastEpisodes& podcasts;       // urltrovapodcast
    VideoSiteAddresses& video_site;  // youtubegeturl
    OperatorMessages& messages;
    // May be null: then no progress window is shown while a stream opens.
    OperatorProgress* progress = nullptr;
    // May be null: then an address keeps its %placeholders% as they stand.
    PlaceholderTexts* placeholders = nullptr;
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
               UrlConnectPorts ports);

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
    UrlConnectPorts ports_;
    std::set<const playout_element*> opening_now_;
};

}  // namespace vorna

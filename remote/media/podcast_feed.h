// urltrovapodcast: a podcast feed's newest episode. The feed is fetched on a worker (HTTP GET, the
// program's user agent) and read as XML: the channel's title ("channel|title") and the url attribute
// of the first item's enclosure ("channel|item|enclosure|(url)"). The answer comes on the
// user-interface thread.
//
// Threading contract: urltrovapodcast and the answers run on the user-interface thread; the fetch runs
// on a thread of its own that touches only its request. The destructor cancels the fetches and waits
// for them; no answer runs after it.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "remote/media/podcast_episodes.h"

namespace vorna {

inline constexpr int kSpotFeedTimeoutMs = 5000;

struct PodcastEpisode {
    long status = 0;          // HTTP status, 0 when no answer came
    std::string status_text;  // its reason phrase, or what went wrong
    bool is_xml = false;      // the body read as XML
    std::string channel_title;
    std::string media;  // the first item's enclosure url ("" when it has none)
};

// The feed's body read as above (status and status text left as they are); a body that is not well
// formed XML with a channel leaves the episode as it was.
void read_podcast_feed(const std::string& body, PodcastEpisode& episode);

class PodcastFeeds final : public PodcastEpisodes {
public:

    // The fetch's time-outs: the main program waits 10 s for the connection and 30 s in all; the spot
    // program 5 s for each (kSpotFeedTimeoutMs).
    // The user agent is the owner's text, read at each fetch (a program knows it only once its
    // start-up ran); it outlives the feeds.
    explicit PodcastFeeds(const std::string& user_agent, int connect_timeout_ms = 10000,
                          int total_timeout_ms = 30000);
    ~PodcastFeeds();
    PodcastFeeds(const PodcastFeeds&) = delete;
    PodcastFeeds& operator=(const PodcastFeeds&) = delete;

    void urltrovapodcast(const std::string& address, Found found) override;

private:
    const std::string& user_agent_;
    int connect_timeout_ms_;
    int total_timeout_ms_;
    std::atomic<bool> cancel_{false};
    std::list<std::thread> fetches_;
    QObject answers_;  // queued answers die with it
};

}  // namespace vorna

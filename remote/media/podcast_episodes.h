// Port: a podcast feed's newest episode (provided by PodcastFeeds in podcast_feed.h).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

struct PodcastEpisode;

class PodcastEpisodes {
public:
    using Found = std::function<void(const PodcastEpisode& episode)>;
    // urltrovapodcast: the feed at the address is fetched and read; found gets its newest episode.
    virtual void urltrovapodcast(const std::string& address, Found found) = 0;

protected:
    ~PodcastEpisodes() = default;
};

}  // namespace vorna

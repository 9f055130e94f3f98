// urltrovapodcast: the newest episode of a podcast feed, fetched on a worker.
#include "remote/media/podcast_feed.h"

#include <QMetaObject>
#include <pugixml.hpp>

#include "platform/core/log.h"
#include "platform/http/http_client.h"

namespace vorna {

void read_podcast_feed(const std::string& body, PodcastEpisode& episode) {
    pugi::xml_document doc;
    if (!doc.load_buffer(body.data(), body.size())) return;
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node channel = root.child("channel");
    if (!channel) return;
    episode.is_xml = true;
    episode.channel_title = channel.child_value("title");
    episode.media = channel.child("item").child("enclosure").attribute("url").value();
}

PodcastFeeds::PodcastFeeds(std::string user_agent) : user_agent_(std::move(user_agent)) {}

PodcastFeeds::~PodcastFeeds() {
    cancel_.store(true);
    for (std::thread& t : fetches_)
        if (t.joinable()) t.join();
}

void PodcastFeeds::urltrovapodcast(const std::string& address, Found found) {
    fetches_.emplace_back([this, address, found = std::move(found)] {
        PodcastEpisode episode;
        try {
            HttpOptions options;
            options.user_agent = user_agent_;
            options.connect_timeout_ms = 10000;
            options.total_timeout_ms = 30000;
            const HttpResult r = http_get(address, options, {}, &cancel_);
            episode.status = r.status;
            episode.status_text = r.status_text.empty() ? r.error_text : r.status_text;
            if (r.status >= 200) read_podcast_feed(r.body, episode);
            if (r.status < 200) write_debug_log("Error on urltrovapodcast QuickGetStr = " + r.error_text);
        } catch (const std::exception& e) {
            episode.status_text = e.what();
        }
        if (cancel_.load()) return;
        QMetaObject::invokeMethod(
            &answers_, [found, episode] { found(episode); }, Qt::QueuedConnection);
    });
}

}  // namespace vorna

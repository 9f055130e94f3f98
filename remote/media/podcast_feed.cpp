// urltrovapodcast: the newest episode of a podcast feed, fetched on a worker.
#include "remote/media/podcast_feed.h"

#include <QMetaObject>
#include <QXmlStreamReader>

#include "platform/core/log.h"
#include "platform/http/http_client.h"

namespace vorna {

// Each request gets a thread that fetches the feed and passes the body to the XML reader, which
// fills a PodcastEpisode. A queued call then carries a copy of it to the caller's callback through
// answers_. All request threads share one cancel flag, which the destructor sets before joining
// them.
void read_podcast_feed(const std::string& body, PodcastEpisode& episode) {
    // The feed comes from the network: a stream reader that resolves no outside entity, and nothing
    // taken from a document that is not well formed.
    QXmlStreamReader r(QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())));
    bool channel = false, have_title = false, have_item = false;
    std::string title, media;
    // The root element has depth 1, channel 2, title and item 3, so an enclosure directly inside
    // the item is found at 4 (item_depth 3 + 1).
    int depth = 0, item_depth = -1;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = r.name();
            if (depth == 2 && name == u"channel") channel = true;
            if (!channel || depth < 3) continue;
            if (depth == 3 && name == u"title" && !have_title) {
                title = r.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
                have_title = true;
                // readElementText has already consumed the title's end tag, so the loop's
                // EndElement branch won't count it.
                --depth;
            } else if (depth == 3 && name == u"item" && !have_item) {
                have_item = true;
                item_depth = depth;
            } else if (depth == item_depth + 1 && name == u"enclosure" && media.empty()) {
                media = r.attributes().value(QStringLiteral("url")).toString().toStdString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // With -2 the enclosure test needs depth -1, which no start element has.
            if (depth == item_depth) item_depth = -2;  // only the first item counts
            --depth;
        }
    }
    // The episode is filled only here, since an error can appear after title and media were found.
    if (r.hasError() || !channel) return;
    episode.is_xml = true;
    episode.channel_title = title;
    episode.media = media;
}

PodcastFeeds::PodcastFeeds(const std::string& user_agent, int connect_timeout_ms, int total_timeout_ms)
    : user_agent_(user_agent),
      connect_timeout_ms_(connect_timeout_ms),
      total_timeout_ms_(total_timeout_ms) {}

PodcastFeeds::~PodcastFeeds() {
    // Set before the joins, so that fetches still running can stop early.
    cancel_.store(true);
    for (std::thread& t : fetches_)
        if (t.joinable()) t.join();
}

void PodcastFeeds::urltrovapodcast(const std::string& address, Found found) {
    // The user agent is copied on the calling thread; the worker never reads the owner's string.
    fetches_.emplace_back([this, address, agent = user_agent_, found = std::move(found)] {
        PodcastEpisode episode;
        try {
            HttpOptions options;
            options.user_agent = agent;
            options.connect_timeout_ms = connect_timeout_ms_;
            options.total_timeout_ms = total_timeout_ms_;
            const HttpResult r = http_get(address, options, {}, &cancel_);
            episode.status = r.status;
            episode.status_text = r.status_text.empty() ? r.error_text : r.status_text;
            if (r.status >= 200) read_podcast_feed(r.body, episode);
            if (r.status < 200) write_debug_log("Error on urltrovapodcast QuickGetStr = " + r.error_text);
        } catch (const std::exception& e) {
            // An exception leaving the thread function would terminate the program; here the
            // caller still gets an answer, with its text.
            episode.status_text = e.what();
        }
        if (cancel_.load()) return;
        QMetaObject::invokeMethod(
            &answers_, [found, episode] { found(episode); }, Qt::QueuedConnection);
    });
}

}  // namespace vorna

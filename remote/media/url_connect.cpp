// connettiurl: a URL element opened as an internet stream, the studio's remote audio or a video.
#include "remote/media/url_connect.h"

#include <cctype>
#include <chrono>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Milliseconds of the steady clock, which changes to the system time do not affect. They are good
// only for differences, here the opening time that audio_opened logs.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Dots are dropped before the search so that the short form youtu.be also reads as youtube. Case
// is ignored, and the whole address is searched, not just the host.
bool has_video_site(const std::string& address) {
    std::string s;
    for (char c : address)
        if (c != '.') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("youtube") != std::string::npos;
}

}  // namespace

// Checks the form only, without contacting the host: a scheme of letters, digits, plus, minus or
// dot, then "://", then a host that is neither missing nor starts with a slash, and no blanks or
// control characters anywhere.
bool address_is_valid(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos || scheme == 0) return false;
    for (std::size_t i = 0; i < scheme; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    const std::size_t host = scheme + 3;
    if (host >= address.size() || address[host] == '/') return false;
    for (const char ch : address) {
        // Through unsigned char, bytes from 0x80 up count as large values and pass. As negative
        // chars they would fall below the blank and be rejected.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7F) return false;  // blanks and control characters
    }
    return true;
}

std::string address_with_user(const std::string& address, const std::string& user,
                              const std::string& password, std::size_t from) {
    if (user.empty()) return address;
    const std::size_t at = address.find("://");
    if (at == std::string::npos || at < from) return address;
    return address.substr(0, at + 3) + user + ":" + password + "@" + address.substr(at + 3);
}

UrlConnect::UrlConnect(audio::AudioKit& kit, UrlTable& urls, ElementVideo& video, const LanguageTexts& texts,
                       UrlConnectPorts ports)
    : kit_(kit), urls_(urls), video_(video), texts_(texts), ports_(ports) {}

// The five video methods from here to apply_video_sync only pass the call on to the element video
// object; they touch neither the URL table nor the marks of openings under way.
void UrlConnect::aprifilevideo(playout_element& element, int card, Done done) {
    video_.aprifilevideo(element, card, std::move(done));
}

void UrlConnect::MPVComandoPlay(const playout_element& element, bool play) {
    video_.MPVComandoPlay(element, play);
}

std::optional<float> UrlConnect::video_sync_offset(const playout_element& element) {
    return video_.video_sync_offset(element);
}

std::optional<float> UrlConnect::reset_video_sync(const playout_element& element) {
    return video_.reset_video_sync(element);
}

bool UrlConnect::apply_video_sync(const playout_element& element, float offset) {
    return video_.apply_video_sync(element, offset);
}

// The common end of an opening that has been marked in opening_now_. Success is judged by whether
// the element now holds a live stream, not by what the opener reported.
void UrlConnect::finish(playout_element& e, std::int32_t index, Done& done) {
    // The mark goes before done is called, so done may start a new opening of the same element.
    opening_now_.erase(&e);
    if (ports_.progress) ports_.progress->hide_progress();
    const bool valid = live(e.stream);
    // The title follows the table entry's name, which the steps before may just have filled from a
    // video, podcast or site title. Timer mode 1 keeps the element's own title.
    if (valid && index >= 1 && index <= 255 && e.element_properties.timer_mode != 1)
        write_field(e.title, read_field(urls_.tables().url_table[static_cast<std::size_t>(index)].name));
    if (done) done(valid);
}

// Finds the element's table entry, builds and checks the address, and then opens it by the entry's
// kind: 2 is a podcast feed, 1 a video, anything else audio. Openings end in continuations that
// hold a plain pointer to the element, so the element must stay alive at the same place until done
// is called.
void UrlConnect::connettiurl(playout_element& e, Done done) {
    if (e.kind != element_kind::stream) {
        if (done) done(false);
        return;
    }
    // A second request for an element still being opened is refused with false; it does not wait
    // for the first one's result.
    if (opening_now_.count(&e)) {
        write_debug_log("connettiurl: the element's stream is being opened already");
        if (done) done(false);
        return;
    }
    std::int32_t index = 0;
    try {
        // Set before anything can fail, so the flag also stays on an element whose opening did not
        // succeed.
        e.item_flags |= kUrlOpenedFlag;
        const std::int64_t start_ms = now_ms();
        FixedTable<url_entry, 256>& table = urls_.tables().url_table;
        // 2. An element without an entry gets a temporary one.
        index = e.table_index;
        if (index == 0) {
            // The slot number is stored in the element, so a later opening finds the same entry
            // again. When the search returns 0 no entry is made, the address stays empty and the
            // call ends with false below.
            index = urls_.find_url_slot();
            e.table_index = index;
            if (index != 0) {
                url_entry& n = table[static_cast<std::size_t>(index)];
                // Clears the slot first: a name, user or password left from an earlier use would
                // otherwise go into this opening.
                n = url_entry{};
                n.kind = e.url_audio != 0 ? 0 : 1;
                write_field(n.address, cut_and_trim(read_field(e.file_name)));
                n.temporary_mark = kUrlTemporaryMark;
            }
        }
        // 3.
        std::string address, user, password;
        std::uint8_t kind = 0;
        // Index 0 means no entry, and the table has 256 places, so 1 to 255 are the usable ones.
        if (index >= 1 && index <= 255) {
            const url_entry& entry = table[static_cast<std::size_t>(index)];
            address = cut_and_trim(read_field(entry.address));
            if (!address.empty() && address.find("://") == std::string::npos) address = "http://" + address;
            // Only the local copy is expanded. The entry keeps its placeholders, so each opening
            // fills them in for the current time, and the check below sees the finished address.
            if (has_placeholder(address) && ports_.placeholders)
                address = ports_.placeholders->expand_placeholders(address, app_clock().now());
            // The name is copied to the element here because the progress and error texts below
            // read it from second_text.
            write_field(e.second_text, read_field(entry.name));
            user = read_field(entry.user_name);
            password = read_field(entry.password);
            kind = entry.kind;
        }
        // 4. Nothing to open; an address that is not one is flagged, not handed on.
        if (address.empty()) {
            if (done) done(false);
            return;
        }
        if (!address_is_valid(address)) {
            write_debug_log("connettiurl: not a valid address, index " + std::to_string(index) + " - " +
                            redact_address(address));
            ports_.messages.show_message(
                    texts_.text(363),
                    texts_.text(326) + "\r\n" + read_field(e.second_text) + "\r\n" + redact_address(address),
                    0);
            if (done) done(false);
            return;
        }
        // Set only after the early refusals, which return without finish. From here on the mark
        // has to be erased when the opening ends, or later requests for this element would be
        // refused.
        opening_now_.insert(&e);
        // 5.
        if (ports_.progress)
            ports_.progress->show_progress(read_field(e.second_text),
                                           texts_.text(321) + "\r\n" + redact_address(address), false);
        // 6. A podcast feed: its newest episode, fetched on a worker; then as an audio stream.
        if (kind == 2) {
            playout_element* element = &e;
            // The address, user and password are captured by value, since this call has returned
            // by the time the worker delivers the episode.
            ports_.podcasts.urltrovapodcast(address, [this, element, index, address, user, password, start_ms,
                                                      done = std::move(done)](const PodcastEpisode& found) mutable {
                podcast_found(*element, index, address, user, password, start_ms, found, std::move(done));
            });
            return;
        }
        // 7. A video stream.
        if (kind == 1) {
            // The video player is given nothing but an address, so user and password have to be
            // part of it.
            address = address_with_user(address, user, password);
            // A stream that is already live is kept; finish reports it as a success without
            // opening another.
            if (live(e.stream)) {
                finish(e, index, done);
                return;
            }
            e.video_card = 22;
            playout_element* element = &e;
            video_.MPVPlayerInit(
                e, address, -1,
                [this, element, index, address, done = std::move(done)](bool playing) mutable {
                    // video_opened catches its own exceptions, so finish runs after it even when
                    // filling in the details fails.
                    video_opened(*element, index, playing, address);
                    finish(*element, index, done);
                });
            return;
        }
        start_audio(e, index, address, user, password, start_ms, std::move(done));
    } catch (...) {
        write_debug_log("Error on connettiurl " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        // Harmless when the exception came before the mark was set, as erasing a missing entry
        // does nothing.
        opening_now_.erase(&e);
        if (ports_.progress) ports_.progress->hide_progress();
        if (done) done(false);
    }
}

// The audio path shared by plain addresses and podcast episodes. An address of the video site is
// first exchanged for its media address; others go straight to open_audio.
void UrlConnect::start_audio(playout_element& e, std::int32_t index, std::string address,
                             const std::string& user, const std::string& password, std::int64_t start_ms,
                             Done done) {
    // 8.
    address = address_with_user(address, user, password, 2);
    if (live(e.stream)) {
        finish(e, index, done);
        return;
    }
    write_debug_log("Run StreamCreateURL Audio " + redact_address(address) +
                    " - index=" + std::to_string(index));
    if (has_video_site(address)) {
        playout_element* element = &e;
        ports_.video_site.youtubegeturl(address, [this, element, index, password, start_ms, done = std::move(done)](
                                                     const std::string& media, const std::string& title) mutable {
            // The site's title replaces the entry's name only when a media address was found.
            // finish then copies that name into the element's title.
            if (!media.empty() && index >= 1 && index <= 255)
                write_field(urls_.tables().url_table[static_cast<std::size_t>(index)].name, title);
            open_audio(*element, index, media, password, start_ms, std::move(done));
        });
        return;
    }
    open_audio(e, index, address, password, start_ms, std::move(done));
}

// Continues connettiurl when the feed has been read. On success the episode's media address takes
// the feed's place and goes through start_audio with the entry's user and password.
void UrlConnect::podcast_found(playout_element& e, std::int32_t index, const std::string& feed,
                               const std::string& user, const std::string& password, std::int64_t start_ms,
                               const PodcastEpisode& found, Done done) {
    try {
        // A status below 200 gives two messages, the first with the status text. An answer that is
        // not XML gives only the second.
        if (found.status < 200) {
            ports_.messages.show_message(
                    "Podcast", texts_.text(420) + "\r\n" + redact_address(feed) + "\r\n" + found.status_text,
                    0);
        }
        if (found.status < 200 || !found.is_xml) {
            ports_.messages.show_message("Podcast", texts_.text(1230) + "\r\n" + redact_address(feed), 0);
            finish(e, index, done);
            return;
        }
        if (index >= 1 && index <= 255) {
            url_entry& entry = urls_.tables().url_table[static_cast<std::size_t>(index)];
            const std::string name = read_field(entry.name);
            // The channel's title replaces only an empty name or one equal to text 118; other
            // names are kept.
            if (name.empty() || name == texts_.text(118)) write_field(entry.name, found.channel_title);
            entry.live_flag = 0;
        }
        start_audio(e, index, found.media, user, password, start_ms, std::move(done));
    } catch (...) {
        write_debug_log("Error on connettiurl " +
                        error_report_text(error_info_of(std::current_exception()), ""));
        finish(e, index, done);
    }
}

// Picks the opener by the start of the address. Remote audio gets the password as a separate
// argument as well, while other addresses go to the plain URL opener.
void UrlConnect::open_audio(playout_element& e, std::int32_t index, const std::string& address,
                            const std::string& password, std::int64_t start_ms, Done done) {
    playout_element* element = &e;
    // The order matters: audio_opened stores the stream in the element, and finish then reads it
    // to decide the result.
    auto opened = [this, element, index, start_ms, done = std::move(done)](std::uint32_t stream) mutable {
        audio_opened(*element, index, stream, start_ms);
        finish(*element, index, done);
    };
    // With position 0, rfind matches only at the very start, so the same text further along the
    // address does not count. The comparison is case-sensitive.
    if (address.rfind("vornas://", 0) == 0) {
        e.stream_kind = 6;
        ports_.opening.open_remote_audio(address, password, index, std::move(opened));
    } else {
        e.stream_kind = 0;
        ports_.opening.open_url_stream(address, index, std::move(opened));
    }
}

// Fills in the entry and the element after the player's answer, or tells the operator that it
// failed. It calls neither finish nor done; the continuation in connettiurl does that afterwards.
void UrlConnect::video_opened(playout_element& e, std::int32_t index, bool playing,
                              const std::string& address) {
    try {
        if (!playing) {
            ports_.messages.show_message(
                    texts_.text(363),
                    texts_.text(326) + "\r\n" + read_field(e.second_text) + "\r\n" + redact_address(address),
                    0);
            return;
        }
        if (index < 1 || index > 255) return;
        url_entry& entry = urls_.tables().url_table[static_cast<std::size_t>(index)];
        audio::ChannelInfo info;
        // The end callback is attached only if the audio kit knows the stream as a channel. It is
        // tied to the freeing of the channel here, whereas audio_opened ties the same callback to
        // the end of the stream.
        if (kit_.channel_get_info(e.stream, info))
            kit_.channel_set_sync(e.stream, audio::sync_free, 0, ports_.playing.url_stream_end_sync_proc(), 0);
        const std::int32_t player = static_cast<std::int32_t>(e.player_index);
        // Only an entry without a name takes the stream's own title. second_text follows, because
        // connettiurl had filled it from the empty name.
        if (read_field(entry.name).empty()) {
            // mpv's texts are UTF-8; the entry keeps them as they are.
            const std::string title = video_.property_text(player, "media-title");
            write_field(entry.name, title);
            write_field(e.second_text, title);
        }
        // An empty description leaves the entry's earlier text in place.
        if (const std::string d = video_.property_text(player, "metadata/by-key/ytdl_description");
            !d.empty())
            write_field(entry.info_texts[1], d);
        entry.bitrate = e.bitrate;
        write_debug_log("Metadata index " + std::to_string(index) + " - " + read_field(entry.name) + " - " +
                        read_field(entry.info_texts[1]));
    } catch (...) {
        write_debug_log("Error on connettiurl " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// Stores the stream first and then collects its details. Since finish looks only at the stream, a
// failure in a later step leaves details missing but still counts as opened.
void UrlConnect::audio_opened(playout_element& e, std::int32_t index, std::uint32_t stream,
                              std::int64_t start_ms) {
    try {
        e.stream = stream;
        if (stream == 0) return;  // the opener told the operator why
        ports_.playing.start_pull_stream(stream);
        kit_.channel_set_sync(stream, audio::sync_end, 0, ports_.playing.url_stream_end_sync_proc(), 0);
        audio::ChannelInfo info;
        if (!kit_.channel_get_info(stream, info)) return;
        // Replaces the element's file name with the address really opened, without the user part.
        // The next opening does not depend on it, as the table entry still holds the address.
        write_field(e.file_name, address_without_user(info.filename));
        e.channel_type = static_cast<std::int32_t>(info.ctype);
        float bitrate = 0;
        kit_.channel_get_attribute(stream, audio::Attribute::bitrate, bitrate);
        // The attribute is a float and is rounded to the nearest whole number, so 127.6 is kept as
        // 128.
        e.bitrate = static_cast<std::int32_t>(std::lround(bitrate));
        if (index >= 1 && index <= 255) {
            url_entry& entry = urls_.tables().url_table[static_cast<std::size_t>(index)];
            entry.channel_type = e.channel_type;
            entry.bitrate = e.bitrate;
        }
        write_debug_log("Result: " + redact_address(read_field(e.file_name)) + " " +
                        ports_.playing.descrivistream(e) +
                        " - BassHandle:" + std::to_string(stream) + " - " +
                        std::to_string(now_ms() - start_ms) + " ms");
        const std::int64_t length = kit_.channel_get_length(stream);
        // A stream that reports no positive length, such as a live broadcast, keeps the original
        // length the element already had.
        if (length > 0)
            e.cue_points.original_length = static_cast<float>(kit_.channel_bytes_to_seconds(stream, length));
    } catch (...) {
        // The exception stops here so that the calling continuation still reaches finish, which
        // removes the mark and hides the progress.
        write_debug_log("Error on connettiurl " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

}  // namespace vorna

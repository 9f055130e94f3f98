// Metadata of a playing internet stream (ICY headers, stream titles, Vorbis/Opus comments, pictures):
// the URL entry's information texts, the title shown in the pre-listen window at the moment its audio
// is heard, and the stream's cover picture; and the two sync callbacks that hand stream events to the
// main window.
//
// The audio kit reads a channel's metadata; read_stream_tags takes what it read (StreamMetadata) and
// acts through StreamTagActions, so it does not depend on how the kit is built.
//
// Threading: read_stream_tags runs on the user-interface thread (the handler of WM_APP_STREAM_META).
// stream_meta_sync and stream_title_sync run on the audio kit's threads: they touch no program data
// and only post to the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/tags/media_tags.h"
#include "platform/text/language_texts.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/window_messages.h"

namespace vorna {

// Channel types of the audio kit that show a stream title at once.
inline constexpr std::int32_t kChannelTypeOpus = 0x11200;
inline constexpr std::int32_t kChannelTypeOggFlac = 0x10901;

// What the audio kit read of a stream channel.
struct StreamMetadata {
    bool loaded = false;  // false: the channel's metadata could not be read
    // Tags as the kit names them: "artist", "title", "caption", "streamtitle" (an ICY
    // "StreamTitle='...';" text), "http tag" (one response header line of the stream server), ...
    std::vector<TagItem> tags;
    std::vector<TagPicture> pictures;
    std::int32_t channel_type = 0;
    double buffered_bytes = 0;  // bytes in the stream's download buffer
    double bitrate_kbps = 0;
};

struct StreamTagActions {
    // show_prelisten_stream_title: shows the title at once when the channel is the pre-listen one.
    std::function<void(std::uint32_t channel, const std::string& title)> show_title;
    // A one-time sync at the channel's decode position plus delay_seconds whose callback is
    // stream_title_sync with the title; false when it cannot be set.
    std::function<bool(std::uint32_t channel, double delay_seconds, const std::string& title)> schedule_title;
    // show_prelisten_stream_cover: shows the saved picture file when the channel is the pre-listen one.
    std::function<void(std::uint32_t channel, const std::string& picture_file)> show_cover;
};

// The title read (empty when none) and the delay chosen for it, for the caller's log and the tests.
struct StreamTagResult {
    std::string title;
    bool shown_at_once = false;
    double delay_seconds = 0;
    std::string cover_file;  // the picture saved and shown, "" when none
};

// Reads the stream's metadata: builds "artist - title" (or the StreamTitle text), updates URL entry
// url_index (bitrate, name when empty or language text 118, description, genre, homepage from the
// icy-* headers; an index outside the table changes no entry), shows the title (Opus and Ogg FLAC at
// once, others after the buffered audio: (buffered bytes / 1000) / (kbit/s / 8) seconds, kept within
// 0.2..5 s), and saves picture 0 as "<App>/Temp/URLCover<ticks>.jpg", shown when larger than 1024 bytes;
// the earlier covers are then deleted (a picture not shown is not kept), so Temp holds one of them.
StreamTagResult read_stream_tags(std::uint32_t channel, std::int32_t url_index,
                                 const StreamMetadata& metadata, std::span<url_entry> url_table,
                                 const LanguageTexts& texts, const StreamTagActions& actions);

// Sync callbacks of the audio kit (any thread): WM_APP_STREAM_META (channel, user = URL entry index)
// and WM_APP_STREAM_TITLE (channel, the title as the message's text).
void stream_meta_sync(std::uint32_t sync, std::uint32_t channel, std::uint32_t data, std::intptr_t user);
void stream_title_sync(std::uint32_t sync, std::uint32_t channel, std::uint32_t data,
                       const std::string& title);

}  // namespace vorna

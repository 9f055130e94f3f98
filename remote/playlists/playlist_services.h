// What the element lists ask of the rest of the main program: expected times and real durations,
// the properties text, genre-request and random-mode texts, URL and voice texts, the audio engine's
// streams, song-language names, messages, placeholders, agenda texts, the playlist filter and the
// upload queue. Each entry is a replaceable function with a default that works without that part of
// the program (most defaults answer the empty text or do nothing).
//
// Threading: every entry is called on the user-interface thread only, by the element lists' own
// operations; an installed function may touch whatever the user-interface thread owns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "remote/records/element_record.h"

namespace vorna {

struct PlaylistServices {
    PlaylistServices();  // every entry gets its default

    // Expected start times of list 0 and 1 (default: the stored start times stay).
    std::function<void(int list)> calcola_oraprevista;
    // Real play length of an element from its neighbours (default: the stored duration stays).
    std::function<void(playout_element& element, playout_element& previous, playout_element& next,
                       int song_limit, int shift)>
        dammiduratareale;
    // Text of the element's set properties (default: empty).
    std::function<std::string(const playout_element& element)> descrivi_proprieta;
    // Genre-request text of a random-song or random-file request (default: empty).
    std::function<std::string(const playout_element& element)> descrivigenere;
    // Text of a random mode 1..6 (default: the number).
    std::function<std::string(int mode)> random_mode_text;
    // Information text of URL entry 1..255 (default: empty).
    std::function<std::string(int entry)> url_info_text;
    // Speech voices: the name of voice n and the number of the last voice (default: none).
    std::function<std::string(int voice)> voice_name;
    std::function<int()> last_voice;
    // Outputs 1..4 of the event elements: the output's name and its card's channel text.
    std::function<std::string(int output)> output_name;
    std::function<std::string(int card)> card_channels_text;
    // Audio engine: whether a channel handle still has a device (is a live channel), whether it is
    // plugged into a mixer, freeing a stream, and freeing everything an element holds.
    std::function<bool(std::uint32_t handle)> channel_has_device;
    std::function<bool(std::uint32_t handle)> channel_in_mixer;
    std::function<void(std::uint32_t handle)> free_stream;
    std::function<void(playout_element& element)> liberarisorseoggetto;
    // The source name of an element's open stream, the stream description, and the buffer
    // percentage of the connection slot a URL stream reads from.
    std::function<std::string(const playout_element& element)> stream_source_name;
    std::function<std::string(const playout_element& element)> descrivistream;
    std::function<int(const playout_element& element)> stream_buffer_percent;
    // Opens an element's media to fill its duration and cue points (default: nothing).
    std::function<void(playout_element& element, int flags, int flags2)> sound_header1;
    // Name of song language 1..254 (default: empty).
    std::function<std::string(int language)> song_language_name;
    // The message window: kind 0 error, 2 information, other confirmation (default: logged).
    std::function<void(std::string_view title, std::string_view text, int kind)> show_message;
    // %variables% of a text expanded for now (default: unchanged).
    std::function<std::string(std::string_view text)> expand_placeholders;
    // Display text of agenda entry n (left empty: Playlists reads the entry's first text from the
    // agenda table).
    std::function<std::string(int entry)> agenda_entry_text;
    // The playlist editor's filter for list 1: the filter box's text while the filter toggle is on,
    // nothing while it is off (default: off).
    std::function<std::optional<std::string>()> playlist_filter;

    // The studio's upload list: files of elements inserted into lists 1 and 2 are queued (their full
    // stored path, "C:\\Music\\a.mp3", and transfer kind) for the connected studio. Default: logged.
    std::function<void(const std::string& path, int kind)> upload_list_add;
};

}  // namespace vorna

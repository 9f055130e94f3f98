// Defaults of the services the element lists use.
#include "remote/playlists/playlist_services.h"

#include "platform/core/log.h"

namespace vorna {

PlaylistServices::PlaylistServices() {
    calcola_oraprevista = [](int) {};
    dammiduratareale = [](playout_element&, playout_element&, playout_element&, int, int) {};
    descrivi_proprieta = [](const playout_element&) { return std::string(); };
    descrivigenere = [](const playout_element&) { return std::string(); };
    random_mode_text = [](int mode) { return std::to_string(mode); };
    url_info_text = [](int) { return std::string(); };
    voice_name = [](int) { return std::string(); };
    last_voice = [] { return 0; };
    output_name = [](int n) { return "EXT" + std::to_string(n); };
    card_channels_text = [](int) { return std::string(); };
    channel_has_device = [](std::uint32_t) { return false; };
    channel_in_mixer = [](std::uint32_t) { return false; };
    free_stream = [](std::uint32_t) {};
    liberarisorseoggetto = [](playout_element&) {};
    stream_source_name = [](const playout_element&) { return std::string(); };
    descrivistream = [](const playout_element&) { return std::string(); };
    stream_buffer_percent = [](const playout_element&) { return 0; };
    sound_header1 = [](playout_element&, int, int) {};
    song_language_name = [](int) { return std::string(); };
    show_message = [](std::string_view title, std::string_view text, int kind) {
        write_debug_log("Message (" + std::to_string(kind) + ") " + std::string(title) + " - " +
                        std::string(text));
    };
    expand_placeholders = [](std::string_view text) { return std::string(text); };
    // An optional without a value means the filter is off, which differs from a filter that is on
    // with empty text.
    playlist_filter = [] { return std::optional<std::string>(); };
    upload_list_add = [](const std::string& path, int kind) {
        write_debug_log("Upload queue not built yet: " + path + " - kind " + std::to_string(kind));
    };
}

}  // namespace vorna

// descrivioggetto: the line text, info text, picture number and colours of one element.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/text_upper.h"
#include "remote/records/element_ops.h"

namespace vorna {

namespace {

// Appends text to the info text, with " - " first when the info text is not empty.
void sep(std::string& info, std::string_view text) {
    if (!info.empty()) info += " - ";
    info += text;
}

std::string without_semicolons(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
    return text;
}

const song_record& empty_song() {
    static const song_record blank{};
    return blank;
}

}  // namespace

void Playlists::descrivioggetto(playout_element& e) {
    // A failure keeps what the outputs held when it happened (they were reset first).
    guarded("descrivioggetto", [&] { describe(e, element_description, genre_request_text); });
}

void Playlists::describe(playout_element& e, ElementDescription& d, std::string& genre) {
    d = ElementDescription{};
    genre.clear();
    if (e.kind == element_kind::empty) return;

    const LanguageTexts& T = state_.config.texts;
    const studio_settings_block& studio = *state_.config.studio_settings;
    element_properties& props = e.element_properties;
    const std::uint32_t flags = e.item_flags;
    const std::string path = read_field(e.file_name);
    const std::string second = read_field(e.second_text);

    std::string title = read_field(e.title);
    std::string line, info;
    int icon = 0;
    std::uint32_t back = kDescriptionBack, text = kDescriptionText;

    if (props.start_mode == cue_point::ref_in) line = "Refrain: ";
    if (flags & item_flag::from_break) {
        back = kBreakBack;
        if (const sequence_record* b = break_at(e.break_index)) {
            const std::int32_t band = element_colour(b->slots[0]);
            if (band > 0) back = static_cast<std::uint32_t>(band);
        }
    }

    switch (e.kind) {
        case element_kind::genre_request:
            if (e.day_part == 4) {
                line = T(30) + ": " + second;
                if (e.choice_mode != 0) line += " (" + services_.random_mode_text(e.choice_mode) + ")";
                icon = 2;
            } else {
                genre = services_.descrivigenere(e);
                line += T(877) + genre;
                if (e.song_flags & song_flag::option_8) {
                    info = T(373);
                    if (e.song_flags & song_flag::option_4) info = T(373) + " - " + T(369);
                }
                icon = (e.song_flags & song_flag::video_only) ? 50 : 2;
                back = static_cast<std::uint32_t>(studio.language_colours[e.sub_type]);
                text = (e.song_flags & song_flag::hit) ? kTextGreen : kDescriptionText;
            }
            break;

        case element_kind::minilist:
            line = "Minilist: " + path_base_name(path);
            icon = 10;
            text = element_rgb(149, 145, 121);
            break;

        case element_kind::song: {
            check_object_song_index(e, state_.archive.song_count);
            const std::size_t n = static_cast<std::size_t>(e.song_index);
            const song_record& s = n < state_.archive.songs.size() ? state_.archive.songs[n] : empty_song();
            std::string artist = read_field(s.artist), song_title = read_field(s.title);
            if (studio.upper_case_songs) {
                artist = ansi_upper_case(artist);
                song_title = ansi_upper_case(song_title);
            }
            line += artist + " - " + song_title;
            if (s.language >= 1 && s.language <= 254) info = services_.song_language_name(s.language);
            for (const std::string& g : {read_field(s.genre1), read_field(s.genre2), read_field(s.genre3)})
                if (!g.empty()) sep(info, g);
            if (s.year > 0) sep(info, std::to_string(s.year));
            if (s.opener) sep(info, "Opener");
            if (s.closer) sep(info, "Closer");
            if (const std::string c = read_field(s.comment); !c.empty()) sep(info, c);
            if (const std::string a = read_field(s.album); !a.empty()) sep(info, T(770) + ":" + a);
            icon = 28;
            if (s.flag_bits & 0x2) icon = 50;
            if (flags & item_flag::song_icon_400000) icon = 19;
            if (flags & item_flag::song_icon_100) icon = 15;
            if (s.language <= 254) back = static_cast<std::uint32_t>(studio.language_colours[s.language]);
            if (e.song_flags & song_flag::hit) text = kTextGreen;
            break;
        }

        case element_kind::media_file:
        case element_kind::studio_file_12:
        case element_kind::studio_file_13:
            line += path_file_name(path);
            if (e.media_type == 1) {
                icon = 50;
            } else if (e.media_type == 2) {
                icon = 52;
            } else {
                icon = e.day_part == 4 ? 28 : 23;
            }
            if (props.play_mode == 2) icon = 26;
            if (flags & item_flag::drawn) icon = 4;
            text = (flags & item_flag::drawn) ? kTextBlueGrey : kDescriptionText;
            break;

        case element_kind::event: {
            if (e.sub_type == event_code::none)
                e.sub_type = static_cast<std::uint8_t>(event_code_of_name(ansi_lower_case(path), T));
            line = path;
            icon = 3;
            const int sub = e.sub_type;
            if (sub >= 1 && sub <= 4) {
                const card_record& card = state_.audio.vornacard[static_cast<std::size_t>(sub)];
                line = services_.output_name(sub);
                const std::string label = read_field(card.default_properties.log_title);
                if (!label.empty()) line += " " + label;
                info += read_field(card.card_device_name) + services_.card_channels_text(sub);
            } else if (sub == event_code::commercial_break) {
                // The placeholder takes its break from the break time; its own fields are made anew.
                e.break_index = -1;
                write_field(e.title, "");
                title.clear();
                props.timer_mode = 0;
                e.cue_points.end = 0;
                if (e.break_time > 0) {
                    const int idx = sequenza_trova_da_orario(e.break_time);
                    if (const sequence_record* b = break_at(idx)) {
                        e.break_index = idx;
                        title = read_field(b->slots[0].element_properties.log_title) + " - " +
                                read_field(b->slots[0].element_properties.log_comment);
                        e.cue_points.end = b->expected_duration;
                        back = kBreakBack;
                        const std::int32_t band = element_colour(b->slots[0]);
                        if (band > 0) back = static_cast<std::uint32_t>(band);
                    }
                    line = ansi_upper_case(T(155)) + " " + sectotime(static_cast<float>(e.break_time)) + " " +
                           title;
                    title.clear();  // shown in the line already
                    icon = 18;
                } else {
                    line = ansi_upper_case(T(155)) + " - " + T(1263);
                }
                e.cue_points.original_length = e.cue_points.end;
                e.duration = e.cue_points.end;
            } else if (sub == event_code::announcement || sub == event_code::song_announcement) {
                icon = 9;
            } else if (sub == event_code::agenda_entry) {
                std::string agenda = services_.agenda_entry_text(e.table_index);
                std::replace(agenda.begin(), agenda.end(), ';', ' ');
                line += " - " + std::to_string(e.table_index) + " - " + agenda;
            } else if (sub == 20) {
                icon = 50;
            } else if (sub == event_code::picture) {
                line += " (" + T(989) + ")";
                icon = 50;
            } else if (sub == event_code::wait_until_time) {
                line += " - " + T(621) + " " + sectotime(static_cast<float>(e.validity_rule.last_day));
                icon = 57;  // one past the image list: the row shows no picture
            }
            if (!second.empty()) line += " - " + second;
            if (props.play_mode == 2) icon = 26;
            if (props.flags & 0x4000) icon = 27;
            text = kTextGrey;
            break;
        }

        case element_kind::random_file:
            if (e.sub_type == random_sub_type::studio_category) {
                line = T(1128) + ": " + second;
                if (e.choice_mode != 0) line += " (" + services_.random_mode_text(e.choice_mode) + ")";
            } else if (!path.empty()) {
                if (title == path) {
                    line = T(1343) + ": " + title;
                    title.clear();  // shown in the line already
                } else {
                    line = T(5) + ": " + path;
                }
            } else {
                genre = services_.descrivigenere(e);
                line = T(5) + " " + genre;
            }
            icon = 4;
            if (props.play_mode == 2) icon = 26;
            if (props.flags & 0x4000) icon = 27;
            text = element_rgb(205, 205, 255);
            break;

        case element_kind::any_file:
            line = path;
            info = T(283);
            icon = 7;
            text = kTextGrey;
            break;

        case element_kind::stream:
            icon = 6;
            text = kTextGrey;
            if (e.stream_kind == stream_kind::slot_remote_audio) {
                line = path;
                if (e.table_index >= 0 && e.table_index <= 30) {
                    const connection_slot& slot =
                        state_.link.connection_slots[static_cast<std::size_t>(e.table_index)];
                    int percent = 0;
                    if (slot.state_flags & 0x2) {
                        e.bitrate = slot.remote_audio_bitrate;
                        percent = slot.remote_audio_buffer;
                    }
                    info =
                        T(704) + ": " + read_field(slot.host) + " - Buffer: " + std::to_string(percent) + "%";
                }
            } else {
                const int n = e.table_index;
                const url_entry* u =
                    n >= 1 && n <= 255 ? &state_.media.url_table[static_cast<std::size_t>(n)] : nullptr;
                line = u ? read_field(u->name) : path;
                if (e.stream_kind == stream_kind::studio_remote_audio) {
                    info = T(704) + ": " + (u ? read_field(u->address) : std::string()) +
                           " - Buffer: " + std::to_string(services_.stream_buffer_percent(e)) + "%";
                } else {
                    info = services_.url_info_text(n);
                }
                if (u && u->kind == 2) icon = 53;
                if (u && u->kind == 1) icon = 50;
            }
            break;

        case element_kind::video_site:
            line = path;
            icon = 51;
            text = kTextGrey;
            break;

        case element_kind::speech:
            line = T(437) + " - " + second;
            if (e.voice_index <= 0) {
                info = T(1502);
            } else if (e.voice_index <= services_.last_voice()) {
                info = services_.voice_name(e.voice_index);
            }
            if (e.speech_style >= 1505 && e.speech_style <= 1533)
                info += " - " + T(1503) + ": " + T(e.speech_style);
            icon = 8;
            text = kTextGrey;
            break;

        default:  // kind 7 and kinds the program does not know: no text, no picture
            break;
    }

    if ((e.kind == element_kind::genre_request || e.kind == element_kind::song) && props.play_mode >= 3 &&
        props.play_mode <= 5)
        props.play_mode = 0;

    if (!title.empty() && title != line) line += " - " + title;

    if (const std::string p = services_.descrivi_proprieta(e); !p.empty()) sep(info, p);

    // Picture overrides, each replacing the earlier one.
    const int pm = props.play_mode;
    if (e.channel_type == 0x1080A) icon = 50;
    if (pm == 3 || pm == 8) icon = 43;
    if (pm == 4) icon = 20;
    if (pm == 5 || pm == 7) icon = 21;
    const std::string minilist = read_field(e.minilist_name);
    if (flags & item_flag::from_break) {
        icon = 18;
        if (const sequence_record* b = break_at(e.break_index)) {
            sep(info, T(155) + " " + sectotime(static_cast<float>(b->time_of_day)) + " " +
                          read_field(b->slots[0].element_properties.log_title));
            if (back == kBreakBack) text = kDescriptionText;
        }
    } else if ((flags & item_flag::from_minilist) && !minilist.empty()) {
        sep(info, "Minilist: " + path_base_name(minilist));
    }
    if (flags & item_flag::from_minilist) icon = 10;
    if (props.flags & property_flag::hourly_breaks_off) icon = 17;
    if (props.flags & property_flag::hourly_breaks_on) icon = 16;
    if (props.flags & 0x4000) icon = 27;
    if (flags & item_flag::own_icon) icon = 45;

    if (flags & item_flag::no_colour) {
        back = 0;
        text = kDescriptionText;
    }

    if (!(flags & item_flag::from_break) && e.origin_list == 2) {
        static constexpr int live_icons[] = {0, 13, 34, 54, 55, 56};
        if (props.live_mode >= 1 && props.live_mode <= 5) icon = live_icons[props.live_mode];
    }

    if (e.colour == 0x20202020) e.colour = 0;
    if (e.colour > 0) {
        back = static_cast<std::uint32_t>(e.colour);
    } else if (props.timer_mode == 1) {
        back = element_rgb(103, 60, 60);
    } else if (props.timer_mode == 2 || props.timer_mode == 3) {
        back = element_rgb(32, 74, 35);
    }
    contrast_text(back, text);

    if (e.kind != element_kind::song && services_.channel_has_device(e.stream)) {
        const std::string source = services_.stream_source_name(e);
        if (!source.empty()) sep(info, source);
    }

    info = without_semicolons(info + " " + services_.descrivistream(e));
    if (flags & item_flag::plus_mark) line = "+ " + line;
    line = without_semicolons(std::move(line));

    d.line_text = std::move(line);
    d.info_text = std::move(info);
    d.icon = icon;
    d.back_colour = back;
    d.text_colour = text;
}

}  // namespace vorna

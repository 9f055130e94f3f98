// descrivioggetto: the line text, info text, picture number and colours of one element.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/properties_text.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/description_texts.h"
#include "remote/playlists/element_description.h"
#include "remote/playlists/event_element.h"
#include "remote/playlists/text_upper.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/request_texts.h"

namespace vorna {

namespace {

// Appends text to the info text, with " - " first when the info text is not empty.
void sep(std::string& info, std::string_view text) {
    if (!info.empty()) info += " - ";
    info += text;
}

// Takes the text by value, so a caller can hand over a temporary or a moved string. The characters
// are deleted with nothing put in their place: "a;b" becomes "ab".
std::string without_semicolons(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
    return text;
}

// One blank record that lives as long as the program, so describe_song can bind a reference to it
// when the song index leads nowhere.
const song_record& empty_song() {
    static const song_record blank{};
    return blank;
}

}  // namespace

// Scratch state for one description. The flags, path and second text are copies taken before the
// describe methods change the element, so later steps still see it as it came. The title stays
// changeable because two methods clear it to stop describe() from appending it to the line. The
// members are filled by position in descrivioggetto, so their order has to match that initialiser.
struct ListElementDescriber::Work {
    const LanguageTexts& T;
    const studio_settings_block& studio;
    const std::uint32_t flags;  // the item flags as the element came
    const std::string path, second;
    std::string title, line, info;
    int icon = 0;
    std::uint32_t back = kDescriptionBack, text = kDescriptionText;
};

// An empty element returns the default colours and blank texts without being touched. Otherwise
// Work reads the element's texts first, describe() fills it, and its results are moved into the
// returned value. studio_settings is dereferenced here, so it must be set before a non-empty
// element is described.
ElementDescription ListElementDescriber::descrivioggetto(playout_element& e) {
    ElementDescription d;
    if (e.kind == element_kind::empty) return d;
    Work w{state_.config.texts,         *state_.config.studio_settings, e.item_flags, read_field(e.file_name),
           read_field(e.second_text), read_field(e.title)};
    // A failure keeps what the outputs held when it happened.
    guarded("descrivioggetto", [&] {
        describe(e, w);
        d.line_text = std::move(w.line);
        d.info_text = std::move(w.info);
        d.icon = w.icon;
        d.back_colour = w.back;
        d.text_colour = w.text;
    });
    return d;
}

// Turns a break index into a record, or null when it lies outside the table. Index 0 is a valid
// break, and the -1 that describe_break_placeholder stores for "no break" falls out here, so
// callers need to test just the pointer.
const sequence_record* ListElementDescriber::break_at(int index) const {
    const auto& breaks = state_.breaks.sequence_table;
    if (index < 0 || index >= static_cast<int>(breaks.size())) return nullptr;
    return &breaks[static_cast<std::size_t>(index)];
}

// Builds the result in layers: the break background, then the texts, picture and colours of the
// kind, then what is common to all kinds. The later layers override the earlier ones, so their
// order decides what is shown. Pictures come before colours because apply_pictures still reads the
// background and may set the text colour, while the contrast check needs the final background.
void ListElementDescriber::describe(playout_element& e, Work& w) {
    element_properties& props = e.element_properties;
    // The prefix survives in the methods that append to the line, such as those for songs and
    // media files. Methods that assign the line, such as those for events and streams, drop it.
    if (props.start_mode == cue_point::ref_in) w.line = "Refrain: ";
    // The break's first slot supplies the background when it has a colour above 0; otherwise the
    // general break colour stays. Requests and songs may still replace it with their language
    // colour.
    if (w.flags & item_flag::from_break) {
        w.back = kBreakBack;
        if (const sequence_record* b = break_at(e.break_index)) {
            const std::int32_t band = element_colour(b->slots[0]);
            if (band > 0) w.back = static_cast<std::uint32_t>(band);
        }
    }

    switch (e.kind) {
        case element_kind::genre_request:
            describe_request(e, w);
            break;
        case element_kind::minilist:
            w.line = "Minilist: " + path_base_name(w.path);
            w.icon = 10;
            w.text = element_rgb(149, 145, 121);
            break;
        case element_kind::song:
            describe_song(e, w);
            break;
        case element_kind::media_file:
        case element_kind::studio_file_12:
        case element_kind::studio_file_13:
            describe_media_file(e, w);
            break;
        case element_kind::event:
            describe_event(e, w);
            break;
        case element_kind::random_file:
            describe_random_file(e, w);
            break;
        case element_kind::any_file:
            w.line = w.path;
            w.info = w.T(283);
            w.icon = 7;
            w.text = kTextGrey;
            break;
        case element_kind::stream:
            describe_stream(e, w);
            break;
        case element_kind::video_site:
            w.line = w.path;
            w.icon = 51;
            w.text = kTextGrey;
            break;
        case element_kind::speech:
            describe_speech(e, w);
            break;
        default:  // kind 7 and kinds the program does not know: no text, no picture
            break;
    }

    // Written into the caller's element, and placed before the properties text and apply_pictures
    // so that both see mode 0. A song in mode 4 therefore does not get picture 20, while modes 7
    // and 8 pass through and still change the picture.
    if ((e.kind == element_kind::genre_request || e.kind == element_kind::song) && props.play_mode >= 3 &&
        props.play_mode <= 5)
        props.play_mode = 0;

    // Tested after the kind's method, which may have cleared the title. The comparison is with the
    // whole line: line "News" with title "News" stays "News", and with title "Morning" it becomes
    // "News - Morning".
    if (!w.title.empty() && w.title != w.line) w.line += " - " + w.title;

    if (const std::string p = properties_.descrivi_proprieta(e); !p.empty()) sep(w.info, p);

    apply_pictures(e, w);
    apply_colours(e, w);

    // The source name is added for kinds other than songs, and just while the element's channel is
    // live.
    if (e.kind != element_kind::song && media_.channel_live(e.stream)) {
        const std::string source = media_.stream_source_name(e);
        if (!source.empty()) sep(w.info, source);
    }

    // Semicolons are removed last, so the texts added by the steps above are covered too. The
    // space before the stream text is added even when the info text is empty.
    w.info = without_semicolons(w.info + " " + media_.descrivistream(e));
    // The mark goes in front only now because several kinds assign the whole line and would wipe
    // it out. It depends on the flags as the element came.
    if (w.flags & item_flag::plus_mark) w.line = "+ " + w.line;
    w.line = without_semicolons(std::move(w.line));
}

// With day part 4 the line is a fixed text plus the second text, and the early return leaves the
// background and text colour as they were. Other requests are worded by descrivigenere; for them
// sub_type is the index into the language colours, and that colour replaces a break background.
void ListElementDescriber::describe_request(playout_element& e, Work& w) {
    if (e.day_part == 4) {
        w.line = w.T(30) + ": " + w.second;
        if (e.choice_mode != 0) w.line += " (" + requests_.random_mode_text(e.choice_mode) + ")";
        w.icon = 2;
        return;
    }
    w.line += w.T(877) + requests_.descrivigenere(e);
    // option_4 is looked at just inside option_8: set alone, it adds nothing to the info text.
    if (e.song_flags & song_flag::option_8) {
        w.info = w.T(373);
        if (e.song_flags & song_flag::option_4) w.info = w.T(373) + " - " + w.T(369);
    }
    w.icon = (e.song_flags & song_flag::video_only) ? 50 : 2;
    w.back = static_cast<std::uint32_t>(w.studio.language_colours[e.sub_type]);
    w.text = (e.song_flags & song_flag::hit) ? kTextGreen : kDescriptionText;
}

// The index check runs first because it works on the element, and the index is read after it. A
// negative index turns into a huge value in the unsigned conversion, so the one size test catches
// it as well as an index past the table; both use the blank record.
void ListElementDescriber::describe_song(playout_element& e, Work& w) {
    check_object_song_index(e, state_.archive.song_count);
    const std::size_t n = static_cast<std::size_t>(e.song_index);
    const song_record& s = n < state_.archive.songs.size() ? state_.archive.songs[n] : empty_song();
    std::string artist = read_field(s.artist), song_title = read_field(s.title);
    // Upper case is applied to local copies, so the archive keeps its own spelling.
    if (w.studio.upper_case_songs) {
        artist = ansi_upper_case(artist);
        song_title = ansi_upper_case(song_title);
    }
    w.line += artist + " - " + song_title;
    // Languages 1 to 254 have a name. The background test further down also lets 0 through, so
    // language 0 takes a colour but shows no name, and 255 leaves the background as it was.
    if (s.language >= 1 && s.language <= 254) w.info = texts_.song_language_name(s.language);
    // Empty genres are skipped and sep() puts the dash in just between parts: no language name,
    // genre "Pop", year 1998 and the opener mark give "Pop - 1998 - Opener".
    for (const std::string& g : {read_field(s.genre1), read_field(s.genre2), read_field(s.genre3)})
        if (!g.empty()) sep(w.info, g);
    if (s.year > 0) sep(w.info, std::to_string(s.year));
    if (s.opener) sep(w.info, "Opener");
    if (s.closer) sep(w.info, "Closer");
    if (const std::string c = read_field(s.comment); !c.empty()) sep(w.info, c);
    if (const std::string a = read_field(s.album); !a.empty()) sep(w.info, w.T(770) + ":" + a);
    // The last matching test wins. A song with bit 0x2 and song_icon_100 goes from 28 to 50 and
    // ends at 15.
    w.icon = 28;
    if (s.flag_bits & 0x2) w.icon = 50;
    if (w.flags & item_flag::song_icon_400000) w.icon = 19;
    if (w.flags & item_flag::song_icon_100) w.icon = 15;
    if (s.language <= 254) w.back = static_cast<std::uint32_t>(w.studio.language_colours[s.language]);
    if (e.song_flags & song_flag::hit) w.text = kTextGreen;
}

// The media type picks the first picture, play mode 2 replaces it with 26, and the drawn flag
// replaces that with 4. A drawn file in play mode 2 therefore shows 4, in blue-grey text.
void ListElementDescriber::describe_media_file(const playout_element& e, Work& w) {
    w.line += path_file_name(w.path);
    if (e.media_type == 1) {
        w.icon = 50;
    } else if (e.media_type == 2) {
        w.icon = 52;
    } else {
        w.icon = e.day_part == 4 ? 28 : 23;
    }
    if (e.element_properties.play_mode == 2) w.icon = 26;
    if (w.flags & item_flag::drawn) w.icon = 4;
    w.text = (w.flags & item_flag::drawn) ? kTextBlueGrey : kDescriptionText;
}

void ListElementDescriber::describe_event(playout_element& e, Work& w) {
    // An event without a sub-type gets one from its lower-cased name. The result is stored in the
    // element, so once a code other than none is found the next description skips the look-up.
    if (e.sub_type == event_code::none)
        e.sub_type = static_cast<std::uint8_t>(event_code_of_name(ansi_lower_case(w.path), w.T));
    w.line = w.path;
    w.icon = 3;
    const int sub = e.sub_type;
    // Sub-types 1 to 4 are also the index of the sound card record. The output name replaces the
    // event's own name, followed by the card's label when it has one.
    if (sub >= 1 && sub <= 4) {
        const card_record& card = state_.audio.vornacard[static_cast<std::size_t>(sub)];
        w.line = event_output_name(media_, sub);
        const std::string label = read_field(card.default_properties.log_title);
        if (!label.empty()) w.line += " " + label;
        w.info += read_field(card.card_device_name) + texts_.card_channels_text(sub);
    } else if (sub == event_code::commercial_break) {
        describe_break_placeholder(e, w);
    } else if (sub == event_code::announcement || sub == event_code::song_announcement) {
        w.icon = 9;
    } else if (sub == event_code::agenda_entry) {
        // Semicolons become spaces here because the final pass in describe() would delete them and
        // run the words together: "a;b" shows as "a b", not "ab".
        std::string agenda = texts_.agenda_entry_text(e.table_index);
        std::replace(agenda.begin(), agenda.end(), ';', ' ');
        w.line += " - " + std::to_string(e.table_index) + " - " + agenda;
    } else if (sub == 20) {
        w.icon = 50;
    } else if (sub == event_code::picture) {
        w.line += " (" + w.T(989) + ")";
        w.icon = 50;
    } else if (sub == event_code::wait_until_time) {
        // For this sub-type last_day holds the time to wait for, in the form sectotime takes, not
        // a day.
        w.line += " - " + w.T(621) + " " + sectotime(static_cast<float>(e.validity_rule.last_day));
        w.icon = 57;  // one past the image list: the row shows no picture
    }
    if (!w.second.empty()) w.line += " - " + w.second;
    if (e.element_properties.play_mode == 2) w.icon = 26;
    if (e.element_properties.flags & 0x4000) w.icon = 27;
    w.text = kTextGrey;
}

// The placeholder takes its break from the break time; its own fields are made anew.
void ListElementDescriber::describe_break_placeholder(playout_element& e, Work& w) {
    // The stored index is thrown away and looked up again from the break time, so the placeholder
    // follows a break table that has changed. The title is cleared in the element and in the
    // scratch copy; without the second, describe() would still append the old one. When no break
    // matches, the index stays -1 and the lengths stay 0.
    e.break_index = -1;
    write_field(e.title, "");
    w.title.clear();
    e.element_properties.timer_mode = 0;
    e.cue_points.end = 0;
    // A break time of 0 or less means that no time is set: nothing is looked up and picture 3 from
    // describe_event stays.
    if (e.break_time > 0) {
        const int idx = find_sequence_at(state_.breaks.sequence_table, e.break_time);
        std::string band_title;
        if (const sequence_record* b = break_at(idx)) {
            e.break_index = idx;
            band_title = read_field(b->slots[0].element_properties.log_title) + " - " +
                         read_field(b->slots[0].element_properties.log_comment);
            e.cue_points.end = b->expected_duration;
            w.back = kBreakBack;
            const std::int32_t band = element_colour(b->slots[0]);
            if (band > 0) w.back = static_cast<std::uint32_t>(band);
        }
        w.line = ansi_upper_case(w.T(155)) + " " + sectotime(static_cast<float>(e.break_time)) + " " + band_title;
        w.icon = 18;
    } else {
        w.line = ansi_upper_case(w.T(155)) + " - " + w.T(1263);
    }
    // Both lengths are copied from the end point so the three agree: an expected duration of 180
    // gives 180 in each, and a missing break gives 0.
    e.cue_points.original_length = e.cue_points.end;
    e.duration = e.cue_points.end;
}

// The line comes from the first source that applies: the second text for a studio category, then
// the path, then the genre description when the path is empty.
void ListElementDescriber::describe_random_file(playout_element& e, Work& w) {
    if (e.sub_type == random_sub_type::studio_category) {
        w.line = w.T(1128) + ": " + w.second;
        if (e.choice_mode != 0) w.line += " (" + requests_.random_mode_text(e.choice_mode) + ")";
    } else if (!w.path.empty()) {
        // A title equal to the path would pass the test in describe(), since the line also holds
        // the label, and would be shown twice. Clearing it prevents that.
        if (w.title == w.path) {
            w.line = w.T(1343) + ": " + w.title;
            w.title.clear();  // shown in the line already
        } else {
            w.line = w.T(5) + ": " + w.path;
        }
    } else {
        w.line = w.T(5) + " " + requests_.descrivigenere(e);
    }
    w.icon = 4;
    if (e.element_properties.play_mode == 2) w.icon = 26;
    if (e.element_properties.flags & 0x4000) w.icon = 27;
    w.text = element_rgb(205, 205, 255);
}

void ListElementDescriber::describe_stream(playout_element& e, Work& w) {
    w.icon = 6;
    w.text = kTextGrey;
    // table_index points into a different table for each branch: connection slots 0 to 30 here,
    // URL entries 1 to 255 below. Without bit 0x2 in the slot's state the buffer shows 0% and the
    // element keeps its old bitrate.
    if (e.stream_kind == stream_kind::slot_remote_audio) {
        w.line = w.path;
        if (e.table_index >= 0 && e.table_index <= 30) {
            const connection_slot& slot = state_.link.connection_slots[static_cast<std::size_t>(e.table_index)];
            int percent = 0;
            if (slot.state_flags & 0x2) {
                e.bitrate = slot.remote_audio_bitrate;
                percent = slot.remote_audio_buffer;
            }
            w.info = w.T(704) + ": " + read_field(slot.host) + " - Buffer: " + std::to_string(percent) + "%";
        }
        return;
    }
    const int n = e.table_index;
    // Null stands for a number outside the table. The line then falls back to the path, the
    // address is left blank and the picture stays 6.
    const url_entry* u = n >= 1 && n <= 255 ? &state_.media.url_table[static_cast<std::size_t>(n)] : nullptr;
    w.line = u ? read_field(u->name) : w.path;
    if (e.stream_kind == stream_kind::studio_remote_audio) {
        w.info = w.T(704) + ": " + (u ? read_field(u->address) : std::string()) +
                 " - Buffer: " + std::to_string(texts_.stream_buffer_percent(e)) + "%";
    } else {
        w.info = texts_.url_info_text(n);
    }
    if (u && u->kind == 2) w.icon = 53;
    if (u && u->kind == 1) w.icon = 50;
}

void ListElementDescriber::describe_speech(const playout_element& e, Work& w) {
    w.line = w.T(437) + " - " + w.second;
    // Zero or below takes a fixed text and a voice up to last_voice() its name. A higher number
    // adds nothing, so the info text stays empty until the style is added.
    if (e.voice_index <= 0) {
        w.info = w.T(1502);
    } else if (e.voice_index <= texts_.last_voice()) {
        w.info = texts_.voice_name(e.voice_index);
    }
    // The style value is itself the number of its text, so style 1510 shows text 1510. Values
    // outside 1505 to 1533 are not shown.
    if (e.speech_style >= 1505 && e.speech_style <= 1533)
        w.info += " - " + w.T(1503) + ": " + w.T(e.speech_style);
    w.icon = 8;
    w.text = kTextGrey;
}

// The picture overrides, each replacing the earlier one, and the break and minilist origins.
void ListElementDescriber::apply_pictures(const playout_element& e, Work& w) {
    const element_properties& props = e.element_properties;
    const int pm = props.play_mode;
    if (e.channel_type == 0x1080A) w.icon = 50;
    if (pm == 3 || pm == 8) w.icon = 43;
    if (pm == 4) w.icon = 20;
    if (pm == 5 || pm == 7) w.icon = 21;
    const std::string minilist = read_field(e.minilist_name);
    if (w.flags & item_flag::from_break) {
        w.icon = 18;
        if (const sequence_record* b = break_at(e.break_index)) {
            sep(w.info, w.T(155) + " " + sectotime(static_cast<float>(b->time_of_day)) + " " +
                            read_field(b->slots[0].element_properties.log_title));
            // On the general break background the text goes back to the default, undoing for
            // example the blue-grey of a drawn file. A break with its own colour keeps the text
            // colour of the kind.
            if (w.back == kBreakBack) w.text = kDescriptionText;
        }
    } else if ((w.flags & item_flag::from_minilist) && !minilist.empty()) {
        sep(w.info, "Minilist: " + path_base_name(minilist));
    }
    // Stands outside the chain above, so an element with both origins names its break in the info
    // text but shows the minilist picture 10 instead of 18.
    if (w.flags & item_flag::from_minilist) w.icon = 10;
    if (props.flags & property_flag::hourly_breaks_off) w.icon = 17;
    if (props.flags & property_flag::hourly_breaks_on) w.icon = 16;
    if (props.flags & 0x4000) w.icon = 27;
    if (w.flags & item_flag::own_icon) w.icon = 45;
    // Comes last and so beats even own_icon, except for elements from a break. Entry 0 just fills
    // the unused index: live mode 2 gives picture 34.
    if (!(w.flags & item_flag::from_break) && e.origin_list == 2) {
        static constexpr int live_icons[] = {0, 13, 34, 54, 55, 56};
        if (props.live_mode >= 1 && props.live_mode <= 5) w.icon = live_icons[props.live_mode];
    }
}

// The colour word, the timer modes' backgrounds and the text that stays readable on them.
void ListElementDescriber::apply_colours(playout_element& e, Work& w) {
    // Black replaces the background found so far, but an element colour or a timer mode below
    // still replaces the black.
    if (w.flags & item_flag::no_colour) {
        w.back = 0;
        w.text = kDescriptionText;
    }
    // This value counts as "no colour" and is reset in the element itself; otherwise it would pass
    // the test for a positive colour below.
    if (e.colour == 0x20202020) e.colour = 0;
    if (e.colour > 0) {
        w.back = static_cast<std::uint32_t>(e.colour);
    } else if (e.element_properties.timer_mode == 1) {
        w.back = element_rgb(103, 60, 60);
    } else if (e.element_properties.timer_mode == 2 || e.element_properties.timer_mode == 3) {
        w.back = element_rgb(32, 74, 35);
    }
    // Must follow the last change of background. Timer mode 1 gives 103 x 299 + 60 x 587 + 60 x
    // 114 = 72857, so the text keeps its colour; a background of (200, 200, 200) gives 200000 and
    // turns it black.
    contrast_text(w.back, w.text);
}

}  // namespace vorna

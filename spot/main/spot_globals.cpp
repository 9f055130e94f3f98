// The spot program's start values.
#include "spot/main/spot_globals.h"

#include <cstring>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/card_defaults.h"
#include "remote/audio/encoder_presets.h"
#include "remote/records/element_ops.h"

namespace vorna {

namespace {

// Gives the spot program's state its start values. inizializza_globali blanks the tables, writes
// the entries that differ from zero and ends with the settings defaults; the fonts are filled
// separately by spot_default_fonts. Order matters where one value feeds another: the element
// templates come first because the clipboard, the empty sequence and the liner sets are made from
// template 0.
struct DefaultFont {
    const char* name;
    float size;
    std::int32_t bold;
};
constexpr DefaultFont kSpotFontDefaults[kSpotFonts] = {
    {"DS-Digital", 12.0f, 0},    {"Swis721 Cn BT", 12.0f, 1}, {"Tahoma", 10.0f, 0},
    {"Swis721 Cn BT", 22.0f, 1}, {"Arial", 9.0f, 1},
};

// Overwrites the raw bytes, so it suits only plain records; a member such as std::string would be
// corrupted.
template <class T>
void zero(T& record) {
    std::memset(&record, 0, sizeof record);
}

}  // namespace

void spot_default_fonts(std::span<font_record> table) {
    // A shorter table is filled as far as it goes: with three entries, only rows 0 to 2 are used.
    for (std::size_t i = 0; i < kSpotFonts && i < table.size(); ++i) {
        font_record& f = table[i];
        f.bold = 0;
        f.charset = 0;
        f.italic = 0;
        f.colour = 0x00FFFFFF;
        write_field(f.name, kSpotFontDefaults[i].name);
        f.size = kSpotFontDefaults[i].size;
        f.bold = kSpotFontDefaults[i].bold;
    }
}

void spot_default_settings(settings_record& s) {
    // Must come first, as it would wipe the defaults set below.
    zero(s);
    s.prelisten_autoplay = 1;
    s.spot_card_option = 1;
    s.picture_default_duration = 10;
}

void inizializza_globali(SpotState& state) {
    const LanguageTexts& texts = state.config.texts;
    SpotDataTables& spot = state.spot;

    // The element templates, the clipboard and the empty records.
    for (std::size_t i = 0; i < spot.element_template.size(); ++i) init_object(spot.element_template[i]);
    // A reference to template 0, not a copy, so the loop above has to initialise it before it is
    // used.
    const playout_element& blank = spot.element_template[0];
    spot.object_clipboard.fill(blank);
    zero(*spot.empty_customer);
    zero(*spot.empty_sequence);
    // The slots take the initialised empty element in place of zero bytes, so this has to follow
    // the zeroing of the record.
    for (int k = 0; k < 40; ++k) spot.empty_sequence->slots[k] = blank;
    zero(*spot.empty_banner);
    spot.banner_table.fill({});
    spot.customers_modified = spot.sequences_modified = spot.banners_modified = 0;
    spot.current_customer = spot.current_break = spot.current_slot = 0;

    // Customers and breaks start small; their loaders size them.
    state.breaks.customer_table.assign(2, customer_record{});
    state.breaks.sequence_table.assign(1, sequence_record{});
    default_liner_sets(state.breaks, blank, texts);

    // The folder list: entry 0 the spot folder, used today.
    state.config.folder_texts.fill({});
    state.config.folder_last_use.fill(0);
    state.config.folder_texts[0] = app_path("Download\\Spot\\");
    state.config.folder_last_use[0] = today_day_number();

    state.random.random_table.fill({});
    state.media.url_table.fill({});
    state.media.agenda_table.fill({});
    state.config.weather_table.fill({});

    state.program.holiday_table.fill(0);
    // The values count days from 30 December 1899: 37987 is 1 January 2004, and 37992, five days
    // later, is 6 January.
    for (std::size_t i = 0; i < kHolidayDefaults.size(); ++i)
        state.program.holiday_table[i] = kHolidayDefaults[i];
    state.program.genre_names.fill({});
    state.program.customer_genre_counts.fill(0);
    state.program.song_genre_counts.fill(0);
    state.program.csv_column_flags.fill(0);
    // Level 0 is named in the operator's language, so the texts must be loaded by now; levels 1 to
    // 3 have fixed names.
    state.program.level_names[0] = texts.text(929);
    state.program.level_names[1] = "Soft";
    state.program.level_names[2] = "Standard";
    state.program.level_names[3] = "Hard";

    // The connection slots: no socket.
    state.link.connection_slots.fill({});
    // Descriptor 0 is a valid one, so a slot left at zero would look as if it held a socket; -1
    // marks it as having none.
    for (std::size_t i = 0; i < state.link.connection_slots.size(); ++i) {
        state.link.connection_slots[i].socket = -1;
        state.link.connection_slots[i].second_handle = -1;
        state.link.connection_slots[i].remote_audio_socket = -1;
    }
    state.link.receive_buffers.fill({});

    // The encoder presets 0..67 (68 stays empty), the cards, the shortcut table (read from its file).
    state.audio.encoder_preset_table.fill({});
    for (int n = 0; n <= 67; ++n)
        fill_encoder_preset(state.audio.encoder_preset_table[static_cast<std::size_t>(n)], n);
    state.audio.vornacard.fill({});
    default_card_table(state.audio.vornacard.all(), texts);
    state.config.shortcut_table.fill({});
    state.config.list_column_widths.fill(0);

    state.prelisten.prelisten_midstream.fill({});
    state.prelisten.prelisten_step = 0.01f;

    spot_default_settings(*state.config.settings);
}

}  // namespace vorna

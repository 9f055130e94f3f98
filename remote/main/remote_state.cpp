// The main program's state object and its start values.
#include "remote/main/remote_state.h"

#include <cstring>
#include <thread>

#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/card_defaults.h"
#include "remote/audio/encoder_presets.h"
#include "remote/records/element_ops.h"
#include "remote/settings/shortcuts.h"
// The records have a field named like Qt's "slots" keyword, which the shortcut header brings in.
#undef slots

namespace vorna {

namespace {

template <class T>
void zero(T& record) {
    std::memset(&record, 0, sizeof record);
}

constexpr std::int32_t rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

void default_settings(settings_record& s) {
    s.unused_412 = 0;  // the byte after the password field
    s.unused_16 = 0;
    s.prelisten_autoplay = 1;
    write_field(s.studio_name, "");
    write_field(s.studio_address, "");
    write_field(s.studio_password, "");
    // No audio editor until the operator chooses one: the launcher then takes the one on the path.
    write_field(s.audio_editor_path, "");
    s.picture_default_duration = 10;
    write_field(s.unused_41, "320");
    s.unused_1056 = 0;
    s.unused_420 = 2;
    s.colour_table[0] = rgb(60, 50, 60);
    for (int i = 1; i < 256; ++i) s.colour_table[i] = rgb(17, 60, 77);
    std::memset(s.unused_428, 1, sizeof s.unused_428);
    s.lookup_field_mask = 1726;  // bits 1, 2, 3, 4, 5, 7, 9, 10
}

// Zeroes every table init_defaults gives start values to, so that a second run starts over (a table
// of plain records takes a fresh zero block: its pages are not written).
void clear_tables(RemoteState& s) {
    s.config.folder_texts.clear();
    s.config.folder_last_use.clear();
    s.lists.player_list.clear();
    s.lists.edit_list.clear();
    s.lists.live_list.clear();
    s.lists.object_clipboard.clear();
    s.lists.expected_time_work.clear();
    s.lists.element_template.clear();
    s.prelisten.prelisten_midstream.clear();
    s.audio.render_midstream.clear();
    s.breaks.liner_sets.clear();
    s.archive.holiday_table.clear();
    s.breaks.customer_table.assign(1, customer_record{});
    zero(*s.breaks.customer_work);
    s.breaks.sequence_table.assign(1, sequence_record{});
    zero(*s.breaks.sequence_work);
    s.breaks.sequence_working.clear();
    s.random.random_table.clear();
    s.random.random_last_play.clear();
    s.random.random_last_scheduled.clear();
    s.random.random_work_a.clear();
    s.random.random_work_b.clear();
    s.random.random_scratch.clear();
    s.archive.song_genre_names.clear();
    s.random.random_category_codes.clear();
    s.archive.song_statistics.clear();
    s.lists.playlist_headers.clear();
    s.audio.wasapistreamhandle.clear();
    s.media.url_table.clear();
    zero(*s.link.url_scratch);
    s.media.agenda_table.clear();
    s.audio.vornacard.clear();
    s.config.shortcut_table.clear();
    s.media.video_timing_table.clear();
    s.config.weather_table.clear();
    s.lists.list_sort_column.clear();
    s.lists.song_sort_state.clear();
    s.lists.file_sort_state.clear();
    s.lists.list_view_handles.clear();
    s.lists.list_view_handles_2.clear();
    s.audio.encoder_preset_table.clear();
    s.lists.transition_style_names.clear();
    s.audio.level_meter_buffer.clear();
    s.lists.cell_back_colour.clear();
    s.lists.cell_text_colour.clear();
    s.config.list_column_widths.clear();
    s.config.csv_column_choices.clear();
    s.link.connection_slots.clear();
    s.link.receive_buffers.clear();
    zero(*s.config.settings);
}

}  // namespace

void init_defaults(RemoteState& state, const StartupHooks& hooks) {
    const LanguageTexts& texts = state.config.texts;
    clear_tables(state);

    // 1. Folder list: empty texts, day numbers 0 (done by the clearing).

    // 2. The element templates.
    for (std::size_t i = 0; i < state.lists.element_template.size(); ++i)
        init_object(state.lists.element_template[i]);
    const playout_element& blank = state.lists.element_template[0];

    // 3. Edit list and clipboard: copies of template 0; player and live list stay zero.
    state.lists.edit_list.fill(blank);
    state.lists.object_clipboard.fill(blank);

    // 4. Liner sets.
    default_liner_sets(state.breaks, blank, texts);

    // 5. Customer and break work records.
    customer_record& customer = *state.breaks.customer_work;
    write_field(customer.name, "");
    write_field(customer.genre, "");
    write_field(customer.email, "");
    write_field(customer.address, "");
    write_field(customer.fiscal_data, "");
    write_field(customer.notes, "");
    customer.creation_date = 0;
    for (int n = 0; n < 40; ++n) customer.slots[n] = blank;
    sequence_record& sequence = *state.breaks.sequence_work;
    sequence.time_of_day = 0;
    for (int n = 0; n < 40; ++n) sequence.slots[n] = blank;

    // 6. Random categories and work record 0. The category table is all zero from the clearing
    // above (kind 0, empty texts), and stays on untouched pages until a category is written.
    auto clear_category = [](random_category_record& r) {
        r.entry_kind = 0;
        write_field(r.entry_name, "");
        write_field(r.category_codes[0], "");
    };
    clear_category(state.random.random_scratch[0]);

    // 7. Playlist headers.
    for (std::size_t i = 0; i < state.lists.playlist_headers.size(); ++i) {
        playlist_header& h = state.lists.playlist_headers[i];
        write_field(h.playlist_name, "");
        write_field(h.playlist_title, "");
        write_field(h.playlist_subtitle, "");
        write_field(h.saved_name, "");
    }

    // 8. Settings record, and the list-view bits of the studio block before any block arrives.
    default_settings(*state.config.settings);
    state.config.studio_settings->list_option_word |= (1u << 9) | (1u << 10);

    // 9. Cards.
    default_card_table(state.audio.vornacard.all(), texts);

    // 10. Keyboard shortcuts.
    default_shortcuts(ShortcutTable(state.config.shortcut_table.all()));

    // 11. Pre-listen step.
    state.prelisten.prelisten_step = 0.01f;

    // 12. System information.
    state.program.system_information.processor_count = std::thread::hardware_concurrency();
    if (hooks.read_system_information) hooks.read_system_information(state);

    // 13. Encoder presets.
    for (int n = 0; n <= 67; ++n) {
        encoder_preset& row = state.audio.encoder_preset_table[static_cast<std::size_t>(n)];
        if (hooks.fill_encoder_preset) {
            hooks.fill_encoder_preset(row, n);
        } else {
            fill_encoder_preset(row, n);
        }
    }

    // 14. Transition style names.
    state.lists.transition_style_names[0] = texts.text(929);
    state.lists.transition_style_names[1] = "Soft";
    state.lists.transition_style_names[2] = "Standard";
    state.lists.transition_style_names[3] = "Hard";

    // 15. The level-meter buffer is allocated with the state (zero).

    // 16. List-column widths of lists 0, 1 and 2 (twips).
    for (std::size_t list = 0; list <= 2; ++list) {
        static constexpr std::int32_t widths[8] = {0, 2025, 750, 7605, 1000, 1000, 1000, 750};
        for (std::size_t c = 1; c <= 7; ++c)
            state.config.list_column_widths[SettingsState::column_width_index(list, c)] = widths[c];
    }

    // 17. Connection slots.
    for (std::size_t i = 0; i < state.link.connection_slots.size(); ++i) {
        state.link.connection_slots[i].socket = -1;
        state.link.connection_slots[i].remote_audio_socket = -1;
    }
}

}  // namespace vorna

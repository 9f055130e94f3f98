// The playlist menu's codes: file and announcement inserts, cut, copy, paste, move, and the windows
// that act on the working element.
#include "remote/playlists/playlist_menu.h"

#include <algorithm>
#include <exception>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/element_media.h"
#include "remote/audio/recorder_windows.h"
#include "remote/main/main_pages.h"
#include "remote/media/ai_requests.h"
#include "remote/media/speech_windows.h"
#include "remote/playlists/element_lists.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/element_ops.h"
#include "remote/rotation/random_windows.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/placeholder_texts.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/video_site_import.h"
#include "remote/studiolink/studio_uploads.h"

namespace vorna {

namespace {

// The parts of a dialog result up to its first empty part.
std::vector<std::string> result_parts(const std::string& result) {
    // A single chosen file comes as one full path; several come as a folder followed by bare
    // names, with a zero character between the parts. For example "C:\a", "x.mp3", "y.mp3" gives
    // three parts, which insert_files tells apart from the one-part form by their count.
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from < result.size()) {
        const std::size_t zero = result.find('\0', from);
        const std::string part =
            result.substr(from, zero == std::string::npos ? std::string::npos : zero - from);
        // Two zero characters in a row end the list, so whatever follows them is not read.
        if (part.empty()) break;
        parts.push_back(part);
        // The last part may lack a closing zero; without this stop, npos + 1 would wrap to 0 and
        // the loop would start over.
        if (zero == std::string::npos) break;
        from = zero + 1;
    }
    return parts;
}

// The texts of a row joined by ";", column c from 0.
std::string column_text(const std::string& joined, int c) {
    // With "a;b;c" and c = 1 the loop steps past one semicolon to position 2, and the text up to
    // the next one is "b". A row with too few columns gives an empty text.
    std::size_t from = 0;
    for (int i = 0; i < c; ++i) {
        const std::size_t semi = joined.find(';', from);
        if (semi == std::string::npos) return {};
        from = semi + 1;
    }
    const std::size_t end = joined.find(';', from);
    return joined.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

// The selected rows of a list with their place numbers, highest row first. Cutting relies on this
// order: removing place 8 leaves the numbers of places 5 and 3 as they were, whereas going upwards
// would shift the places still to be handled. A list without a view gives an empty result.
std::vector<SelectedRow> selected_rows_last_first(const Playlists& playlists, int list) {
    std::vector<SelectedRow> out;
    PlaylistRows* rows = playlists.view(list);
    if (!rows) return out;
    std::vector<int> selected = rows->selected_rows();
    std::sort(selected.rbegin(), selected.rend());
    for (int row : selected) {
        // The place comes from the row's tag, not from the row index; a row whose tag yields a
        // negative number stands for no place and is left out.
        const int n = row_number_of(rows->tag(row));
        if (n >= 0) out.push_back({row, n});
    }
    return out;
}

PlaylistMenu::PlaylistMenu(Playlists& playlists, PlaylistMenuPorts ports) : pl_(playlists), ports_(ports) {}

// Runs one menu command and then redraws the list it worked on, if that is list 1 or 2. No
// exception leaves this function: a failure is written to the debug log with its code, and the
// redraw is then skipped.
void PlaylistMenu::playlistmenu(int code) {
    try {
        PlaylistTables& s = pl_.tables();
        // Any command on list 1 marks it as changed, set before the command runs so that the mark
        // stands even if the command throws.
        if (s.lists.current_list == 1) s.lists.edit_list_changed = -1;
        if (!run(code)) return;
        if (s.lists.current_list == 1 || s.lists.current_list == 2)
            pl_.display_playlist(s.lists.current_list);
    } catch (...) {
        write_debug_log("Error on playlistmenu " + std::to_string(code) + " - " +
                        error_report_text(error_info_of(std::current_exception())));
    }
}

// Carries out the command on the working element, element_template[3], which most cases read or
// fill in place. The result tells playlistmenu whether to redraw; false comes from insert_files
// and paste when they find the list full.
bool PlaylistMenu::run(int code) {
    PlaylistTables& s = pl_.tables();
    playout_element& w = s.lists.element_template[3];
    switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            return insert_files(code);
        case 5:
            ports_.random.build_sceltacasuali_window();
            break;
        case 7:
            ports_.pages.show_page(4);
            break;
        case 8:
            ports_.speech.build_formspeech_window();
            break;
        case 9:
            ports_.pages.show_page(1);
            ports_.song_list.aggiornalistacanzoni_Timer();
            break;
        case 10:
            ports_.random.build_frmcanzonecasuale_window();
            break;
        case 11:
        case 12:
        case 13:
            insert_announcement(code);
            break;
        case 14:
            ports_.windows.dimmievento();
            break;
        case 15:
            // A new recording starts from a reset element, so nothing of the previously picked one
            // carries over. Code 27 below instead hands over the existing media file with its
            // header read again.
            init_object(w);
            ports_.recorder.crea_form_registratoremanuale(w);
            break;
        case 16:
            ports_.video_sites.build_youtube_playlist_window();
            break;
        case 17:
        case 22:
            cut_or_copy(code);
            break;
        case 21:
            move_to_first();
            break;
        case 23:
            return paste();
        case 24:
            properties();
            break;
        case 25:
            prelisten();
            break;
        case 26:
            if (w.kind == element_kind::song || w.kind == element_kind::media_file)
                ports_.audio_editor.edit_in_audio_editor(w);
            break;
        case 27:
            if (w.kind == element_kind::media_file) {
                ports_.media.sound_header1(w, 7, false);
                ports_.recorder.crea_form_registratoremanuale(w);
            } else if (s.lists.replace_mode == 27) {
                // Nothing takes the recording's place: a later insert must not replace the selection.
                s.lists.replace_mode = 0;
            }
            break;
        case 30:
        case 31:
            if (s.lists.current_list == 1 || s.lists.current_list == 2) {
                // The view is disabled before the transfer is started, so the order of these two
                // calls matters.
                ports_.windows.disable_list_view(s.lists.current_list);
                ports_.uploads.start_playlist_transfer(code);
            }
            break;
        case 32:
            ports_.ai.AI_Richiesta(w);
            break;
        default:  // 18, 19, 20, 28, 29 and codes above 32
            break;
    }
    return true;
}

// Places an element at the insert position of the current list, replacing what is there or
// inserting before it; a position of 0 or less does nothing. The mode is a parameter because a
// caller placing several elements must use the mode it read at the start, not the current one.
void PlaylistMenu::put(int /*code*/, const playout_element& element, int replace_mode) {
    PlaylistTables& s = pl_.tables();
    if (s.lists.insert_position <= 0) return;
    if (replace_mode != 0) {
        pl_.oggetto_sostituisci(s.lists.current_list, s.lists.insert_position, element);
    } else {
        pl_.oggetto_inserisci(s.lists.current_list, s.lists.insert_position, element);
    }
}

bool PlaylistMenu::insert_files(int code) {
    PlaylistTables& s = pl_.tables();
    // Checked before the dialog result is read, so a full list leaves the remembered folder and
    // the working element untouched.
    if (pl_.list_is_full()) return false;
    if (s.lists.current_list == 0) write_debug_log("Add file manually");

    std::vector<std::string> parts = result_parts(ports_.dialog.dialog_result());
    if (parts.empty()) return true;
    std::string folder;
    std::vector<std::string> names;
    if (parts.size() == 1) {
        folder = path_folder(parts[0]);
        names.push_back(path_file_name(parts[0]));
    } else {
        folder = folder_with_separator(parts[0]);
        names.assign(parts.begin() + 1, parts.end());
    }
    // Minilists (code 4) are stored by name alone, so their folder is neither remembered nor
    // passed on.
    if (code != 4) {
        write_field(s.config.settings->last_folder[code], folder);
        ports_.folders.aggiorna_percorsi(folder);
    }

    // The replace mode of the command: every chosen file replaces the picked element, although the
    // first replacement clears the mode. Each file starts from the working element as the command
    // found it, so nothing measured for one file stays on the next.
    const int replace_mode = s.lists.replace_mode;
    const playout_element base = s.lists.element_template[3];
    const playout_element probe{};
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // The element keeps folder and name in fields of 128 bytes: a longer one would point elsewhere.
        if (folder.size() > sizeof probe.second_text || name.size() > sizeof probe.file_name) {
            write_debug_log("playlistmenu " + std::to_string(code) + ": path too long for an element - " +
                            folder + name);
            continue;
        }
        playout_element w = base;
        switch (code) {
            case 4: {
                w.kind = element_kind::minilist;
                // The element keeps the name with its placeholders, and they are expanded just for
                // measuring. The same moment serves for the expansion and the length query, so
                // both refer to one date.
                write_field(w.file_name, path_file_name(name));
                const double now = app_clock().now();
                const std::int32_t length = ports_.minilists.minilist_length(
                    ports_.placeholders.expand_placeholders(name, now), now);
                // The length in whole seconds becomes the end cue, the original length and the
                // duration alike: 185 seconds sets all three to 185.0.
                w.cue_points.end = w.cue_points.original_length = w.duration = static_cast<float>(length);
                break;
            }
            case 6:
                w.kind = element_kind::any_file;
                write_field(w.second_text, folder);
                write_field(w.file_name, name);
                ports_.media.sound_header1(w, 0, false);
                break;
            default:
                w.kind = element_kind::media_file;
                write_field(w.second_text, folder);
                write_field(w.file_name, name);
                // Cleared before the header is read, so a title left in the working element does
                // not stick to this file.
                write_field(w.title, "");
                ports_.media.sound_header1(w, s.lists.current_list == 0 ? 13 : 15, false);
                break;
        }
        w.item_flags &= ~item_flag::drawn;
        w.item_flags |= item_flag::menu_made;
        element_properties& p = w.element_properties;
        // An inserted file gets the play settings of its command, while a replacement keeps those
        // of the working element. Codes 0 and 4 have no settings of their own and keep the working
        // element's in both cases.
        if (replace_mode == 0) {
            // Repeated for each file because every insert uses up a place; the check at the top
            // covers just the first one.
            if (pl_.list_is_full()) return false;
            switch (code) {
                case 1:
                    p.play_mode = 3;
                    p.volume = 1.0f;
                    break;
                case 2:
                    p.play_mode = 4;
                    p.volume = 1.0f;
                    p.flags = 1;
                    break;
                case 3:
                    p.play_mode = 5;
                    p.volume = 1.0f;
                    p.flags = 1;
                    break;
                case 6:
                    p.repeat = 0;
                    p.play_mode = 2;
                    p.volume = 1.0f;
                    p.timer_mode = 0;
                    p.flags = 0;
                    break;
                default:
                    break;
            }
        }
        // The working element follows the file being placed, so after the command it holds the
        // last one. The local copy is what gets placed, independent of later changes to the
        // template.
        s.lists.element_template[3] = w;
        put(code, w, replace_mode);
    }
    return true;
}

// Turns the working element into an hour, date or song announcement event and places it. The
// element is edited in place, so fields not set here keep their earlier values. When replacing,
// the repeat, timer and duration of the working element are kept.
void PlaylistMenu::insert_announcement(int code) {
    PlaylistTables& s = pl_.tables();
    playout_element& w = s.lists.element_template[3];
    const int replace_mode = s.lists.replace_mode;
    w.kind = element_kind::event;
    w.item_flags |= item_flag::menu_made;
    element_properties& p = w.element_properties;
    if (replace_mode == 0) {
        p.repeat = 0;
        p.play_mode = 0;
        p.volume = 1.0f;
        p.timer_mode = 0;
        p.flags = 0;
        w.duration = 2.0f;
    }
    const LanguageTexts& t = s.config.texts;
    switch (code) {
        case 11:
            write_field(w.file_name, t.text(115));
            w.sub_type = event_code::hour_announcement;
            w.item_flags |= item_flag::hour_announcement;
            break;
        case 12:
            write_field(w.file_name, t.text(58));
            w.sub_type = event_code::date_announcement;
            w.item_flags |= item_flag::date_announcement;
            break;
        default:
            write_field(w.file_name, t.text(412));
            w.sub_type = event_code::song_announcement;
            // Set outside the insert-only block above, so a song announcement gets this play mode,
            // volume and flag even when it replaces an element; on an insert these override the
            // zeros written there.
            p.play_mode = 5;
            p.volume = 1.0f;
            p.flags = 1;
            break;
    }
    // A copy is passed on, so a change to the working element during the placing cannot alter the
    // element being placed.
    const playout_element element = w;
    put(code, element, replace_mode);
}

// Fills the clipboard from the selected rows and, for code 17, removes them from the list. Rows
// are taken last first and each goes to the front of the clipboard, so places 3, 5 and 8 end up
// there as 3, 5, 8. The former clipboard content is dropped first, even when nothing is selected.
void PlaylistMenu::cut_or_copy(int code) {
    PlaylistTables& s = pl_.tables();
    auto& clipboard = s.lists.object_clipboard;
    clear_object_clipboard(clipboard.all(), s.lists.element_template[0]);
    const int list = s.lists.current_list;
    Playlists::ElementList* l = pl_.list(list);
    if (!l) return;
    PlaylistRows* rows = pl_.view(list);
    for (const SelectedRow& r : selected_rows_last_first(pl_, list)) {
        if (r.number > kLastPlace) continue;
        const playout_element& e = (*l)[static_cast<std::size_t>(r.number)];
        // After a copy the insert position ends at the lowest selected place, since that one is
        // handled last; a following paste goes in there.
        if (code == 22) s.lists.insert_position = r.number;
        // The clipboard takes elements of lists 1 and 2. A copy passes over empty places, a cut
        // does not. Shifting from the top down keeps each slot from being overwritten before it
        // has moved.
        if ((list == 1 || list == 2) && (code == 17 || e.kind > element_kind::empty)) {
            for (int i = kLastPlace; i > 0; --i)
                clipboard[static_cast<std::size_t>(i)] = clipboard[static_cast<std::size_t>(i - 1)];
            clipboard[0] = e;
        }
        // The clipboard copy must not hold on to the handles of the element in the list, or two
        // elements would refer to the same open objects.
        reset_object_handles(clipboard[0]);
        if (rows) rows->set_selected(r.row, false);
        // Deleted after the copy, because e refers to the place in the list and would show another
        // element once the places move.
        if (code == 17) pl_.oggetto_cancella(list, r.number, 0);
    }
}

// Inserts the clipboard into list 1 or 2 and leaves the clipboard filled, so the same elements can
// be pasted again. Other lists are left alone.
bool PlaylistMenu::paste() {
    PlaylistTables& s = pl_.tables();
    const int list = s.lists.current_list;
    if (list != 1 && list != 2) return true;
    Playlists::ElementList& l = *pl_.list(list);
    // At the insert position, but never past the end of the list: a list keeps no gaps.
    int p = std::clamp(s.lists.insert_position, 1, kLastPlace);
    while (p > 1 && l[static_cast<std::size_t>(p - 1)].kind == element_kind::empty) --p;
    // Going from the last slot to the first, with every element inserted at the same p, keeps the
    // order: for A, B at place 5, B goes in first, then A pushes it to 6.
    for (int slot = kLastPlace; slot >= 0; --slot) {
        const playout_element& e = s.lists.object_clipboard[static_cast<std::size_t>(slot)];
        if (e.kind == element_kind::empty) continue;
        if (pl_.list_is_full()) return false;
        // Moves the places from p on up by one, from the top down, with the spare place taking
        // what was in the one below it.
        for (int i = kSparePlace; i > p; --i)
            l[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(i - 1)];
        l[static_cast<std::size_t>(p)] = e;
        if (list == 1) {
            s.lists.edit_list_changed = -1;
        } else {
            s.lists.live_list_changed = -1;
        }
    }
    return true;
}

// Moves the element at the insert position to place 1 of list 1 or 2. Place 1 itself, being first
// already, and positions outside the list are ignored.
void PlaylistMenu::move_to_first() {
    PlaylistTables& s = pl_.tables();
    const int list = s.lists.current_list, n = s.lists.insert_position;
    if (n <= 1 || n > kLastPlace || (list != 1 && list != 2)) return;
    Playlists::ElementList& l = *pl_.list(list);
    if (l[static_cast<std::size_t>(n)].kind > element_kind::empty) {
        // Clipboard slot 0 serves as the holding place, so it keeps a copy of the moved element in
        // place of what it held before.
        playout_element& first = s.lists.object_clipboard[0];
        first = l[static_cast<std::size_t>(n)];
        // The first shift closes the gap, the second opens place 1: with n = 4, A B C D E becomes
        // A B C E and then D A B C E. The spare place is filled with the blank template between
        // them, so no duplicate of the last element remains.
        for (int i = n; i < kSparePlace; ++i)
            l[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(i + 1)];
        l[kSparePlace] = s.lists.element_template[0];
        for (int i = kSparePlace; i > 1; --i)
            l[static_cast<std::size_t>(i)] = l[static_cast<std::size_t>(i - 1)];
        l[1] = first;
        if (list == 1) {
            s.lists.edit_list_changed = -1;
        } else {
            s.lists.live_list_changed = -1;
        }
    }
    // Done after the element is back in the list, so the moved element keeps its handles and just
    // the clipboard copy loses them.
    reset_object_handles(s.lists.object_clipboard[0]);
}

// Opens the properties window for the working element if its kind lies between genre_request and
// speech. The window title is built from columns 1 and 5 of the first selected row, and stays
// empty when no row is selected.
void PlaylistMenu::properties() {
    PlaylistTables& s = pl_.tables();
    if (s.lists.current_list != 1 && s.lists.current_list != 2) return;
    std::string title;
    if (PlaylistRows* rows = pl_.view(s.lists.current_list)) {
        const std::vector<int> selected = rows->selected_rows();
        if (!selected.empty()) {
            const std::string& joined = rows->row_text(selected.front());
            title = column_text(joined, 1) + " - " + column_text(joined, 5);
        }
    }
    const playout_element& w = s.lists.element_template[3];
    if (w.kind >= element_kind::genre_request && w.kind <= element_kind::speech)
        ports_.windows.open_properties_window(title, w);
}

// Opens the prelisten window for songs, media files, streams, video-site elements, random files of
// a studio category and picture events; other elements do nothing.
void PlaylistMenu::prelisten() {
    PlaylistTables& s = pl_.tables();
    playout_element& w = s.lists.element_template[3];
    const bool media = w.kind == element_kind::song || w.kind == element_kind::media_file ||
                       w.kind == element_kind::stream || w.kind == element_kind::video_site;
    const bool random_folder =
        w.kind == element_kind::random_file && w.sub_type == random_sub_type::studio_category;
    const bool picture_event = w.kind == element_kind::event && w.sub_type == event_code::picture;
    if (!media && !random_folder && !picture_event) return;
    // The list and place are written into the working element before the window opens, so the
    // element it receives carries its origin.
    w.origin_list = static_cast<std::uint8_t>(s.lists.current_list);
    w.origin_place = static_cast<std::int16_t>(s.lists.insert_position);
    if (media) w.mixer_channel = 0;
    ports_.prelisten.apri_preascolto(w, s.config.settings->prelisten_autoplay);
}

}  // namespace vorna

// The URL list's rows and commands.
#include "remote/media/url_list.h"

#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"

namespace vorna {

namespace {

// Turns the stream URL table into list rows and playlist elements, and runs the commands of the
// URL list window. A command number enters url_window_buttons, which reads the selection through
// the list port and hands the work to the dialog, the studio link or the element lists. Deleting
// is spread over several calls: start_deletion stores the selected indexes, next_deletion asks
// about one entry and returns, and the answer calls it again. The table is shared with the studio
// side and can change between those calls.
constexpr int kMessageError = 0;

// Index 7 becomes "007" before nascondizeri blanks the zeros; the fixed width keeps text order
// equal to number order.
std::string three_digits(std::int32_t i) {
    std::string s = std::to_string(i);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return nascondizeri(s, false);
}

// A zeroed entry has an empty address, so a deleted one drops out of the list here.
bool listed(const url_entry& e) { return e.temporary_mark != -1 && !read_field(e.address).empty(); }

}  // namespace

colorref url_row_back(int r) {
    colorref c = kUrlRowBack;
    // Positions 0, 2, 4 are darkened in place; 1, 3, 5 keep kUrlRowBack.
    if (r % 2 == 0) darken_colour(c);
    return c;
}

std::vector<UrlListRow> url_list_rows(std::span<const url_entry> table, std::string_view search) {
    // A search of blanks trims to empty, which switches the filter off below.
    const std::string wanted = ansi_lower_case(trim_blanks(search));
    std::vector<UrlListRow> rows;
    // Entry 0 is never listed, and a table shorter than 256 entries ends the loop early.
    for (std::size_t i = 1; i <= 255 && i < table.size(); ++i) {
        const url_entry& e = table[i];
        if (!listed(e)) continue;
        UrlListRow row;
        row.index = static_cast<std::int32_t>(i);
        row.texts[0] = three_digits(row.index);
        row.texts[1] = read_field(e.name);
        row.texts[2] = read_field(e.address);
        // Because the columns are joined, a search can match the number or run across a border:
        // "jazz;http" finds a name ending in "jazz" whose address starts with "http".
        if (!wanted.empty() &&
            ansi_lower_case(row.texts[0] + ";" + row.texts[1] + ";" + row.texts[2]).find(wanted) ==
                std::string::npos)
            continue;
        row.icon = e.kind == 2 ? kUrlIconPodcast : e.kind == 1 ? kUrlIconVideo : kUrlIconAudio;
        rows.push_back(std::move(row));
    }
    // The first column is the index with its leading zeros blank: index order is its ascending order.
    if (rows.size() >= 2)
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r].back = url_row_back(static_cast<int>(r));
    return rows;
}

std::string url_list_caption(int rows, const LanguageTexts& texts) {
    // Text 588 is used untrimmed and nothing is put before the count, so any gap there has to come
    // from the text itself.
    return texts.text(588) + std::to_string(rows) + " " + texts.text(363);
}

playout_element url_element(const url_entry& entry, std::int32_t index, const playout_element& templ,
                            bool replacing) {
    playout_element e = templ;
    e.item_flags |= item_flag::drawn;
    e.kind = element_kind::stream;
    e.table_index = index;
    std::memset(e.file_name, 0, sizeof e.file_name);
    // The copy length is that of file_name, so entry.address must be at least as large. The zero
    // written next ends the text even when the address fills the field.
    std::memcpy(e.file_name, entry.address, sizeof e.file_name);
    e.file_name[sizeof e.file_name - 1] = 0;
    e.channel_type = entry.channel_type;
    e.bitrate = entry.bitrate;
    // When replacing, these four properties keep the values of the replace template.
    if (!replacing) {
        e.element_properties.repeat = 0;
        e.element_properties.volume = 1.0f;
        e.element_properties.timer_mode = 0;  // the status byte: the title comes from the entry
        e.element_properties.metadata_display = 1;
    }
    return e;
}

// The indexes are copied when the delete starts, so later changes of the selection do not alter
// which entries are asked about.
struct UrlListCommands::Deletion {
    std::vector<std::int32_t> entries;
    std::size_t next = 0;
};

UrlListCommands::UrlListCommands(std::span<url_entry> table, ElementListTables& lists,
                                 const LanguageTexts& texts, UrlListPorts ports)
    : table_(table), lists_(lists), texts_(texts), ports_(ports) {}

// Defined here because unique_ptr needs the complete Deletion type to destroy it.
UrlListCommands::~UrlListCommands() = default;

void UrlListCommands::message(int title, const std::string& text, int kind) {
    ports_.messages.show_message(cut_and_trim(texts_.text(title)), text, kind);
}

void UrlListCommands::url_window_buttons(int command) {
    guarded("url_window_buttons " + std::to_string(command), [&] {
        switch (command) {
            case 0:
            case 72: {
                const std::vector<std::int32_t> selected = ports_.list.selected_entries();
                // With several rows selected, the first in list order is edited.
                if (!selected.empty()) ports_.dialog.singleurl_dialog(selected.front());
                break;
            }
            case 1:
            case 73:
                start_deletion();
                break;
            case 71: {
                const std::int32_t slot = ports_.free_entries.find_url_slot();
                // A full table gives slot 0, and the command then does nothing.
                if (slot > 0) ports_.dialog.singleurl_dialog(slot);
                break;
            }
            case 74:
                if (ports_.dialog.visible()) ports_.dialog.oksingleurl_Click();
                break;
            case 75: {
                // The mark shows that a filter is active; display_url reads the search text again
                // by itself.
                ports_.list.mark_search(!trim_blanks(ports_.list.search_text()).empty());
                ports_.list.display_url();
                break;
            }
            case 76:
                ports_.list.clear_search_text();
                // The box is cleared first, so the posted click on button 75 finds an empty
                // search, takes the mark away and shows the full list.
                ports_.list.click_search();
                break;
            case 77:
                insert(false);
                break;
            case 78:
                insert(true);
                break;
            default:
                break;
        }
    });
}

void UrlListCommands::start_deletion() {
    if (deletion_) return;  // the questions of a delete are still open
    if (ports_.link.login_level() < 2) {
        message(285, cut_and_trim(texts_.text(1176)), kMessageError);
        return;
    }
    auto d = std::make_unique<Deletion>();
    // The list is filled before it is stored in deletion_, so an empty selection never makes
    // deleting() true.
    d->entries = ports_.list.selected_entries();
    if (d->entries.empty()) return;
    deletion_ = std::move(d);
    next_deletion();
}

// For entries 4 and 9 this asks about 4 and returns; the answer calls it again to ask about 9, and
// the call after that finds nothing left and resets deletion_.
void UrlListCommands::next_deletion() {
    while (deletion_ && deletion_->next < deletion_->entries.size()) {
        // The position moves on before the question, so the answer continues with the following
        // entry.
        const std::int32_t index = deletion_->entries[deletion_->next++];
        if (index < 1 || index > 255 || static_cast<std::size_t>(index) >= table_.size()) continue;
        const url_entry& e = table_[static_cast<std::size_t>(index)];
        const std::string address = read_field(e.address);
        if (address.empty()) continue;
        const std::string name = read_field(e.name);
        const std::string text = cut_and_trim(texts_.text(103)) + " " + name + " ?";
        ports_.questions.ask_yes_no(
            text, cut_and_trim(texts_.text(44)),
            [this, alive = std::weak_ptr<char>(alive_), index, address, name](bool yes) {
                // Destroying the commands object expires alive_, so a late answer stops here
                // before it touches any member.
                if (alive.expired()) return;
                guarded("url_window_buttons delete", [&] {
                    url_entry& entry = table_[static_cast<std::size_t>(index)];
                    // The studio may have replaced or deleted the entry while the question was open.
                    if (yes && read_field(entry.address) == address && read_field(entry.name) == name) {
                        // The order uses the captured address, and the entry is zeroed after it.
                        ports_.offers.request_media_delete(address, 9, 0);
                        std::memset(&entry, 0, sizeof entry);
                        ports_.list.remove_row(index);
                    } else if (yes) {
                        write_debug_log("URL entry " + std::to_string(index) +
                                        " changed while its delete was asked: kept");
                    }
                });
                // Runs for yes and no alike: refusing one entry does not cancel the rest.
                next_deletion();
            });
        return;  // the answer goes on with the next entry
    }
    deletion_.reset();
}

void UrlListCommands::insert(bool append) {
    ElementListTables& l = lists_;
    // Append differs from insert just in this step, which moves the insert position to the first
    // empty place of the current list.
    if (append) l.insert_position = l.first_empty_place(l.current_list);
    const std::vector<std::int32_t> selected = ports_.list.selected_entries();
    if (selected.empty()) return;
    const std::int32_t index = selected.front();
    if (index < 1 || index > 255 || static_cast<std::size_t>(index) >= table_.size()) return;
    const bool replacing = l.replace_mode != 0;
    const playout_element& templ = replacing ? l.element_template[3] : l.element_template[0];
    const playout_element e = url_element(table_[static_cast<std::size_t>(index)], index, templ, replacing);
    // Without a position above 0 no element is written.
    if (l.insert_position > 0) {
        if (replacing) {
            ports_.edits.oggetto_sostituisci(l.current_list, l.insert_position, e);
        } else {
            ports_.edits.oggetto_inserisci(l.current_list, l.insert_position, e);
        }
    }
    if (l.current_list == 1 || l.current_list == 2) ports_.display.display_playlist(l.current_list);
}

}  // namespace vorna

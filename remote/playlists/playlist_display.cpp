// display_playlist: the rows of element list 0, 1 or 2 from its elements, with their per-cell colours.
#include <array>
#include <exception>
#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/edit_list_filter.h"
#include "remote/playlists/element_lists.h"

namespace vorna {

namespace {

// Draws an element list into its view row by row, touching only what has changed. A list is first
// given its expected times, then each place is copied, described, turned into one ";"-separated
// text and compared with what the row and the stored cell colours already hold. The stored colours
// and the row tags carry over to the next pass: the former decide whether a row is redrawn, the
// latter tell a sorted view which place a row shows. Two counters passed by reference record the
// progress for the error log.
constexpr std::uint32_t kLinkedBack = element_rgb(201, 4, 27);
constexpr std::uint32_t kOutroBack = element_rgb(96, 136, 1);
constexpr std::uint32_t kNumberText = element_rgb(255, 200, 0);

std::string clock_text(float seconds) { return nascondizeri(sectotime(seconds), true); }

}  // namespace

void Playlists::display_playlist(int list_number) {
    // Lists 1 and 2 may have no view yet; it is requested before drawing, since display returns
    // early without one.
    if ((list_number == 1 || list_number == 2) && !view(list_number) && view_needed_) view_needed_(list_number);
    // Declared outside the try block so that the handler can still report the stage and place
    // reached.
    int mark = 0, position = 0;
    try {
        display(list_number, mark, position);
    } catch (...) {
        const ErrorInfo info = error_info_of(std::current_exception());
        write_debug_log("Error on display playlist " + std::to_string(list_number) + " - " +
                        error_report_text(info) + " Lastsub:" + std::to_string(mark) +
                        " - Posizione:" + std::to_string(position) + " - " + element_description.line_text);
    }
}

void Playlists::display(int list_number, int& mark, int& position) {
    ElementList* found = list(list_number);
    if (!found) return;
    ElementList& l = *found;
    mark = 1;
    // Comes before the view test, so the expected times are brought up to date even when nothing
    // is drawn.
    if (list_number == 0 || list_number == 1) calcola_oraprevista(list_number);
    PlaylistRows* v = view(list_number);
    if (!v) return;

    mark = 2;
    std::optional<std::string> filter;
    if (list_number == 1) {
        if (auto f = filter_ ? filter_->playlist_filter() : std::nullopt) {
            filter = ansi_lower_case(cut_and_trim(*f));
            // A filter that is blank after trimming means no filter, not one that matches nothing.
            if (filter->empty()) filter.reset();
        }
    }
    const int sort_column = state_.lists.list_sort_column[static_cast<std::size_t>(list_number)];
    // Limits the cells to the smaller of both counts, so the fixed cell array is not overrun.
    const int columns = std::min(v->column_count(), kElementListColumns);
    const LanguageTexts& T = state_.config.texts;

    v->begin_update();
    // The destructor pairs begin_update with end_update on every way out, including an exception.
    struct EndUpdate {
        PlaylistRows* v;
        ~EndUpdate() { v->end_update(); }
    } end_update{v};

    bool previous_shown_filled = false;
    int r = 1;
    while (r <= kLastPlace) {
        mark = 3;
        int p = r;
        if (sort_column > 1) {
            // In a sorted view row r can show any place, so the place comes from the row's tag and
            // the pass ends with the existing rows.
            if (r - 1 >= v->row_count()) break;
            p = row_number_of(v->tag(r - 1));
            if (p < 1 || p > kLastPlace) {  // a row that names no place: left as it is
                ++r;
                continue;
            }
        }
        position = p;

        playout_element& current = l[static_cast<std::size_t>(p)];
        bool linked = false;
        if (list_number == 0 || list_number == 1) {
            // Reads the neighbours at p - 1 and p + 1, so the list needs an entry before place 1
            // and one after the last place.
            dammiduratareale(current, l[static_cast<std::size_t>(p - 1)], l[static_cast<std::size_t>(p + 1)],
                             list_number == 0, false);
            // Both ends of a link are marked: the element that links onward and the one that
            // follows it.
            linked =
                (current.element_properties.flags & property_flag::linked_to_next) ||
                (l[static_cast<std::size_t>(p - 1)].element_properties.flags & property_flag::linked_to_next);
        } else {
            // Elements of list 2 are measured alone, with blank templates standing in for their
            // neighbours.
            playout_element previous = state_.lists.element_template[0],
                            next = state_.lists.element_template[0];
            dammiduratareale(current, previous, next, false, false);
        }

        mark = 4;
        // Kinds beyond speech are shown as empty by changing this copy; the list element keeps its
        // kind.
        playout_element copy = current;
        if (copy.kind > element_kind::speech) copy.kind = element_kind::empty;
        const bool empty = copy.kind == element_kind::empty;
        descrivioggetto(copy);
        // A reference to the shared description that descrivioggetto fills, so it must be used
        // before another element is described.
        const ElementDescription& d = element_description;
        std::uint32_t white = kDescriptionText, blue_grey = kTextBlueGrey;
        contrast_text(d.back_colour, white);
        contrast_text(d.back_colour, blue_grey);

        mark = 5;
        std::string description = d.line_text, intro, outro, duration;
        const cue_points& cp = copy.cue_points;
        const element_properties& pr = copy.element_properties;
        if ((copy.kind == element_kind::song || copy.kind == element_kind::media_file) &&
            pr.start_mode == 0) {
            // Measured from the start cue: start 2 and intro 14.5 give 12.5 seconds. Under one
            // second the cell stays blank.
            const float in = cp.intro - cp.start;
            if (in >= 1) {
                const std::string t = clock_text(in);
                intro = t.size() > 5 ? t.substr(t.size() - 5) : t;
            }
            const float out = cp.end - cp.outro;
            if (cp.outro >= 1 && out > 0) outro = clock_text(out);
        }
        // A media file in play mode 2, 3, 4 or above 6 shows its cue length in brackets instead of
        // its duration: start 10 and end 70 give 60 seconds.
        if (copy.kind != element_kind::media_file || pr.play_mode < 2 || pr.play_mode == 5 ||
            pr.play_mode == 6) {
            if (copy.duration >= 1) duration = clock_text(copy.duration);
        } else {
            const float length = cp.end - cp.start;
            if (length >= 1) duration = "(" + clock_text(length) + ")";
        }
        if (empty && p > 0) description = T(184);

        // One empty row is shown after a filled one, as the end of the list, and place 1 is shown
        // even when empty.
        const bool shown = !empty || previous_shown_filled || p < 2;
        const int row = r - 1;
        if (!shown) {
            if (row < v->row_count()) {
                v->remove_row(row);  // a stale row past the end-of-list row; look at r again
                continue;
            }
        } else {
            mark = 6;
            if (row >= v->row_count()) {
                v->add_row(d.icon);
            } else if (v->icon(row) != d.icon) {
                v->set_icon(row, d.icon);
            }
            v->set_tag(row, std::to_string(p));

            const std::string start = vb_format_date(copy.item_date, "ttttt");
            const std::string pos = std::to_string(p), index = std::to_string(r);
            std::string text = start + ((copy.item_flags & item_flag::start_time_mark) ? "*" : "") + ";" +
                               pos + ";" + description + ";" + intro + ";" + outro + ";" + duration + ";X;" +
                               d.info_text + ";" + index;
            // A row that fails the filter is blanked, not removed: time, place and index stay, so
            // rows and places keep matching.
            if (filter && ansi_find(text, *filter, 0, true) == std::string::npos)
                text = start + ";" + pos + ";;;;;;;" + index;

            mark = 7;
            // The third column serves as the sample because it takes the description's colours
            // unaltered; were it given its own, each pass would redraw the row.
            const std::size_t third = ElementListTables::cell_index(static_cast<std::size_t>(list_number),
                                                                    static_cast<std::size_t>(r), 2);
            const bool colours_differ = state_.lists.cell_back_colour[third] != d.back_colour ||
                                        state_.lists.cell_text_colour[third] != d.text_colour;
            if (colours_differ || text != v->row_text(row)) {
                std::array<CellColour, kElementListColumns> cells{};
                const CellColour number_cell{(r % 2 == 1) ? element_rgb(37, 37, 37) : 0u, kNumberText};
                for (int c = 1; c <= columns; ++c) {
                    CellColour cell{d.back_colour, d.text_colour};
                    switch (c) {
                        case 1:
                        case 6:
                            cell = {d.back_colour, white};
                            break;
                        case 2:
                            cell = linked || (list_number == 0 && (copy.item_flags & item_flag::plus_mark))
                                       ? CellColour{kLinkedBack, kDescriptionText}
                                       : number_cell;
                            break;
                        case 7:
                            cell = number_cell;
                            break;
                        case 4:
                            cell = {intro.empty() ? d.back_colour : kLinkedBack, kDescriptionText};
                            break;
                        case 5:
                            cell = {outro.empty() ? d.back_colour : kOutroBack, kDescriptionText};
                            break;
                        case 8:
                            cell = {d.back_colour, blue_grey};
                            break;
                        default:
                            break;
                    }
                    const std::size_t at = ElementListTables::cell_index(
                        static_cast<std::size_t>(list_number), static_cast<std::size_t>(r),
                        static_cast<std::size_t>(c - 1));
                    // Remembered for the comparison on the next pass.
                    state_.lists.cell_back_colour[at] = cell.back;
                    state_.lists.cell_text_colour[at] = cell.text;
                    cells[static_cast<std::size_t>(c - 1)] = cell;
                }
                v->set_row(row, text,
                           std::span<const CellColour>(cells.data(), static_cast<std::size_t>(columns)));
            }
            previous_shown_filled = !empty;
        }
        // With three elements in a view of six rows, row 4 becomes the empty end row, rows 5 and 6
        // are removed at r = 5, and the loop ends since 4 < 5.
        if (empty && v->row_count() < p) break;
        ++r;
    }
}

}  // namespace vorna

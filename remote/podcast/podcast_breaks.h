// Commercial breaks in the podcast render list: a break event (kind 5, event code 9, its break's time
// of day in break_time) becomes the break's items valid today, framed by the liners of the break's
// liner set: liner 1, item, liner 2, item, ..., liner 3; a media file marked as having tail files
// takes its "++" tail valid now, or is followed by its "__" tail.
//
// The break's items are checked and measured on a copy of the break (the analysed break): tails
// chosen, random files drawn and minilists measured there, never in the break table, so the next
// render of the day starts again from the schedule the studio sent. Only the break's expected
// duration (+16) and its sequence-used entry are written to the tables.
//
// Threading contract: user-interface thread only (see PodcastContext).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "remote/podcast/podcast_context.h"
#include "remote/records/element_record.h"
#include "remote/records/spot_records.h"

namespace vorna {

// Whether a media file of a break has tail files (property byte +362 = 1).
inline bool has_tail_files(const playout_element& e) { return e.element_properties.timer_mode == 1; }

class PodcastBreaks {
public:
    // preparaoggetto is the render list's preparation, run after a break was inserted.
    PodcastBreaks(PodcastContext& context, std::function<void()> preparaoggetto);
    PodcastBreaks(const PodcastBreaks&) = delete;
    PodcastBreaks& operator=(const PodcastBreaks&) = delete;
    ~PodcastBreaks();

    // elabora_evento_sequenza: expands the break event (a copy no longer in the list) at the place.
    void elabora_evento_sequenza(const playout_element& event, int place);
    // analisi_sequenza: -1 when the break has an item valid today and nothing failed, 0 otherwise;
    // mode 1 also totals the duration into the break's expected duration.
    std::int32_t analisi_sequenza(std::int32_t index, int mode);
    // insert_sequence_items: inserts the break's items with their liners at place (0: the place is
    // found), or the break's event element when it is not expanded; the place where the break starts,
    // 0 when nothing was inserted.
    int insert_sequence_items(std::int32_t index, int place, bool expand, std::uint32_t item_flags);

    // dammicodino of an element for now, with the renderer's random source.
    std::string tail_file(const playout_element& element, std::string_view marker);

private:
    const sequence_record* break_items(std::int32_t index) const;
    bool liner_exists(int set, int liner) const;
    int find_place(const sequence_record& s);
    void insert_tail_of(int place, const playout_element& element);

    PodcastContext& c_;
    std::function<void()> prepare_;
    std::unique_ptr<sequence_record> analysed_;
    std::int32_t analysed_index_ = -1;
};

}  // namespace vorna

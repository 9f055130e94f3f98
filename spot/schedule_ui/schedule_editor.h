// The edits of the break contents, without widgets: moving dragged items between breaks, removing,
// copying and pasting items through the object clipboard, placing chosen files into a break or a
// customer, and the replacement of an item by a new one of the same kind. Every question is asked
// through the questions port and the edit goes on when it is answered.
//
// What differs from the studio's original program, for safety:
// - A dragged item is first inserted into the target and removed from its source only when that
//   worked: a full target keeps both breaks as they were, and the source stays packed.
// - A file offered to a customer is checked before any slot is opened: a refused kind leaves the
//   customer's slots and flags as they were.
//
// Threading contract: user-interface thread only (the tables belong to the program's state).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "spot/customers/spot_data_tables.h"
#include "spot/schedule/break_schedule.h"

namespace vorna {

class ElementMedia;
class MinilistLengths;
class OperatorMessages;
class OperatorQuestions;
class StudioFileOffers;

// An item place: break index (or -1 for the current customer) and slot 1..39.
struct SlotRef {
    std::int32_t brk = -1;
    int slot = 0;
};

// What the edits work through: the questions (Yes/No; the buttons answer 11, 12, ...) and the
// messages over the main window, the studio's upload list of the placed files, the media of a chosen
// file and the length of a chosen minilist. uploads, media and minilists may be null (a schedule
// without the studio link or the audio engine): nothing is then queued, a media file is not measured,
// a minilist counts 0 seconds.
struct ScheduleEditorParts {
    OperatorQuestions& questions;
    OperatorMessages& messages;
    StudioFileOffers* uploads = nullptr;
    ElementMedia* media = nullptr;
    MinilistLengths* minilists = nullptr;
};

// The insert commands of a file (index of the insert pop-up's buttons).
inline constexpr int kInsertMedia = 0;  // 1..3: the same with play mode 3, 4, 5
inline constexpr int kInsertMinilist = 4;
inline constexpr int kInsertAnyFile = 6;
inline constexpr int kEditReplace = 17;

class ScheduleEditor {
public:
    // app_folder: the program folder with its trailing "/" ("Download/Playlist/" and the customers'
    // "Download/Spot/" lie under it); refresh: maintab_Change after an edit (empty: nothing).
    ScheduleEditor(BreakTables& breaks, SpotDataTables& spot, BreakSchedule& schedule,
                   const LanguageTexts& texts, ScheduleEditorParts parts, std::string app_folder,
                   std::function<void()> refresh = {});

    const ScheduleEditorParts& parts() const { return parts_; }
    const std::string& app_folder() const { return app_folder_; }
    // The studio link's upload list, once the link is there.
    void join_uploads(StudioFileOffers* uploads) { parts_.uploads = uploads; }

    // The object clipboard: storing inserts at slot 0 and pushes the others down.
    void store_in_clipboard(const playout_element& item);
    void clear_object_clipboard();

    // confirm_object_placement with its questions: then(true) to go on.
    void confirm_placement(std::int32_t customer, std::int32_t brk, int slot, const playout_element& element,
                           std::function<void(bool)> then);

    // The drop of dragged items (list order) on a target place: items from another break are checked
    // first (a No passes that item over), then each is inserted in front of the target, in order, and
    // removed from its source. done(number moved).
    void move_items(std::vector<SlotRef> sources, SlotRef target, std::function<void(int)> done = {});

    // Removes the items (list order) from the last to the first, each stored in the clipboard and
    // logged; ask: the question with yes, yes to all, no and stop. done(removed, last removed).
    void remove_items(std::vector<SlotRef> items, bool ask, std::function<void(int, SlotRef)> done = {});
    // Copy: the clipboard holds the items in list order.
    void copy_items(const std::vector<SlotRef>& items);
    // Paste of the clipboard at the place (break, or -1 with current_customer); done(placed).
    void paste(SlotRef at, std::function<void(int)> done = {});

    // The file commands (0..4, 6) at the current place: names in the folder. done(placed).
    void insert_files(int command, const std::string& folder, const std::vector<std::string>& names,
                      std::function<void(int)> done = {}, std::vector<std::int32_t> selected_slots = {});
    // Replace (17): the item at the current place goes to the clipboard and the insert command that
    // makes an item of its kind is returned; -1 when the slot is empty or the kind has no command.
    int start_replace();

private:
    playout_element* slot_at(SlotRef at);
    bool place_valid(SlotRef at) const;
    // The finishing steps for the item at the current place.
    void finish(const std::vector<std::int32_t>& selected_slots);
    std::string describe(const playout_element& item) const;
    void log_at(const sequence_record& s, int slot, std::string_view what, const playout_element& item);
    void upload(const std::string& folder, const std::string& file, int kind);
    // The customer's copy of a chosen file in "Download/Spot/": the folder it went to, empty when the
    // copy failed.
    std::string copy_to_spot_folder(const std::string& folder, const std::string& file) const;
    // 1 above the highest id of the customers' spots.
    std::int32_t new_object_id() const;

    BreakTables& breaks_;
    SpotDataTables& spot_;
    BreakSchedule& schedule_;
    const LanguageTexts& texts_;
    ScheduleEditorParts parts_;
    std::string app_folder_;
    std::function<void()> refresh_;
};

}  // namespace vorna

// Drawing the random file of a request element (genera_casuale): a file the studio picks from one of
// its folders (sub-type 13, CMD_RANDOM_FILE), one of a customer's spots (the file text names the
// customer and equals the title), or an entry of the random-file catalogue that carries the
// requested categories, favouring what has rested longest; and the length question of mode 2.
//
// A draw changes the element in place as soon as something is chosen. The catalogue's last play of
// the drawn entry becomes the element's date-time (the element keeps the old one, so that removing
// it from its list puts it back); a customer draw changes only the spot's last play in the customer
// table, the spot is copied into the element.
//
// Waiting for the studio. A request for one of the studio's folders goes out on a side connection of
// its own, which receives the chosen file (transfer kind 30) into "\Download\Random\"; a drawn media
// file this computer does not have is asked of the studio (kind 6). The draw then waits without
// blocking: each waiting draw has its own connection or file name, so two draws never take each
// other's answer, and the wait ends when the answer is here, when the studio's connection is gone, or
// after 30 s in which no transfer ran.
//
// The clock and the random source come from outside, so that a test replays a draw exactly.
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random_source.h"
#include "platform/hub/delayed_steps.h"
#include "remote/audio/element_media.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/element_describer.h"
#include "remote/playlists/minilist_lengths.h"
#include "remote/rotation/random_draw.h"
#include "remote/rotation/random_tables.h"
#include "remote/rotation/rotation_choice.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_requests.h"
#include "remote/studiolink/studio_side_slots.h"

namespace vorna {

struct RandomDrawTables {
    RandomTables& random;
    BreakTables& breaks;  // the spots' last plays
    const SettingsState& config;
    const SongTables& archive;  // the holidays of the validity rules

    template <class State>
    static RandomDrawTables of(State& state) {
        return {state.random, state.breaks, state.config, state.archive};
    }
};

// The transfer kind and the stored folder of a file the studio picks from one of its folders.
inline constexpr int kStudioPickKind = 30;
inline constexpr const char* kStudioPickFolder = "\\Download\\Random\\";

// What the draw tells and asks of the rest of the program. Each may be null (tests that leave one
// out): then its step is skipped, or done the plain way its comment names.
struct RandomDrawPorts {
    OperatorMessages* messages = nullptr;  // null: logged
    // sound_header1 with open (flag 1); null: the media counts as not opened.
    ElementMedia* media = nullptr;
    // The length of a drawn minilist (check_minilist); null: 0.
    MinilistLengths* minilists = nullptr;
    // descrivioggetto's line of a drawn spot, for the log; null: its file name.
    ElementDescriber* describer = nullptr;
    // The studio: the pick of one of its folders on a side connection, closing that connection, and
    // a drawn file this computer lacks (request_file of kind 6). Null: none is asked.
    StudioSideSlots* side = nullptr;
    StudioConnection* connection = nullptr;
    StudioFileRequests* files = nullptr;
    // The waits' checks; null: a wait ends only by its answer.
    DelayedSteps* later = nullptr;
};

class RandomFileDraw final : public RandomDraw {
public:
    RandomFileDraw(RandomDrawTables tables, const Clock& clock, RandomSource& random,
                   RandomDrawPorts ports = {});
    RandomFileDraw(const RandomFileDraw&) = delete;
    RandomFileDraw& operator=(const RandomFileDraw&) = delete;

    // RandomDraw.
    float genera_casuale(playout_element& element, int mode) override;
    void draw_random_file(const playout_element& element, DrawDone done) override;

    // A file the studio sent: kind 30 on a side connection (slot) for a folder request, kind 6 for a
    // drawn file that was missing. The folder is the stored folder it went to.
    void studio_file_received(int slot, const std::string& folder, const std::string& name);
    void random_file_received(const std::string& folder, const std::string& name);
    // The connections that wait for the studio's pick.
    std::vector<int> waiting_slots() const;
    std::size_t waiting_draws() const { return waits_.size(); }

    // How long a wait lasts while nothing is transferred (milliseconds).
    int wait_ms = 30000;

private:
    // What a draw needs from the studio before it can end.
    struct Need {
        bool studio_pick = false;
        std::string missing_file;
    };
    struct Wait {
        int token = 0;
        int slot = -1;             // the studio's pick
        std::string missing_file;  // a drawn file asked of the studio
        playout_element element{};
        DrawDone done;
    };

    std::int32_t draw(playout_element& e, int mode, Need& need);
    std::int32_t draw_customer(playout_element& e, int mode, const std::string& file_text, int hour);
    std::int32_t draw_category(playout_element& e, int mode, std::string codes[6], const std::string& place,
                               int hour, Need& need);
    std::int32_t studio_answer(playout_element& e, const std::string& folder, const std::string& name);
    void start_studio_pick(playout_element e, DrawDone done);
    void wait(Wait w);
    void check_wait(int token);
    // check_wait once wait_ms have passed.
    void check_later(int token);
    void finish(std::list<Wait>::iterator it, std::int32_t result);
    void message(const std::string& title, const std::string& text);
    // sound_header1 with open: whether the element's media opened.
    bool open_media(playout_element& e);

    RandomDrawTables tables_;
    const Clock& clock_;
    RandomSource& random_;
    RandomDrawPorts ports_;
    std::vector<ScoredCandidate> candidates_;
    std::list<Wait> waits_;
    int next_token_ = 1;
};

}  // namespace vorna

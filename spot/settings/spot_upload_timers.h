// The spot program's three transfer timers: the items of the commercial breaks (break-contents list),
// the elements of the customer card, and the news files. Once a second a running timer hands the
// first qualifying selected row of its list to the studio link while one of the transfer
// connections 1..4 is free: a fetch (tag "25") requests the file, anything else offers it.
//
// A fetch whose file is here already asks first, with the buttons yes (11), yes to all (12), no (13)
// and cancel (14), read as they say: yes fetches this file and asks again for the next one, yes to
// all fetches this and every further file of the run without asking, no leaves out this file only,
// and cancel ends the run (the rows still selected are deselected and the list enabled). The answer
// is forgotten at the start of every run, of all three timers. While the question is open the timer
// is off; the answer carries the tick on from that row.
//
// Threading contract: user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spot/main/spot_state.h"
#include "spot/studiolink/spot_link_listeners.h"

namespace vorna {

enum class SpotTransferTimer { trasferisciplaylist = 0, trasferiscicliente = 1, trasferiscinotizie = 2 };

inline constexpr int kAnswerFetch = 11, kAnswerFetchAll = 12, kAnswerSkip = 13, kAnswerStop = 14;
inline constexpr int kSpotTransferKind = 18, kAudioTransferKind = 4, kNewsTransferKind = 23;

// One selected row of a timer's list, in list order.
struct SpotTransferRow {
    int row = 0;             // the list's own row handle, given back to deselect
    std::int32_t key = 0;    // break index (break contents) or customer index (customer card)
    int slot = 0;            // the item's slot 1..39, from the row's first column
    bool break_row = false;  // a break's own row of the break-contents list
    int icon = 0;            // the row's icon number; 100 and more do not qualify
    std::string news_name;   // news: the file name of the first column
};

struct SpotUploadServices {
    std::function<std::vector<SpotTransferRow>(SpotTransferTimer)> selected_rows;
    std::function<void(SpotTransferTimer, int row)> deselect;
    std::function<void(SpotTransferTimer, bool on)> set_timer;
    std::function<void(SpotTransferTimer, bool enabled)> enable_list;
    // One of the transfer connections 1..4 is free.
    std::function<bool()> transfer_slot_free;
    std::function<void(const std::string& name, int kind)> request_file;
    std::function<void(const std::string& path, int kind)> offer_file;
    // Whether an element's media is here (sound_header1 with flags 12); empty: its folder + name exists.
    std::function<bool(const playout_element& element)> media_present;
    // Whether the timer runs (for transfer_running; empty: never).
    std::function<bool(SpotTransferTimer)> timer_running;
    // The four-button question, non-blocking; answer gets 11..14.
    std::function<void(const std::string& text, std::function<void(int answer)> answer)> ask_with_buttons;
};

// Port: the commands that start a transfer run (the insertion command bar's 25 and 26 for the break
// contents and the customer card, the hub's news command). Provided by SpotUploadTimers.
class SpotTransferStart {
public:
    virtual ~SpotTransferStart() = default;
    virtual void start_transfer(SpotTransferTimer timer, const std::string& tag) = 0;
    virtual bool transfer_running(SpotTransferTimer timer) const = 0;
};

class SpotUploadTimers final : public SpotTransferStart, public NewsTransfers {
public:
    SpotUploadTimers(SpotState& state, SpotUploadServices services);

    // A transfer command: the direction ("25" fetches), the list disabled, the answer forgotten, and
    // a first tick at once.
    void start(SpotTransferTimer timer, const std::string& tag);
    // SpotTransferStart.
    void start_transfer(SpotTransferTimer timer, const std::string& tag) override { start(timer, tag); }
    bool transfer_running(SpotTransferTimer timer) const override;
    // NewsTransfers: the news timer trasferiscinotizie.
    bool news_transfer_running() const override {
        return transfer_running(SpotTransferTimer::trasferiscinotizie);
    }
    void start_news_transfer(int tag) override {
        start(SpotTransferTimer::trasferiscinotizie, std::to_string(tag));
    }
    void tick(SpotTransferTimer timer);
    void trasferisciplaylist_Timer() { tick(SpotTransferTimer::trasferisciplaylist); }
    void trasferiscicliente_Timer() { tick(SpotTransferTimer::trasferiscicliente); }
    void trasferiscinotizie_Timer() { tick(SpotTransferTimer::trasferiscinotizie); }

    int answer() const { return answer_; }
    bool asking() const { return asking_; }

private:
    const playout_element* element_of(SpotTransferTimer timer, const SpotTransferRow& row) const;
    // Walks the selected rows; true when the walk waits for a question's answer.
    bool walk(SpotTransferTimer timer);
    void transfer(SpotTransferTimer timer, const SpotTransferRow& row, bool fetch);
    void rearm(SpotTransferTimer timer);
    void stop_run(SpotTransferTimer timer);
    bool fetching(SpotTransferTimer timer) const { return tags_[static_cast<std::size_t>(timer)] == "25"; }

    SpotState& s_;
    SpotUploadServices services_;
    std::array<std::string, 3> tags_;
    int answer_ = 0;
    bool asking_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna

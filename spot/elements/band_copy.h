// Band copy: a whole break (band, settings and items) copied to other times of the day, once to a
// chosen time or every interval until an end time, going past midnight when needed.
//
// The copy is a small state machine on the event loop: it works target by target, stops at a clash to
// ask the operator (overwrite, next free second, skip, stop) and goes on from the answer; between
// targets it lets the window events through (a delayed step) so that closing the progress window ends
// it. Each copied break is written through the schedule's BreakWrites, so its stored duration and the
// schedule tab's rows follow at once.
//
// What differs from the studio's original program, for safety:
// - A time wraps at 86,400 (the original let a first target of exactly 24:00:00 through as 86400).
// - 00:00:00 marks a free break record, so a copy that falls on midnight goes to 00:00:01 (as the
//   break properties window keeps times unique), instead of becoming a free record.
// - A copy that would make more than kBandCopyAskAbove breaks asks first (an interval of one second
//   would otherwise make 86,399 breaks of 39,880 bytes each).
// - The progress window is shown once for the whole copy and its label follows the targets: showing
//   it again for each target cleared the operator's close, so closing it never ended the copy.
//
// Threading contract: user-interface thread; the break table belongs to the program's state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/playlists/break_tables.h"
#include "remote/playlists/breaks_import.h"

namespace vorna {

class BreakWrites;
class DelayedSteps;
class OperatorMessages;
class OperatorProgress;
class OperatorQuestions;

// kSecondsPerDay (86,400) is the breaks import's.
inline constexpr int kBandCopyAskAbove = 96;  // one copy every quarter of an hour for a day

// The answers of the clash question.
namespace band_copy_answer {
inline constexpr int overwrite = 11, next_second = 12, skip = 13, stop = 14;
}

struct BandCopyRequest {
    std::int32_t source = 0;  // the break copied
    bool use_first = false;   // box 0: a first time
    std::int32_t first = 0;   // seconds of the day
    bool repeat = false;      // box 1: every interval until the end
    std::int32_t interval = 0;
    std::int32_t end = 0;  // 0: the day's last second
};

// What the band copy works with.
struct BandCopyPorts {
    // Each copied break (marked, its stored duration worked out again, the schedule tab told).
    BreakWrites& writes;
    // The refused requests (error icon).
    OperatorMessages& messages;
    // The clash question with its four buttons (answers 11..14; any other stops the copy) and the
    // yes/no question before a large copy (title language text 44).
    OperatorQuestions& questions;
    // The next target, after the window events waiting.
    DelayedSteps& steps;
    // mostra_progresso and the operator's close of it. May be null: nothing shown, never stopped.
    OperatorProgress* progress = nullptr;
};

class BandCopy {
public:
    // finished: the owner's call-back once the copy has ended (the break list and its time filter are
    // refreshed then); empty: nothing.
    BandCopy(BreakTables& breaks, const LanguageTexts& texts, BandCopyPorts ports,
             std::function<void()> finished = {});

    // okincolla_Click: checks the request and starts the copy. false when it was refused (a warning
    // was shown) or a copy is still running.
    bool start(const BandCopyRequest& request);
    bool running() const { return running_; }

    // The target times the request makes, in order (without clashes), at most limit + 1 of them.
    static std::vector<std::int32_t> targets(const BandCopyRequest& request, std::int32_t source_time,
                                             std::size_t limit);

private:
    struct Run {
        std::int32_t src = 0, start = 0, end = 0, interval = 0;
        bool repeat = false, wrapped = false;
        std::int32_t offset = 0;
        sequence_record source{};
    };
    void begin(std::shared_ptr<Run> run);
    void step(std::shared_ptr<Run> run);
    // One scan for the target; false when it must wait for the operator's answer.
    bool place(const std::shared_ptr<Run>& run, bool& stop);
    void advance(const std::shared_ptr<Run>& run);
    void copy_to(std::size_t index, const Run& run, std::int32_t time);
    void finish();
    std::string L(int n) const;

    void warn(const std::string& text);

    BreakTables& breaks_;
    const LanguageTexts& texts_;
    BandCopyPorts ports_;
    std::function<void()> finished_;
    bool running_ = false;
    bool progress_shown_ = false;  // by this run: hidden again at its end
};

}  // namespace vorna

// Band copy: a whole break (band, settings and items) copied to other times of the day, once to a
// chosen time or every interval until an end time, going past midnight when needed.
//
// The copy is a small state machine on the event loop: it works target by target, stops at a clash to
// ask the operator (overwrite, next free second, skip, stop) and goes on from the answer; between
// targets it lets the window events through (services.next) so that closing the progress window ends
// it.
//
// What differs from the studio's original program, for safety:
// - A time wraps at 86,400 (the original let a first target of exactly 24:00:00 through as 86400).
// - 00:00:00 marks a free break record, so a copy that falls on midnight goes to 00:00:01 (as the
//   break properties window keeps times unique), instead of becoming a free record.
// - A copy that would make more than kBandCopyAskAbove breaks asks first (an interval of one second
//   would otherwise make 86,399 breaks of 39,880 bytes each).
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

// What the band copy asks of the element windows that own it: its questions, warnings and progress.
struct BandCopyHooks {
    // A warning (exclamation icon). Default: a log line.
    std::function<void(const std::string& text)> warn;
    // The clash question with its four buttons; then gets 11..14 (any other answer stops the copy).
    std::function<void(const std::string& text, const std::vector<std::string>& buttons,
                       std::function<void(int answer)> then)>
        ask_clash;
    // A yes/no question (title language text 44); then gets true for yes. Default: no.
    std::function<void(const std::string& text, std::function<void(bool yes)> then)> ask_yes_no;
    // mostra_progresso with a title and a text; and whether the operator has closed it since.
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<bool()> progress_closed;
    // Runs the next step after the window events waiting (QTimer::singleShot 0). Default: at once.
    std::function<void(std::function<void()> step)> next;
    // The copy has ended (the break list and its time filter are refreshed then).
    std::function<void()> finished;
};

class BandCopy {
public:
    BandCopy(BreakTables& breaks, std::int32_t& sequences_modified, const LanguageTexts& texts,
             BandCopyHooks services = {});

    BandCopyHooks& services() { return services_; }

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

    BreakTables& breaks_;
    std::int32_t& modified_;
    const LanguageTexts& texts_;
    BandCopyHooks services_;
    bool running_ = false;
};

}  // namespace vorna

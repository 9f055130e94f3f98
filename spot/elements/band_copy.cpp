// The band copy's state machine.
#include "spot/elements/band_copy.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/hub/delayed_steps.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "spot/schedule/break_writes.h"

namespace vorna {

namespace {

// Copies one break to other times, one target at a time, on the event loop. start checks the
// request, takes a snapshot of the source into a shared Run and asks first when the count is
// large; begin then enters step. Each step calls place, which either writes a record through
// copy_to or asks about a clash and leaves the answer to go on, and advance moves to the next
// time. A started run ends through finish, which calls the owner back.
constexpr const char* kCrLf = "\r\n";
constexpr int kReadingText = 83, kBreakText = 155, kClashText = 507, kOverwriteText = 461, kNextText = 3;
constexpr int kSkipText = 510, kStopText = 64, kFirstTimeText = 671, kRepeatText = 672;
constexpr int kChooseTimeText = 681, kChooseFirstText = 512, kGoOnText = 201, kQuestionTitleText = 44;

std::string hms(std::int32_t seconds) { return sectotime(static_cast<float>(seconds)); }

// A time of day past the day's end starts the next day.
std::int32_t wrap(std::int32_t t, bool& wrapped) {
    // Takes off one day at most, so t must be below two days. wrapped is only set here, not
    // cleared: once a run has passed midnight it stays marked.
    if (t >= kSecondsPerDay) {
        t -= kSecondsPerDay;
        wrapped = true;
    }
    return t;
}

// Whether the run ends at this next start.
bool run_ends(std::int32_t start, std::int32_t src, std::int32_t end, bool wrapped) {
    // After midnight the source's own time is the limit, whatever the end, so a run cannot go
    // round the clock twice.
    if (wrapped && start >= src) return true;
    // An end before the source's time means the next day: with source 36000 and end 7200, 82800
    // passes, and after the wrap 7200 is still made but 10800 ends the run.
    return end < src ? wrapped && start > end : start > end;
}

}  // namespace

BandCopy::BandCopy(BreakTables& breaks, const LanguageTexts& texts, BandCopyPorts ports,
                   std::function<void()> finished)
    : breaks_(breaks), texts_(texts), ports_(ports), finished_(std::move(finished)) {}

std::string BandCopy::L(int n) const { return cut_and_trim(texts_.text(n)); }

void BandCopy::warn(const std::string& text) { ports_.messages.show_message("", text, kMessageError); }

std::vector<std::int32_t> BandCopy::targets(const BandCopyRequest& r, std::int32_t src, std::size_t limit) {
    std::vector<std::int32_t> out;
    bool wrapped = false;
    std::int32_t start = r.use_first ? r.first : src;
    const std::int32_t end = r.end == 0 ? kSecondsPerDay - 1 : r.end;
    // A start equal to the source's time would hit the source itself, so the first target is one
    // interval later: 36000 with 3600 gives 39600.
    if (r.repeat && r.interval > 0 && start == src) start = wrap(start + r.interval, wrapped);
    if (wrapped && start >= src) return out;
    while (out.size() <= limit) {
        out.push_back(start == 0 ? 1 : start);
        if (!r.repeat || r.interval <= 0) break;
        start = wrap(start + r.interval, wrapped);
        if (run_ends(start, src, end, wrapped)) break;
    }
    return out;
}

bool BandCopy::start(const BandCopyRequest& r) {
    if (running_) return false;
    auto& table = breaks_.sequence_table;
    if (r.source < 0 || static_cast<std::size_t>(r.source) >= table.size() ||
        table[static_cast<std::size_t>(r.source)].time_of_day == 0 || (!r.use_first && !r.repeat)) {
        warn(L(kChooseFirstText) + "!");
        return false;
    }
    if (r.use_first && r.first == 0) {
        warn(L(kFirstTimeText) + "??? " + kCrLf + L(kChooseTimeText));
        return false;
    }
    if (r.repeat && r.interval == 0) {
        warn(L(kRepeatText) + "??? " + kCrLf + L(kChooseTimeText));
        return false;
    }
    auto run = std::make_shared<Run>();
    // A copy of the whole record, not a reference: place may resize the table and move its records
    // while the run goes on.
    run->source = table[static_cast<std::size_t>(r.source)];
    run->src = run->source.time_of_day;
    run->start = r.use_first ? r.first : run->src;
    run->repeat = r.repeat;
    run->interval = r.interval;
    // Must match the first move in targets, or the count asked about would differ from the copies
    // made.
    if (r.repeat && run->start == run->src) run->start = wrap(run->start + r.interval, run->wrapped);
    run->end = r.end == 0 ? kSecondsPerDay - 1 : r.end;
    write_debug_log("Copy " + hms(run->src) + " to " + hms(r.first) + " every " + hms(r.interval) +
                    " until " + hms(run->end));
    // Set before the question, so a second start is refused while the operator is still deciding.
    running_ = true;

    // Only the count is used here. A quarter-hour interval right round the day makes 95 targets
    // and begins at once; ten minutes makes 143 and asks first.
    const std::size_t count = targets(r, run->src, kSecondsPerDay).size();
    if (count > static_cast<std::size_t>(kBandCopyAskAbove)) {
        const std::string text = L(kBreakText) + ": " + std::to_string(count) + kCrLf + L(kGoOnText);
        ports_.questions.ask_yes_no(text, texts_.text(kQuestionTitleText), [this, run](bool yes) {
            guarded("okincolla_Click", [&] {
                if (yes) {
                    begin(run);
                } else {
                    finish();
                }
            });
        });
        return true;
    }
    begin(run);
    return true;
}

void BandCopy::begin(std::shared_ptr<Run> run) {
    // True when the first start already comes back to the source's time: an interval of 86400
    // leads to the same second, so nothing is copied, yet finish still tells the owner.
    if (run->wrapped && run->start >= run->src) {
        finish();
        return;
    }
    step(std::move(run));
}

void BandCopy::step(std::shared_ptr<Run> run) {
    if (OperatorProgress* progress = ports_.progress) {
        // The operator closed the progress window while the events went through: the copy ends.
        if (progress_shown_ && progress->stop_requested()) {
            finish();
            return;
        }
        if (progress_shown_) {
            progress->set_progress_label(hms(run->start));
        } else {
            progress->show_progress(L(kReadingText), hms(run->start), true);
            progress_shown_ = true;
        }
    }
    bool stop = false;
    if (!place(run, stop)) return;  // the operator's answer goes on
    if (stop) {
        finish();
        return;
    }
    advance(run);
    // advance may have finished the run; a step queued then would copy once more.
    if (!running_) return;
    // The window events go through before the next target.
    ports_.steps.after(0, [this, run] { guarded("okincolla_Click", [&] { step(run); }); });
}

bool BandCopy::place(const std::shared_ptr<Run>& run, bool& stop) {
    auto& table = breaks_.sequence_table;
    // offset counts the seconds the operator moved this target on. run->start keeps the planned
    // time, so with an hourly interval a copy moved from 12:00:00 to 12:00:01 is still followed by
    // 13:00:00.
    std::int32_t t = wrap(run->start + run->offset, run->wrapped);
    if (run->wrapped && t >= run->src) {
        stop = true;
        return true;
    }
    if (t == 0) t = 1;  // 00:00:00 is the mark of a free record
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].time_of_day != t) continue;
        const std::string text = L(kClashText) + kCrLf + hms(t) + kCrLf +
                                 cut_and_trim(read_field(table[i].slots[0].element_properties.log_title));
        const auto answered = [this, run, i, t](int answer) {
            guarded("okincolla_Click", [&] {
                switch (answer) {
                    case band_copy_answer::overwrite:
                        // The question does not block, so the table may have changed since i was
                        // found; the index is tested again.
                        if (i < breaks_.sequence_table.size()) copy_to(i, *run, t);
                        advance(run);
                        break;
                    case band_copy_answer::next_second:
                        ++run->offset;
                        break;
                    case band_copy_answer::skip:
                        advance(run);
                        break;
                    default:
                        finish();
                }
                if (running_) step(run);
            });
        };
        const std::string buttons =
            L(kOverwriteText) + "|" + L(kNextText) + "|" + L(kSkipText) + "|" + L(kStopText);
        ports_.questions.ask_with_buttons(text, buttons, answered);
        return false;
    }
    std::size_t free = table.size();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].time_of_day == 0) {
            free = i;
            break;
        }
    }
    if (free == table.size()) table.resize(table.size() + 21);
    copy_to(free, *run, t);
    return true;
}

void BandCopy::advance(const std::shared_ptr<Run>& run) {
    run->offset = 0;
    if (!run->repeat) {
        finish();
        return;
    }
    run->start = wrap(run->start + run->interval, run->wrapped);
    if (run_ends(run->start, run->src, run->end, run->wrapped)) finish();
}

void BandCopy::copy_to(std::size_t index, const Run& run, std::int32_t time) {
    sequence_record& target = breaks_.sequence_table[index];
    target = run.source;
    // The assignment brought the source's time along, so it is replaced before breaks_written is
    // told of the record.
    target.time_of_day = time;
    ports_.writes.breaks_written(static_cast<std::int32_t>(index));
}

void BandCopy::finish() {
    if (!running_) return;
    // Cleared first, so running() already reads false inside finished_.
    running_ = false;
    if (progress_shown_ && ports_.progress) ports_.progress->hide_progress();
    progress_shown_ = false;
    if (finished_) finished_();
}

}  // namespace vorna

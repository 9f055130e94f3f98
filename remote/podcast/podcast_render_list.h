// The podcast renderer's render list (element list 0 while a render runs): before anything plays,
// podcast_expand turns every minilist, commercial break, random-song request and random-file request
// into the elements it stands for and opens every song and media file once, asking the studio for
// what is missing; while the render plays, preparaoggetto applies the liner rules, prepares the next
// elements one at a time (songs, media files, refrain, song-announcement and speech events) and
// leaves out elements placed beside another break; rimozione_casuali leaves out elements near a drawn
// random file; createmultioutro joins the voice elements after the element on air into one file.
//
// podcast_expand does not block: waiting for a file of the studio or for a random file the studio
// picks is a continuation (the DelayedSteps port's timer and the draw's own call-back), and the result
// (0 ready, -1 the render must not start) comes through its call-back. The render loop calls
// preparaoggetto, rimozione_casuali, insert_announcement_event and createmultioutro directly; they
// never wait.
//
// Two preparations wait for an answer from outside, one at a time, while the element before them plays;
// the render waits for it (waiting()):
//  - a stream element is opened when it is next (place 1), through the StreamOpening port. A
//    stream that opens plays until its End, or for its duration when it has no End; one that cannot
//    be reached within the network's time-out is left out of the podcast with the "Podcast" message
//    naming its address, and the render goes on;
//  - a random-file request still in the list (one of a commercial break expanded during the render,
//    or a random file of a studio folder, which only the studio can pick) is drawn through the draw's
//    asynchronous call; one that draws nothing is left out.
//
// Faults of bad input are contained: a minilist that contains itself, directly or through another,
// expands once; a list that is full refuses further elements with a log line; a break item that cannot
// be measured is left out (integrity check) or kept for the final opening; a download that is
// cancelled or a media file that still does not open stops the expansion with the "Podcast" message.
// The playlist files are only read.
//
// Threading contract: user-interface thread only (see PodcastContext).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "remote/podcast/multi_voice_file.h"
#include "remote/podcast/podcast_breaks.h"
#include "remote/podcast/podcast_context.h"

namespace vorna {

class PodcastRenderList {
public:
    PodcastRenderList(PodcastTables tables, PodcastParts parts, PodcastPorts ports, const Clock& clock,
                      RandomSource& random);
    PodcastRenderList(const PodcastRenderList&) = delete;
    PodcastRenderList& operator=(const PodcastRenderList&) = delete;
    ~PodcastRenderList();

    PodcastContext& context() { return context_; }
    PodcastBreaks& breaks() { return breaks_; }
    PodcastPorts& ports() { return context_.ports(); }
    // The multi-voice file createmultioutro writes (may be null: then no run of voices is joined).
    void set_multi_voice_file(MultiVoiceFile* file) { voices_ = file; }

    // podcast_expand: done gets 0 when the render list is ready, -1 when the render must not start
    // (a download was cancelled, a media file does not open even after the studio was asked for it;
    // the message has been shown). A second call while one runs is refused with -1.
    using ExpandDone = std::function<void(std::int32_t result)>;
    void podcast_expand(ExpandDone done);
    bool expanding() const { return run_ != nullptr; }
    // Ends a running expansion (the program ends, the operator stops the render): done gets -1.
    void cancel_expand();

    // preparaoggetto: the liner rules, the next element prepared (at most one per call), the
    // break-neighbour rule.
    void preparaoggetto();
    // A stream element of the list is being opened, or a random file drawn: the render waits for it.
    bool waiting() const { return pending_token_ != 0; }
    // rimozione_casuali: the element at the place leaves the list (at place 0, the element on air,
    // becomes the event named by language text 53) when it asks to be left out near a drawn random
    // file and one is found at places 0 .. place + 1.
    void rimozione_casuali(int place);
    // refrain_from_next_song: the refrain event at the place becomes the refrain of the first usable
    // song after it; false when there is none.
    bool refrain_from_next_song(int place);
    // insert_announcement_event: a song-announcement event (automatic: event 10, else 11) at the place.
    void insert_announcement_event(int place, bool automatic);
    // createmultioutro: joins the run of voice elements from place 1 into one multi-voice element at
    // place 1, up to a total length just above maximum_seconds.
    void createmultioutro(float maximum_seconds);

    // The render's play history, entry 0 the newest (the rotation's language rule reads entries 1 and
    // 2): the render loop adds each element it starts. The rotation is given a view of it; whoever
    // owns both clears the rotation's view (set_play_history({})) before the render list goes.
    void note_played(const playout_element& element);
    void clear_play_history();
    std::span<const playout_element> play_history() const { return {history_.data(), history_count_}; }

    // The download wait: how often it looks, and after how long it ends while the download window is
    // not shown (milliseconds).
    int wait_check_ms = 250;
    int wait_without_window_ms = 10'000;
    static constexpr int kMaxPasses = 10;

private:
    struct Expansion;
    using Downloads = std::vector<std::pair<std::string, int>>;

    void run();
    void resume();
    void finish(std::int32_t result);
    void next_scan();
    void scan_minilists(Expansion& x);
    void scan_breaks(Expansion& x);
    void scan_genres(Expansion& x);
    void scan_random_files(Expansion& x);
    void final_pass(Expansion& x);
    void random_file_drawn(std::int32_t result, const playout_element& drawn);
    void wait_for_downloads(Downloads files, std::function<void(bool cancelled)> then);
    void check_downloads(std::int64_t started, std::function<void(bool cancelled)> then);
    bool available(playout_element& element);
    void cannot_open(const playout_element& element);
    bool genre_to_song(int place);
    void share_history();

    void prepare_liners();
    bool prepare_next();
    void prepare_song(int place);
    bool prepare_event(int place, bool announcement_pending);
    // The preparation that waits: the element as it was asked for (it does not change while it
    // waits; the list may move it), found again by its bytes when the answer comes.
    std::uint32_t start_pending(const playout_element& element);
    int pending_place(std::uint32_t token);
    void open_stream(int place);
    void stream_opened(std::uint32_t token, std::uint32_t stream);
    void draw_request(int place);
    void request_drawn(std::uint32_t token, std::int32_t result, const playout_element& drawn);
    void remove_next_to_breaks();

    PodcastContext context_;
    PodcastBreaks breaks_;
    MultiVoiceFile* voices_ = nullptr;
    std::shared_ptr<Expansion> run_;
    bool in_run_ = false;
    int prepare_depth_ = 0;
    std::uint32_t pending_token_ = 0;  // the preparation that waits, 0 none
    std::uint32_t pending_tokens_ = 0;
    playout_element pending_{};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::array<playout_element, 8> history_{};
    std::size_t history_count_ = 0;
};

}  // namespace vorna

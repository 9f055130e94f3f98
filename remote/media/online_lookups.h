// The online lookups of the pre-listen window (CatalogueLookup): the catalogue search and the
// label and cover of a chosen result, the cover lookup (the best catalogue result's cover, else one
// found by sacad), a picture from an address, the composers from the repertoire search, and the
// video-site import through yt-dlp.
//
// Each lookup copies what it needs (the song record, the element, the settings) on the
// user-interface thread when it starts, runs on a worker, and hands its results back: the song's
// fields through the song archive (edit_song, on the user-interface thread), files into the cover
// folder only when they are whole pictures (temporary file and rename), and window messages to the
// main window. Outside programs run with argument lists, never through a shell.
//
// Threading contract: the CatalogueLookup members are called on the user-interface thread; the
// workers touch no table of the program but the own player's stream handle, and reach it only
// through BackgroundWork::on_ui_thread and posted messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "remote/media/catalogue_client.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_tables.h"

namespace vorna {

class BackgroundWork;
class OperatorMessages;
class SongRecordEdits;
class StudioFileOffers;

// What the lookups work through.
struct LookupPorts {
    BackgroundWork& work;        // the workers, and their results on the user-interface thread
    SongRecordEdits& songs;      // edit_song: a song's label, unknown-track mark and composers
    StudioFileOffers& uploads;   // upload_list_add: a written cover goes to the studio
    OperatorMessages& messages;  // errors to the operator (called on the workers)
};

// The elements a lookup compares its stream with, read as they stand: the one the pre-listen window
// shows (a video import lands only on it) and the program's own player's (element 0 of playlist 0:
// its cover lookup shows no sacad message).
struct LookupElements {
    const playout_element& prelisten;
    const playout_element& own_player;
};

// The repertoire search of the composer lookup.
struct RepertoireSettings {
    std::string address = "https://repertoire.bmi.com";
    std::string cookie;  // sent as the Cookie header when not empty
    std::string user_agent;
    long connect_timeout_ms = 15000;
    long total_timeout_ms = 30000;
    std::int64_t max_answer_bytes = 8 << 20;
};

class OnlineLookups final : public CatalogueLookup {
public:
    OnlineLookups(const SongTables& songs, const SettingsState& settings, CatalogueClient& client,
                  CatalogueSettings catalogue, RepertoireSettings repertoire, OutsidePrograms& programs,
                  LookupPorts ports, LookupElements elements);

    bool search_song(std::int32_t song_index, int wanted, bool interactive, SearchDone done) override;
    bool apply_label_and_cover(const catalogue_result& chosen, std::int32_t song_index,
                               std::int64_t stream_handle, bool label, bool cover) override;
    bool start_cover_lookup(const playout_element& element) override;
    bool start_picture_lookup(const playout_element& element, const std::string& address) override;
    bool start_composer_lookup(std::int32_t song_index) override;
    bool start_video_import(const std::string& address, std::int64_t stream_handle, ImportDone done) override;

private:
    struct Job;  // what one lookup copied at its start
    std::shared_ptr<Job> job_for(std::int32_t song_index, std::int64_t stream) const;
    bool start(const std::string& name, std::function<void()> work);

    // The worker bodies.
    void downloadcover(const Job& job);
    void downloadfotosacad(const Job& job);
    void downloadfoto(const Job& job, const std::string& address);
    void downloadautori(const Job& job);
    void importadayoutube(const std::string& address, std::int64_t stream, bool audio_only, ImportDone done);
    // A cover written: the studio gets it (kind 19) and the main window WM_APP_COVER_READY.
    void cover_written(const Job& job, const std::string& file_name);
    void mark_unknown_track(std::int32_t song_index);

    const SongTables& songs_;
    const SettingsState& settings_;
    CatalogueClient& client_;
    CatalogueSettings catalogue_;
    RepertoireSettings repertoire_;
    OutsidePrograms& programs_;
    LookupPorts ports_;
    LookupElements elements_;
};

// The result downloadcover takes: the first whose duration is not further from the element's
// original length than the best so far and whose year is earlier; -1 when none.
int best_catalogue_result(const std::vector<catalogue_result>& results, int count, float original_length);

// A web page as plain text: block elements become paragraphs separated by an empty line (two CR LF
// pairs), <br> a line break; scripts and styles are dropped and character references decoded.
std::string html_to_text(std::string_view html);

// The composers of a repertoire answer in plain text: the count of its "results found" block (-1 when
// it has none, 0 for nothing found, which makes the composers "-") and the composers, the first
// lines of the blocks after the one with "IPI #" up to the one with "Performers", joined by ",".
struct RepertoireComposers {
    int count = -1;
    std::string composers;
};
RepertoireComposers composers_from_repertoire_text(std::string_view text);

// Whether an address may be handed to the video download tool: http or https, no blank, quote or
// control character.
bool video_site_address_ok(std::string_view address);

}  // namespace vorna

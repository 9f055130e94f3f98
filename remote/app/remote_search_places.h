// The main program's side of the remote search: what its song archive and audio engine know of a
// hit's file, and where a ticked hit goes (the page the main tab strip shows: the edited playlist,
// the live list or a new random-file category).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "remote/records/catalogue_records.h"
#include "remote/studiolink/remote_search_destination.h"
#include "remote/studiolink/remote_search_sources.h"

namespace vorna {

class ConnectionSlots;
class ElementListEdits;
class ElementMedia;
class MainPages;
class RandomFilesList;
class RandomFilesSelection;
struct SongTables;

// The song archive's song of the hit's file, and the audio engine's opening of it.
class ArchiveHitSources final : public HitSources {
public:
    // media may be null (a program without the audio engine): no hit's file is here then.
    ArchiveHitSources(const SongTables& archive, ElementMedia* media) : archive_(archive), media_(media) {}

    void fill_from_song(playout_element& element) override;
    bool open_local_media(playout_element& element) override;

private:
    const SongTables& archive_;
    ElementMedia* media_;
};

// Where the main tab strip says: page 2 the playlist editor (list 1) and page 5 the live list (list
// 2), at the current insert position; page 3 the random files, as a new category (once per name);
// any other page takes nothing. Every hit counts as placed, at once.
class PageHitDestination final : public HitDestination {
public:
    // lists may be null (a program without the element lists): nothing is inserted. The new
    // categories go into random_table (categories 0..5000), out to the studio on link's control
    // connection (RemoteUpdate type 6), and as a ticked row of list 22 (random_rows) before the list
    // is shown again (random_list); both may be null (no random-files window).
    PageHitDestination(ConnectionSlots& link, const MainPages& pages, ElementListEdits* lists,
                       const std::int32_t& insert_position, std::span<random_category_record> random_table,
                       RandomFilesSelection* random_rows, RandomFilesList* random_list)
        : link_(link),
          pages_(pages),
          lists_(lists),
          insert_position_(insert_position),
          random_table_(random_table),
          random_rows_(random_rows),
          random_list_(random_list) {}

    void place_hit(const playout_element& element, const std::string& name,
                   std::function<void(HitPlacement)> then) override;
    void insert_done(int) override {}

private:
    void add_random_category(const playout_element& e, const std::string& name);

    ConnectionSlots& link_;
    const MainPages& pages_;
    ElementListEdits* lists_;
    const std::int32_t& insert_position_;
    std::span<random_category_record> random_table_;
    RandomFilesSelection* random_rows_;
    RandomFilesList* random_list_;
};

}  // namespace vorna

// The main program's side of the remote search: what its song archive and audio engine know of a
// hit's file, and where a ticked hit goes (the page the main tab strip shows: the edited playlist,
// the live list or a new random-file category).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "remote/studiolink/remote_search_destination.h"
#include "remote/studiolink/remote_search_sources.h"

namespace vorna {

class ElementListEdits;
class ElementMedia;
class MainPages;
class RandomCategoryAdds;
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
// 2), at the current insert position; page 3 the random files, as a new category of the rotation;
// any other page takes nothing. Every hit counts as placed, at once.
class PageHitDestination final : public HitDestination {
public:
    // lists may be null (a program without the element lists): nothing is inserted; categories may
    // be null (a program without the rotation): page 3 takes nothing.
    PageHitDestination(const MainPages& pages, ElementListEdits* lists, const std::int32_t& insert_position,
                       RandomCategoryAdds* categories)
        : pages_(pages), lists_(lists), insert_position_(insert_position), categories_(categories) {}

    void place_hit(const playout_element& element, const std::string& name,
                   std::function<void(HitPlacement)> then) override;
    void insert_done(int) override {}

private:
    const MainPages& pages_;
    ElementListEdits* lists_;
    const std::int32_t& insert_position_;
    RandomCategoryAdds* categories_;
};

}  // namespace vorna

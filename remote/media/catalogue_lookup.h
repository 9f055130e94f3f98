// Port: the online lookups the pre-listen window starts (provided by the media subsystem): the
// catalogue search of the tag tab, the label and cover of a chosen result, the cover, picture and
// composer lookups, and the video-site import.
//
// Every lookup runs on a worker thread; what it finds reaches the program on the user-interface
// thread: the call-backs below run there, the song's fields are changed through the song archive,
// and the cover and composer lookups post their window messages (WM_APP_COVER_READY,
// WM_APP_LOOKUP_DONE, WM_APP_COMPOSERS_DONE, WM_APP_PROGRESS_TEXT and WM_APP_PROGRESS_END).
//
// Threading contract: every member is called on the user-interface thread and returns at once. A
// start that finds no free worker answers false and starts nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/media/catalogue_client.h"
#include "remote/records/element_record.h"

namespace vorna {

// How a video-site import ended for the import button.
enum class VideoImportEnd {
    downloaded,    // path: the downloaded file, to import (the button's caption, then a click)
    failed,        // nothing downloaded: the caption is cleared and the import frame enabled again
    element_moved  // downloaded, but the pre-listen window shows another element meanwhile: nothing
};

class CatalogueLookup {
public:
    virtual ~CatalogueLookup() = default;

    // spotify_search for the song (1..N) with `wanted` results; done gets the count (> 0 found, 0
    // none, -1 failed, already shown when interactive) and the results. A track unknown to the
    // catalogue has set the song's ISRC to "-" before done runs.
    using SearchDone = std::function<void(int count, const std::vector<catalogue_result>& results)>;
    virtual bool search_song(std::int32_t song_index, int wanted, bool interactive, SearchDone done) = 0;

    // After the operator applied a chosen result (WM_APP_APPLY_LOOKUP_FIELDS): the album's label into
    // the song (when label), and the result's picture as the song's cover (when cover).
    virtual bool apply_label_and_cover(const catalogue_result& chosen, std::int32_t song_index,
                                       std::int64_t stream_handle, bool label, bool cover) = 0;

    // downloadcover: the best catalogue result's cover for the pre-listen element, else sacad's.
    virtual bool start_cover_lookup(const playout_element& element) = 0;
    // downloadfoto: the picture at the operator's address as the element's song cover.
    virtual bool start_picture_lookup(const playout_element& element, const std::string& address) = 0;
    // downloadautori: the song's composers from the repertoire search.
    virtual bool start_composer_lookup(std::int32_t song_index) = 0;

    // importadayoutube: the page's audio or video into <App>/Temp/YouTube/; stream_handle identifies
    // the pre-listen element at the start (the import counts only while it is still the one shown).
    using ImportDone = std::function<void(VideoImportEnd end, const std::string& path)>;
    virtual bool start_video_import(const std::string& address, std::int64_t stream_handle,
                                    ImportDone done) = 0;
};

}  // namespace vorna

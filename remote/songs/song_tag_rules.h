// Port: how a media file's tag trailer fills a new song's record (provided by the pre-listen
// window's copy rules, assegnatagacanzone).
//
// Threading contract: any thread (the song import's worker adds songs).
#pragma once

#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"

namespace vorna {

class SongTagRules {
public:
    virtual void assegnatagacanzone(const tag_trailer& tag, song_record& song) const = 0;

protected:
    ~SongTagRules() = default;
};

}  // namespace vorna

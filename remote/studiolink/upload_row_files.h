// Port: the files the rows of the upload queue's list timers stand for (provided by the main
// program's song, random-file and element tables; the spot program has none).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace vorna {

class UploadRowFiles {
public:
    virtual ~UploadRowFiles() = default;
    // The song's file name ("" for none).
    virtual std::string song_file_name(std::int32_t song) = 0;
    // The song's download mark := 1.
    virtual void mark_song_download(std::int32_t song) = 0;
    // The song's cover (song_cover_file) and announcement (song_announcement_file), stored paths, ""
    // when there is none.
    virtual std::string song_cover_path(std::int32_t song) = 0;
    virtual std::string song_announcement_path(std::int32_t song) = 0;
    // The audio file of a random-file category or of an element of the edited playlist (kind 4
    // only): false for another kind.
    virtual bool random_file_of(std::int32_t category, std::string& file) = 0;
    virtual bool playlist_audio_file(std::int32_t element, std::string& file) = 0;
};

}  // namespace vorna

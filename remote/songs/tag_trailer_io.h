// The program's 879-byte trailer at the end of media files: its initial state, the reader with its
// plausibility repairs, the two writers and the record sent to the studio (CMD_TAG).
//
// Paths are stored paths ("\Download\Songs\a.mp3", "C:\Music\a.mp3") or local ones; they are mapped
// to this machine's files at the file-system boundary (existing_local_path). A writer changes only the
// end of the media file: it overwrites an old trailer in place, replaces a bare ID3v1 tag, or appends;
// when the write fails the file gets its old size and bytes back.
//
// Threading: plain functions on a caller-owned record and one file; they run on the caller's thread
// (the user-interface thread, the song import and the media opener). The ports they call must be
// safe on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/language_texts.h"
#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"
#include "remote/settings/folder_search.h"
#include "remote/settings/operator_messages.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

inline constexpr std::size_t kTagTrailerSize = sizeof(tag_trailer);  // 879

// Zeroes the record, then "TAG" at +0, +367 and +751, the default validity rule from today, and the
// constants 255 (+371), 127 (+394) and 4095 (+530).
void init_id3tag(tag_trailer& t);

// Reads the file's last 879 bytes into t: -1 when t then begins with "TAG" (checked and repaired),
// else 0 with t in its initial state. When the file cannot be read (missing, locked, shorter than 879
// bytes) the failure is logged "Error reading custom Tag <path> <error>", t keeps what it held and is
// judged the same way, and *unreadable (when given) becomes true.
std::int32_t read_tag_trailer(std::string_view path, tag_trailer& t, bool* unreadable = nullptr);

// Where a writer may put its trailer. media: over an old trailer, over a bare ID3v1 tag, else
// appended (a song's or a file's media). own_trailer_only: over an old trailer only when both of its
// markers ("TAG" at end - 879 and at end - 128) are there, else appended (a static video, whose last
// bytes may read "TAG" by chance). three_marks: over an old trailer only when all three of its marks
// are there ("TAG" at end - 879, end - 512 and end - 128), over a bare ID3v1 tag, else appended.
enum class TrailerPlacement { media, own_trailer_only, three_marks };

// How write_song_trailer places the trailer and whether a trailer that could not be written still
// goes to the studio (the main program sends it; the spot program sends only what was written).
struct SongTrailerRules {
    TrailerPlacement placement = TrailerPlacement::media;
    bool send_when_unwritten = true;
};
inline constexpr SongTrailerRules kSpotSongTrailer{TrailerPlacement::three_marks, false};

// What the writers tell and ask: the write error to the operator, the trailer to the studio
// (RemoteTag) and the folder list for a file that is not in its folder. Each may be null: the error
// is then only logged, nothing is sent, no other folder is tried.
struct TrailerPorts {
    OperatorMessages* messages = nullptr;
    StudioSender* studio = nullptr;
    FolderSearch* folders = nullptr;
};

// Builds the song's trailer over the file's old one and writes it into folder + the song's file name
// (found through the folder list when it is not there), then sends it to the studio. The song's first
// and last day are clamped to 2099-12-31 in the song record itself. A file name that is not a plain
// name (separators, "..") is refused and logged. Returns whether the file was written.
// *write_failed (when given) tells a file that was there but could not be written (it is left as it
// was) from a refused name or a missing file.
bool write_song_trailer(song_record& song, std::string_view folder, const LanguageTexts& texts,
                        TrailerPorts ports, bool* write_failed = nullptr, SongTrailerRules rules = {});

// Writes the trailer unchanged into the file when it exists here, and always sends it to the studio.
// Returns whether the file was written.
bool write_tag_trailer(std::string_view path, const tag_trailer& t, const LanguageTexts& texts,
                       TrailerPorts ports, TrailerPlacement placement = TrailerPlacement::media);

// CMD_TAG payload: 0xF8, 234, the file name, ";", the 879 bytes.
std::string remote_tag_payload(std::string_view file_name, const tag_trailer& t);
// Sends it to the studio (slot 0 of the studio link); without a studio nothing is sent.
void RemoteTag(std::string_view file_name, const tag_trailer& t, StudioSender* studio);

}  // namespace vorna

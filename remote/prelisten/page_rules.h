// The rules of the pre-listen window's lower pages that do not need the window: whether a page may
// show its content for the object (pretab1_Change's content flag), the song's validity masks as the
// hour, weekday and month check boxes edit them, the "Yes"/"No" texts of the copy list and the audio
// editor's program, arguments and upload kind.
//
// Pure functions; the pre-listen window calls them on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "remote/records/element_record.h"

namespace vorna {

// The content flag of page 1..10 (and beyond) of pretab1 for an object of `kind` whose random-file
// entry is random_index (0 none): a song (kind 3) always; else false for pages 3, 6, 7, 8 and 10..100,
// page 4 only for a random-file entry, any other page true. Page 10 does not use the flag.
bool page_content_shown(int page, int kind, std::int32_t random_index);

// The format "'Yes';;'No'": "Yes" above 0, "" below 0, "No" for 0.
std::string yes_empty_no(long long value);
// The format "Yes/No": "Yes" for any value but 0.
inline std::string yes_no(long long value) { return value != 0 ? "Yes" : "No"; }

// chkfasce_Click (h 0..23): bit h of the hour mask follows the box.
void set_validity_hour(validity_rule& rule, int hour, bool on);
// cmdtuttefasce_Click (b 0..7): the six hours of frame b mod 4, set (b < 4) or cleared (b >= 4). The
// hours it touched, in order (empty for b outside 0..7).
std::vector<int> set_validity_hour_frame(validity_rule& rule, int button);
// chksettimana_Click (i 0..12): checking sets bit i and, for a day rule (i > 6), clears the other rule
// of its pair (7/8, 9/10, 11/12); unchecking clears bit i. The partner cleared, -1 when none.
int set_validity_day(validity_rule& rule, int day, bool on);
// chkmese_Click (m 0..11): bit m of the month mask follows the box.
void set_validity_month(validity_rule& rule, int month, bool on);
// Whether a rule lets the song air at all: some hour, some weekday and some month allowed, and the
// first day not after the last day (a bound of 0 or less is none).
bool validity_allows_something(const validity_rule& rule);

// The audio editor: the configured program when it is an existing file, else `found` (the program
// found on the search path, "audacity" when installed), else "".
std::string audio_editor_program(const std::string& configured_local_path, const std::string& found);
// The arguments: the file path alone (never through a shell).
inline std::vector<std::string> audio_editor_arguments(const std::string& file_path) { return {file_path}; }
// The upload kind of a file the editor changed: 23 in "<App>/Download/News/"; else 18 when the
// element's timer mode byte is 1, 23 when it is 2 or 3, otherwise the element's kind.
int audio_editor_upload_kind(const std::string& local_file, const std::string& news_folder,
                             const playout_element& element);
// Whether the editor changed the file: its last-write time more than 10 s later than before.
inline bool audio_editor_changed(double before_seconds, double after_seconds) {
    return after_seconds - before_seconds > 10.0;
}

}  // namespace vorna

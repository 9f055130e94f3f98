// The 47 columns of the song archive window's lists 20 and 21: captions, default widths, alignment,
// the text each column shows of a song record, and the look of a song's row (language colour,
// hit-list colour, the four pictures).
//
// Columns are numbered 1..47 as the list's column headers are (the number also indexes the studio's
// column flags and the saved widths); columns 13, 15, 18, 21 and 44 have no caption and hold the sort
// key of the date beside them.
//
// Threading: plain functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/colours.h"
#include "platform/text/language_texts.h"
#include "remote/records/song_record.h"
#include "remote/settings/language.h"

namespace vorna {

inline constexpr int kSongColumns = 47;

struct SongColumnSpec {
    int text = 0;                // UI text of the caption (0: none)
    std::string_view suffix;     // after the UI text, or the whole caption when text is 0
    int width_twips = 1;         // the default width
    bool right_aligned = false;  // columns 7..27 and 38..43
};

// Column c (1..47); out of range gives the description of a captionless column.
const SongColumnSpec& song_column(int c);
// The caption of column c; empty for the five key columns.
std::string song_column_caption(int c, const LanguageTexts& texts);

// What the texts of a row depend on besides the record.
struct SongColumnContext {
    const LanguageTexts& texts;
    const LanguageList& languages;
    bool capitals = false;  // studio_settings_block +112: artist and title in upper case
    double now = 0;         // column 43 shows a scheduled time at least one whole minute after now
};

// The text of column c (1..47) for song `index`; texts never hold ";" (the alias list shows "+").
std::string song_column_text(const song_record& s, std::int32_t index, int c,
                             const SongColumnContext& context);
// The 47 texts joined by ";" (the row's text as the list compares it).
std::string song_row_text(const song_record& s, std::int32_t index, const SongColumnContext& context);

// The fade-out setting as text: -10.1 UI text 550, -10..-0.2 "-x.x sec.", 0.2..10 "+x.x sec.", else
// UI text 383.
std::string fade_out_text_plain(float seconds, const LanguageTexts& texts);

// The row's colours and picture: the background is the colour of the song's language, the text green
// for a hit-list song and white otherwise, black on a light background; the picture 1 (audio) or 50
// (video) when the song may air now, 55 or 56 when it may not.
struct SongRowLook {
    colorref back = 0;
    colorref text = colour_white;
    int icon = 1;
};
SongRowLook song_row_look(const song_record& s, const std::int32_t (&language_colours)[256],
                          std::int32_t today, bool available_now);

}  // namespace vorna

// The 96-byte properties group of an element outside the properties window: applying the window's
// choices to the edited elements (propok_Click), the length of elements without a media length of
// their own (set_object_duration), merging a card's or a joined element's group into another
// (eredita_proprieta), and the picture region a video position code names.
//
// Threading: user-interface thread only, like every reader of the group in this program.
#pragma once

#include <cstdint>
#include <string>

#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"

namespace vorna {

class Playlists;

// What the properties window's controls hold when OK is pressed (the fields propok_Click reads; the
// window writes every other field into the working properties as the operator changes it).
struct PropertiesChoices {
    bool repeat = false;
    int play_mode = 0;     // selected index of the play-mode choice, 0..8
    int start_point = 0;   // item value of the chosen start point, 0..4
    int stop_point = 5;    // item value of the chosen stop point, 1..5
    int volume_bar = 100;  // 1..100
    int transition_style = 0;
    std::int64_t start_index = 0;  // numbers as typed; one byte of each is kept
    std::int64_t end_index = 0;
    int timer_mode = 0;
    int video_position = 0;                          // item value of the chosen position code
    int video_x = 0, video_y = 0, video_shrink = 0;  // the three video sliders
    int live_mode = 0;
    std::string hours, minutes, seconds;  // the three duration choices
};

// Step 1 of propok_Click: writes the choices into the group (live_mode only for list 2).
void apply_properties_choices(element_properties& p, const PropertiesChoices& c, int current_list);

// Gives an element of kind above 4, or a picture of kind 1..4, the typed length: End, original
// length and duration; for a picture the default picture duration of the settings too. Any other
// element, and an empty one, is left as it is.
void set_object_duration(playout_element& e, const std::string& hours, const std::string& minutes,
                         const std::string& seconds, settings_record& settings);

// propok_Click without its window: applies the choices to working_properties and writes them (with
// the working element's colour and the typed length) into the element at the insert position of
// list 1 or 2 and, for the edit list, into every selected element; refreshes the list and clears
// properties_window_open. The window hides itself afterwards.
void propok_apply(Playlists& playlists, const PropertiesChoices& choices);

// Adds the source's flag, signal and I/O-board bits to the target and fills the target's empty
// fields (indexes, timer mode, texts, metadata display, transition, video placement) from the source.
// Repeat, play mode, volume, inputs, start and stop modes, title overlay and live mode stay.
void eredita_proprieta(const element_properties& source, element_properties& target);

// The part of a W x H picture that a video position code names (0..14); for code 0 the free
// placement by x and y percent; a shrink above 0 reduces width and height for every code but 14;
// the region never passes the right or bottom edge. Divisions round to the nearest integer, halves
// to even, as the runtime's integer conversion does. A code above 14 gives the full picture.
struct VideoRegion {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const VideoRegion&) const = default;
};
VideoRegion video_region(int code, int width, int height, int video_x, int video_y, int video_shrink);

}  // namespace vorna

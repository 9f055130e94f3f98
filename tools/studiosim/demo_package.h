// The demo studio's data beyond its fixture files: the random-file catalogue, the liner sets and the
// speech voices it sends in its configuration package, and the list of media the demo needs, so that
// every song, list element, random file, liner, spot, tail, song announcement and news item of the demo
// has a file behind it; the spot demo's studio also sends its news list.
//
// The media are made by the build (make_demo_media.sh, from `studiosim --demo-media-list`) into a
// folder of their own, laid out as the studio keeps them under its own folder: Songs\, Jingles\,
// Random\, Liners\, Spots\, SongAnnouncement\, News\.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "remote/records/element_record.h"
#include "tools/studiosim/studio_sim.h"

namespace vorna::studiosim {

// The studio's own folder, as its paths name it.
inline constexpr const char* kDemoStudioFolder = "C:\\VornaStudio\\";

// A media element of the demo: kind 4, the studio folder (under kDemoStudioFolder) and name, always
// valid, its cue points End and length = seconds.
playout_element demo_media_element(const std::string& folder, const std::string& name, float seconds);
// The validity rule of something the demo always plays: every hour, day and month.
validity_rule always_valid();

// The files the demo adds to its configuration package, by their names inside it:
// "VornaRandom.dat" (sweepers and a bed in categories SWEEP and BED), "VornaLiners.cfg" (liner set 1,
// "Commercial break": opener, between and closer) and "VornaSpeechVoices.cfg" (two voices of the
// first service, two of the second).
std::map<std::string, std::string> demo_package_files();

// What studiosim --demo adds to a simulator's options, whose fixtures and media folders are set (or
// ""): the demo package's files (with the spot program's data too when spot), unless the fixtures
// hold their own; the studio configuration; the playlist edit_list.vornap announced after the login,
// when the fixtures hold it.
void add_demo_studio(SimOptions& options, bool spot);

// The liner set file alone (the spot program's package carries it too).
std::string demo_liners_file();

// How a medium of the demo sounds.
enum class DemoSound { music, tone, voice };

struct DemoMedium {
    std::string path;  // inside the media folder, "/" between folders: "Songs/Artist - Title.mp3"
    float seconds = 0;
    int hertz = 440;
    DemoSound sound = DemoSound::tone;
};

// Every medium the demo names: the songs of the fixtures' VornaSongs.dat, the song and media elements
// of its playlists and minilists, the random files and liners of demo_package_files, the spots of the
// spot package (12 customers with 2 spots) with the tails of customer 1, and one announcement of
// every song. Sorted by path, each once.
std::vector<DemoMedium> demo_media(const std::string& fixtures_folder);
// The list as studiosim --demo-media-list prints it: "path TAB seconds TAB hertz TAB sound" lines.
std::string demo_media_list(const std::string& fixtures_folder);

// The tails of a spot (customer, slot) as the studio names them: "<spot base>__<tail name>.mp3".
std::vector<std::string> demo_tails(int customer, int slot);

// The announcement file of a song as the studio keeps it: "<artist> - <title>_announce1.mp3".
std::string demo_announcement_name(const std::string& artist, const std::string& title);

}  // namespace vorna::studiosim

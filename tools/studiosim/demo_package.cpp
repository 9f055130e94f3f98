// The demo studio's catalogue, liners, voices and the list of its media.
#include "tools/studiosim/demo_package.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "remote/records/catalogue_records.h"
#include "remote/records/spot_records.h"
#include "tools/studiosim/package_zip.h"
#include "tools/studiosim/spot_package.h"
#include "tools/studiosim/studio_catalogue.h"

namespace vorna::studiosim {

namespace {

// Builds in memory the binary files, playout elements and media list that back the demo studio.
// The constant tables of random files, liners and news feed both what the studio sends and
// demo_media, so the names it sends and the files made for them stay in step. Each of the three
// binary files built here opens with these four bytes, followed by zeroed fixed-size records of
// which a few are filled. add_demo_studio puts the results into the simulator's options and needs
// the fixtures folder set first; demo_media_list prints what demo_media has gathered.
const std::string kVersion("\xC3\xF5\x0C\x41", 4);  // 8.81f

constexpr std::size_t kRandomEntries = 5001;  // entries 0..5000, then two tables of dates
constexpr std::size_t kLinerSets = 21;        // sets 0..20
// demo_package_files fills bytes 0 to 639 and 1024 to 1033 of a record; the others stay zero.
constexpr std::size_t kVoiceRecordBytes = 1054;

// Writes the object's bytes as they lie in memory, padding included, so T must be trivially
// copyable and its layout is the file's layout.
template <class T>
void append(std::string& out, const T& record) {
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

struct RandomFile {
    const char* name;
    const char* code;
    float seconds;
};
// The order counts: the first entry becomes record 1 of the random table, the fourth record 4.
constexpr RandomFile kRandomFiles[] = {
    {"Sweeper one.mp3", "SWEEP", 4.0f},
    {"Sweeper two.mp3", "SWEEP", 5.0f},
    {"Sweeper three.mp3", "SWEEP", 3.5f},
    {"Weather bed.mp3", "BED", 8.0f},
};

struct Liner {
    const char* name;
    float seconds;
};
constexpr Liner kLiners[] = {
    {"Break opener.mp3", 3.0f}, {"Break between.mp3", 2.0f}, {"Break closer.mp3", 3.0f}};
// The news of the spot demo's news page (its list listanews.txt), as liners are: a name and a length.
constexpr Liner kNews[] = {{"Morning news.mp3", 6.0f}, {"Traffic and weather.mp3", 4.0f}};

// id, name, language, genre code; index 0 unused.
struct Voice {
    // The record's position in the voices file, not in this table; positions without a voice stay
    // zero.
    int index;
    const char* id;
    const char* name;
    const char* genre;
};
// Keep the entries in rising order of index: the last one alone sets the size of the voices file,
// and a larger index before it would be written past the end.
constexpr Voice kVoices[] = {
    {1, "demo-anna", "Anna (demo)", "NEWS"},
    {2, "demo-ben", "Ben (demo)", "SPOT"},
    {101, "alloy", "Alloy", "NEWS"},
    {102, "nova", "Nova", "SPOT"},
};

// The studio path of a folder under the studio's own folder, and the media folder's "/" form.
std::string media_path(const std::string& studio_folder, const std::string& name) {
    // The folder must begin with kDemoStudioFolder, whose 15 characters are cut off unchecked:
    // "C:\VornaStudio\Songs\" becomes "Songs\", then "Songs/". The studio folder itself becomes
    // empty and gets no slash, so the result is the bare name.
    std::string relative = studio_folder.substr(std::strlen(kDemoStudioFolder));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!relative.empty() && relative.back() != '/') relative += '/';
    return relative + name;
}

}  // namespace

validity_rule always_valid() {
    validity_rule r{};
    // The masks have one bit for each hour, day or month: 127 sets the low 7 bits, 4095 the low
    // 12, and this one the low 31, which covers the 24 hours.
    r.hour_mask = 0x7FFFFFFF;
    r.day_flags = 127;
    r.month_mask = 4095;
    return r;
}

playout_element demo_media_element(const std::string& folder, const std::string& name, float seconds) {
    playout_element e{};
    e.kind = element_kind::media_file;
    write_field(e.file_name, name);
    write_field(e.second_text, kDemoStudioFolder + folder);
    e.duration = seconds;
    e.element_properties.volume = 1.0f;
    e.element_properties.stop_mode = 5;
    e.validity_rule = always_valid();
    // End and original length are the same value, so the element runs over the whole medium.
    e.cue_points.end = seconds;
    e.cue_points.original_length = seconds;
    e.song_index = 0;
    e.break_index = -1;
    return e;
}

std::string demo_liners_file() {
    std::vector<liner_set> sets(kLinerSets);
    // append writes whole records, so the bytes of unused sets and elements, padding too, must be
    // zero for the file to come out the same each time.
    std::memset(sets.data(), 0, sets.size() * sizeof(liner_set));
    liner_set& set = sets[1];
    write_field(set.name, "Commercial break");
    // Elements count from 1, as the sets do: the opener goes to elements[1], the closer to
    // elements[3], and elements[0] stays zero.
    for (std::size_t i = 0; i < std::size(kLiners); ++i)
        set.elements[i + 1] = demo_media_element("Liners\\", kLiners[i].name, kLiners[i].seconds);
    std::string file = kVersion;
    for (const liner_set& s : sets) append(file, s);
    return file;
}

std::map<std::string, std::string> demo_package_files() {
    std::map<std::string, std::string> files;

    auto table = std::make_unique<random_category_record[]>(kRandomEntries);
    std::memset(table.get(), 0, kRandomEntries * sizeof(random_category_record));
    int index = 1;
    for (const RandomFile& f : kRandomFiles) {
        // Record 0 is left zero; a used record also carries its own position in own_index, so the
        // two must move together.
        random_category_record& r = table[static_cast<std::size_t>(index)];
        r.entry_kind = element_kind::media_file;
        write_field(r.entry_name, f.name);
        write_field(r.category_codes[0], f.code);
        r.entry_duration = f.seconds;
        r.entry_rule = always_valid();
        r.own_index = index;
        r.entry_cue.end = f.seconds;
        r.entry_cue.original_length = f.seconds;
        r.new_entry_mark = -1;
        ++index;
    }
    std::string random = kVersion;
    random.append(reinterpret_cast<const char*>(table.get()),
                  kRandomEntries * sizeof(random_category_record));
    // Two tables of 5001 doubles, 80016 bytes, all zero. They must follow the records even though
    // nothing has played yet, as they are part of the file's layout.
    random.append(2 * kRandomEntries * sizeof(double), '\0');  // last plays and last scheduled plays
    files["VornaRandom.dat"] = std::move(random);

    files["VornaLiners.cfg"] = demo_liners_file();

    std::string voices = kVersion;
    const int last = kVoices[std::size(kVoices) - 1].index;
    // The last index is 102, so 103 records of 1054 bytes are laid out, record 0 included. The
    // string has its full size before the loop takes pointers into it.
    voices.append(static_cast<std::size_t>(last + 1) * kVoiceRecordBytes, '\0');
    for (const Voice& v : kVoices) {
        // Skips the 4 version bytes: voice 1 starts at byte 1058, voice 101 at 106458.
        char* record =
            voices.data() + kVersion.size() + static_cast<std::size_t>(v.index) * kVoiceRecordBytes;
        write_field(record, 256, v.id);
        write_field(record + 256, 256, v.name);
        write_field(record + 512, 128, "en-GB");
        write_field(record + 1024, 10, v.genre);
    }
    files["VornaSpeechVoices.cfg"] = std::move(voices);
    return files;
}

void add_demo_studio(SimOptions& options, bool spot) {
    if (spot) {
        for (auto& [name, bytes] : spot_package_files(kDemoCustomers, kDemoBreaks))
            options.package_extras[name] = std::move(bytes);
        std::string news;
        for (const Liner& n : kNews) news += std::string(n.name) + "\r\n";
        options.served_files["listanews.txt"] = std::move(news);
    }
    // emplace keeps an entry that is already there, so a file of the same name from the spot
    // package wins over the one built here. The settings file below is assigned and replaces any
    // earlier one.
    for (auto& [name, bytes] : demo_package_files()) options.package_extras.emplace(name, std::move(bytes));
    options.package_extras["VornaStudiocfg.tmp"] = demo_studio_settings_file();
    // The playlist the studio announces after the login, of transfer kind 2 (a playlist); its other
    // playlists are served on request.
    constexpr const char* kAnnounced = "edit_list.vornap";
    constexpr int kPlaylistKind = 2;
    // Announced only when the file can be found, so that clients are not told of a playlist the
    // fixtures lack.
    if (!options.fixtures_folder.empty() && find_fixture_path(options.fixtures_folder, kAnnounced))
        options.announced_files.emplace_back(kAnnounced, kPlaylistKind);
}

std::vector<std::string> demo_tails(int customer, int slot) {
    if (customer != 1) return {};
    const std::string name = spot_file_name(customer, slot);
    const std::string base = name.substr(0, name.rfind('.'));
    return {base + "__Weekend.mp3", base + "__Sale ends today.mp3"};
}

std::string demo_announcement_name(const std::string& artist, const std::string& title) {
    return artist + " - " + title + "_announce1.mp3";
}

std::vector<DemoMedium> demo_media(const std::string& fixtures_folder) {
    std::vector<DemoMedium> media;
    std::set<std::string> seen;
    int n = 0;
    const auto add = [&](const std::string& path, float seconds, DemoSound sound) {
        // Paths are compared without regard to case and the first one added wins, with its length
        // and sound. The length is tested first, so an entry without one does not block a later
        // entry of the same path.
        if (seconds <= 0 || !seen.insert(ansi_lower_case(path)).second) return;
        // Tones a few semitones apart, so that one file is told from the next by ear.
        static constexpr int kHertz[] = {220, 247, 262, 294, 330, 349, 392, 440, 494, 523, 587, 659};
        // n moves on only for media that are kept, and the 13th starts again at 220. Pitches
        // follow the order of adding, not the sorted order, so a new medium early on shifts those
        // after it.
        media.push_back({path, seconds, kHertz[n++ % std::size(kHertz)], sound});
    };
    const StudioCatalogue catalogue = StudioCatalogue::from_fixtures(fixtures_folder, kDemoStudioFolder);
    for (const StudioFile& f : catalogue.files()) {
        if (!f.measured) continue;  // a file of the fixtures themselves (a minilist)
        const bool song =
            ansi_lower_case(f.folder) == ansi_lower_case(std::string(kDemoStudioFolder) + "Songs\\");
        add(media_path(f.folder, f.name), f.duration, song ? DemoSound::music : DemoSound::tone);
        if (song) {
            const auto dash = f.name.find(" - ");
            const auto dot = f.name.rfind('.');
            // For "Artist - Title.mp3" the dash is at 6 and the dot at 14, so the title starts at
            // 9 and has 14 - 6 - 3 = 5 characters. A dot after the dash is at least 3 further on,
            // so the length cannot fall below zero. A name without " - " gets no announcement.
            if (dash != std::string::npos && dot != std::string::npos && dot > dash)
                add("SongAnnouncement/" + demo_announcement_name(f.name.substr(0, dash),
                                                                 f.name.substr(dash + 3, dot - dash - 3)),
                    3.0f, DemoSound::voice);
        }
    }
    for (const RandomFile& f : kRandomFiles) add(std::string("Random/") + f.name, f.seconds, DemoSound::tone);
    for (const Liner& l : kLiners) add(std::string("Liners/") + l.name, l.seconds, DemoSound::tone);
    for (const Liner& n : kNews) add(std::string("News/") + n.name, n.seconds, DemoSound::voice);
    for (int c = 1; c <= kDemoCustomers; ++c) {
        for (int s = 1; s <= kDemoSpots; ++s) {
            add("Spots/" + spot_file_name(c, s), spot_seconds(c, s), DemoSound::voice);
            for (const std::string& tail : demo_tails(c, s)) add("Spots/" + tail, 2.0f, DemoSound::voice);
        }
    }
    // No two paths are equal, so the sorted order is fully determined.
    std::sort(media.begin(), media.end(),
              [](const DemoMedium& a, const DemoMedium& b) { return a.path < b.path; });
    return media;
}

std::string demo_media_list(const std::string& fixtures_folder) {
    std::string out;
    for (const DemoMedium& m : demo_media(fixtures_folder)) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(m.seconds));
        const char* sound = m.sound == DemoSound::music   ? "music"
                            : m.sound == DemoSound::voice ? "voice"
                                                          : "tone";
        out += m.path + "\t" + seconds + "\t" + std::to_string(m.hertz) + "\t" + sound + "\n";
    }
    return out;
}

}  // namespace vorna::studiosim

// A fresh program state, a song archive whose services record what they were asked, and small helpers
// to fill songs, for the song tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/ole_date.h"
#include "platform/text/fixed_field.h"
#include "remote/playlists/list_tables.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_archive.h"
#include "remote/songs/song_tables.h"
#include "support/test_support.h"

namespace vorna::test {

// A copy of a field of a packed record for the test macros, which bind references (and a reference
// to a misaligned field is not allowed).
template <class T>
T copy_of(T value) {
    return value;
}

struct RecordedCalls {
    struct Message {
        std::string title, text;
        int kind;
    };
    std::vector<Message> messages;
    int wrong_versions = 0;
    int rebuilds = 0;
    int timer_restarts = 0;
    std::vector<std::int32_t> added, refreshed, resized;
    std::vector<std::string> sent;
};

// The slices the song archive and the rotation tests work on.
struct SongsState {
    SettingsState config;
    SongTables archive;
    ElementListTables lists;
};

// Today is Tuesday 5 March 2030, 12:00 unless a test moves the clock.
class SongsFixture : public AppFolderFixture {
protected:
    ManualClock clock{ole_from_civil(2030, 3, 5, 12, 0, 0)};
    ScopedClock scoped{clock};
    std::unique_ptr<SongsState> state_ptr = std::make_unique<SongsState>();
    SongsState& state = *state_ptr;
    RecordedCalls calls;
    SongArchive archive{state.archive, state.config, recording_services()};

    SongServices recording_services() {
        SongServices s;
        s.show_message = [this](const std::string& t, const std::string& x, int k) {
            calls.messages.push_back({t, x, k});
        };
        s.report_wrong_file_version = [this](const std::string&, float) { ++calls.wrong_versions; };
        s.rebuild_song_list = [this] { ++calls.rebuilds; };
        s.restart_song_list_timer = [this] { ++calls.timer_restarts; };
        s.add_song_list_item = [this](int, std::int32_t i) { calls.added.push_back(i); };
        s.refresh_song_list_item = [this](int, std::int32_t i) { calls.refreshed.push_back(i); };
        s.song_table_resized = [this](std::int32_t n) { calls.resized.push_back(n); };
        s.send_to_studio = [this](std::string p) { calls.sent.push_back(std::move(p)); };
        return s;
    }

    void SetUp() override {
        AppFolderFixture::SetUp();
        state.config.texts.set(72, "Archive");
        state.config.texts.set(400, "Songs");
        state.config.texts.set(415, "Announcement");
        state.config.texts.set(1152, "The archive is full");
    }

    void small_table(std::int32_t n) {
        state.archive.songs.assign(static_cast<std::size_t>(n + 1), song_record{});
        state.archive.song_count = n;
    }
    song_record& set_song(std::int32_t i, std::string_view artist, std::string_view title,
                          std::string_view file) {
        song_record& s = state.archive.songs[static_cast<std::size_t>(i)];
        write_field(s.artist, artist);
        write_field(s.title, title);
        write_field(s.file_name, file);
        return s;
    }
};

}  // namespace vorna::test

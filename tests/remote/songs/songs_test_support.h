// A fresh program state, a song archive whose services record what they were asked, and small helpers
// to fill songs, for the song tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
#include "remote/songs/tag_trailer_io.h"
#include "support/test_support.h"

namespace vorna::test {

// A copy of a field of a packed record for the test macros, which bind references (and a reference
// to a misaligned field is not allowed).
template <class T>
T copy_of(T value) {
    return value;
}

// What the song archive told the message window, the archive window, its timer and the studio.
struct RecordedCalls final : OperatorMessages, SongListRows, SongListRefresh, StudioSender {
    struct Message {
        std::string title, text;
        int kind;
    };
    std::vector<Message> messages;
    int wrong_versions = 0;
    int rebuilds = 0;
    int timer_restarts = 0;
    std::vector<std::int32_t> added, refreshed;
    std::vector<std::string> sent;

    void show_message(const std::string& t, const std::string& x, int k) override {
        messages.push_back({t, x, k});
    }
    void report_wrong_file_version(const std::string&, float) override { ++wrong_versions; }
    void add_song_list_item(int, std::int32_t i, int) override { added.push_back(i); }
    void refresh_song_list_item(int, std::int32_t i) override { refreshed.push_back(i); }
    void remove_list_item(int, std::int32_t) override {}
    void listacanzoniricarica() override { ++rebuilds; }
    void aggiorna_cbgenere() override {}
    void stop_song_list_timer() override {}
    void restart_song_list_timer() override { ++timer_restarts; }
    void aggiornalistacanzoni_Timer() override {}
    void send_to_studio(std::string p) override { sent.push_back(std::move(p)); }
};

// The media opener of a test: its open, when set, answers sound_header1 for a song's file.
struct FakeSongMedia final : SongMedia {
    std::function<bool(const std::string& folder, const std::string& file, std::uint32_t flags,
                       tag_trailer& tag)>
        open;
    bool open_song_file(const std::string& folder, const std::string& file, std::uint32_t flags,
                        tag_trailer& tag) override {
        return open && open(folder, file, flags, tag);
    }
    bool media_opens(playout_element&) override { return false; }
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
    FakeSongMedia media;
    SongArchive archive{state.archive, state.config, recording_ports()};

    SongArchivePorts recording_ports() {
        SongArchivePorts p;
        p.messages = &calls;
        p.list_refresh = &calls;
        p.studio = &calls;
        p.media = &media;
        return p;
    }
    // The writers' ports as the archive's: the recorded messages and studio.
    TrailerPorts trailer_ports() { return {&calls, &calls, nullptr}; }

    void SetUp() override {
        AppFolderFixture::SetUp();
        archive.set_song_list(&calls);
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

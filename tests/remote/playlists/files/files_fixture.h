// The state the list-file and break-import tests start from: a fresh program folder, a fixed clock, the
// program's tables with their start values, the UI texts these files use, and fakes of the ports that
// record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "remote/main/remote_state.h"
#include "remote/playlists/breaks_import.h"
#include "remote/playlists/playlist_files.h"
#include "support/playlist_fakes.h"
#include "support/test_support.h"

namespace vorna::test {

class FilesFixture : public AppFolderFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An element as init_object leaves it (today, volume 1, always valid) with a kind and texts.
    playout_element element(std::uint8_t kind, const std::string& file_name = {},
                            const std::string& second = {});
    // Song n of the archive with a file name and an End cue.
    song_record& song(int n, const std::string& file_name, float end);
    // A break record at a time of day, band name and liner name, with items of the given durations.
    sequence_record& add_break(std::int32_t time_of_day, const std::string& band, const std::string& liner,
                               std::initializer_list<float> durations);
    // Today's main log.
    std::string log() const;

    ManualClock clock{46156.5};  // 2026-05-14 12:00
    std::unique_ptr<ScopedClock> scoped_clock;
    std::unique_ptr<RemoteState> state;
    // The ports of the files and breaks (random-file requests keep their length 42).
    FakeElementMedia media;
    NameDescriber describer;
    FakeRealLengths lengths;
    FakeCalendar calendar;
    FakePlaceholders placeholders;
    FakeMessages message_window;
    FakeProgress progress;
    StoredLengthDraw draw;
    FakeStatistics statistics;
    FakeUploads studio;
    FakeExpectedTimes times;  // handed to the files only by tests that set it
    std::unique_ptr<CommercialBreaks> breaks;
    std::unique_ptr<PlaylistFiles> files;
    std::int32_t today_day = 46156;

    ListFilePorts file_ports() {
        return {media, describer, lengths, calendar, placeholders, message_window, progress};
    }

    // What the ports were asked: messages "title|text", wrong versions "path", offers "name:kind",
    // media opened "file:options".
    std::vector<std::string> messages, wrong_versions, offers, opened;
    bool media_opens = true;
};

}  // namespace vorna::test

// The studio link bound to the running program, with its neighbours.
#include "remote/app/studio_link_subsystem.h"

#include <memory>
#include <string_view>
#include <utility>

#include "remote/main/remote_program_window.h"
#include "remote/songs/song_archive.h"
#include "remote/studiolink/main_commands.h"
#include "remote/studiolink/studiolink_window.h"

namespace vorna {

namespace {

// The received codes of the song archive; before the program exists they keep their defaults.
class ProgramNeighbours final : public LinkNeighbours {
public:
    explicit ProgramNeighbours(std::function<RemoteProgram*()> program) : program_(std::move(program)) {}

    void song_record(std::string_view p) override {
        if (SongArchive* a = archive()) {
            a->handle_song_record(p);
        } else {
            LinkNeighbours::song_record(p);
        }
    }
    void artist_distance(std::string_view p) override {
        if (SongArchive* a = archive()) {
            a->handle_artist_distance(p);
        } else {
            LinkNeighbours::artist_distance(p);
        }
    }
    void song_played(std::string_view p) override {
        if (SongArchive* a = archive()) {
            a->handle_song_played(p);
        } else {
            LinkNeighbours::song_played(p);
        }
    }
    void song_announcement_flag(std::string_view p) override {
        if (SongArchive* a = archive()) {
            a->handle_song_announcement_flag(p);
        } else {
            LinkNeighbours::song_announcement_flag(p);
        }
    }
    void song_announcement_available(std::string_view p) override {
        if (SongArchive* a = archive()) {
            a->handle_file_available(p);
        } else {
            LinkNeighbours::song_announcement_available(p);
        }
    }

private:
    SongArchive* archive() const {
        RemoteProgram* p = program_ ? program_() : nullptr;
        return p ? p->subsystems().songs->archive() : nullptr;
    }

    std::function<RemoteProgram*()> program_;
};

}  // namespace

void install_studio_link(Subsystems& subsystems, std::function<RemoteProgram*()> program) {
    StudioLinkParts parts;
    parts.neighbours = std::make_unique<ProgramNeighbours>(program);
    subsystems.link = make_studio_link(std::move(program), std::move(parts));
}

}  // namespace vorna

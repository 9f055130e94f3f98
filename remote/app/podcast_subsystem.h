// The podcast renderer in the running program: its render list (element list 0 while a render runs)
// bound to the element lists, the commercial breaks and the list files of the playlists, the song
// rotation and the random-file draw, the audio engine's media, the studio link's downloads, the
// download progress window, the message window and the text variables.
//
// Provides itself; the render list is made once every part is attached (wire). The podcast panel,
// the render loop and the voices, the bed and the multi-voice file are not built yet: nothing starts
// a render, and the render list's song announcements, speech and multi-voice parts log that they are
// not built.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <memory>

#include "platform/core/random_source.h"
#include "remote/main/subsystems.h"

namespace vorna {

class PodcastRenderList;

class ProgramPodcast final : public Subsystem {
public:
    ProgramPodcast();
    ~ProgramPodcast() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;

    // The render list; nullptr before the program is wired or without the playlists.
    PodcastRenderList* render_list() { return render_.get(); }

private:
    RemoteProgram* program_ = nullptr;
    SeededRandom random_;
    std::unique_ptr<PodcastRenderList> render_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna

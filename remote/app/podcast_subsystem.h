// The podcast renderer in the running program: its render list (element list 0 while a render runs)
// bound to the element lists, the commercial breaks and the list files of the playlists, the song
// rotation and the random-file draw, the audio engine's media, the studio link's downloads, the
// download progress window, the message window and the text variables.
//
// The render list, the renderer and the panel's logic are made once every part is
// attached (wire), and the podcast panel goes onto the playlist editor's podcast page with the work
// windows. The render is driven from the event loop by the panel; a render still running when the
// program ends is stopped and its file finished before the audio kit goes. Requires the audio engine's
// media, streams and render core (ElementMedia, StreamOpening, RenderAudio), the studio's downloads
// (StudioFileRequests, StudioSideSlots) and their window (DownloadProgress), the song announcements
// (SongAnnouncements), the speech job (SpeechGenerator), the playlists' lists and editor
// (PodcastLists), the text variables (PlaceholderTexts) and the question dialogs (OperatorQuestions),
// found once in wire.
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract).
#pragma once

#include <QPointer>

#include <memory>

#include "platform/core/random_source.h"
#include "platform/hub/delayed_steps.h"
#include "remote/main/subsystems.h"
#include "remote/podcast/podcast_window.h"
#include "remote/settings/message_window.h"

namespace vorna {

class PodcastPanel;
class PodcastRenderList;
class PodcastRenderer;

class ProgramPodcast final : public Subsystem {
public:
    ProgramPodcast();
    ~ProgramPodcast() override;

    void attach(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void wire(RemoteProgram& program) override;
    void startup(StartupStep step) override;

    // The render list; nullptr before the program is wired or without the playlists.
    PodcastRenderList* render_list() { return render_.get(); }
    // nullptr before the program is wired.
    PodcastRenderer* renderer() { return renderer_.get(); }
    PodcastPanel* panel() { return panel_.get(); }
    // nullptr until the work windows are made.
    // The panel, made with the playlist editor's window (built now when it was not yet).
    PodcastWindow* window();

private:
    RemoteProgram* program_ = nullptr;
    SeededRandom random_;
    EventLoopSteps turns_;  // the render's turns and the download wait's checks
    ShownMessages messages_;
    std::unique_ptr<PodcastRenderList> render_;
    std::unique_ptr<PodcastRenderer> renderer_;
    std::unique_ptr<PodcastPanel> panel_;
    QPointer<PodcastWindow> window_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorna

// The studio link in the running program: the link on the program's slices with a host that hands
// the main window's side to LinkPanelWindow (its connection panel, address book and not-connected
// state) and the lists to the frame's list views, the adapters that reach the song archive, the
// element lists, the audio engine and the progress windows through their ports, the remote search and remote folders windows, the link's timers (the once-a-second idle
// check, the keep-alive and the four transfer timers), and what it registers with the frame: the
// socket and connect messages, the address book's list command and menu command 102.
//
// Provides the link's ports (StudioSender, StudioConnection, StudioCommands, StudioSideSlots,
// StudioRemoteAudio) and its own (StudioUploads, StudioFileRequests, StudioFileOffers, RemoteSearchWindows).
// Tests reach the subsystem itself through RemoteProgram::part<ProgramStudioLink>().
//
// Threading contract: the members run on the user-interface thread (the Subsystem contract); the
// transfer threads the link starts own only their slot and report through the message hub.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/named_timer.h"
#include "remote/main/subsystems.h"
#include "remote/studiolink/remote_search_windows.h"
#include "remote/studiolink/studio_link.h"
#include "remote/studiolink/studio_uploads.h"
#include "remote/studiolink/upload_timers.h"

namespace vorna {

class LinkPanelWindow;
class ListViewUploadRows;
class UploadFilesDialog;
class LiveList;
class PlaylistEditor;
struct FramePorts;
class RemoteFoldersWindow;
class RemoteSearchWindow;
class ArchiveHitSources;
class PageHitDestination;

class ProgramStudioLink final : public Subsystem,
                                public StudioUploads,
                                public RemoteSearchWindows,
                                public UploadTimers {
public:
    ProgramStudioLink();
    ~ProgramStudioLink() override;

    void attach(RemoteProgram& program) override;
    void wire(RemoteProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // StudioUploads.
    void upload_list_add(const std::string& path, int kind) override;
    void upload_list_remove(const std::string& path) override;
    bool upload_list_exists() override;
    void offer_file(const std::string& path, int kind) override;
    void request_file(const std::string& name, int kind) override;
    void request_announcement(int kind, const std::string& folder, const std::string& name) override;
    void start_random_file_transfer(int code) override;
    void start_playlist_transfer(int code) override;
    void stop_song_transfer() override;
    void start_song_transfer(int code) override;
    void request_media_delete(const std::string& file_name, int kind, int flag) override;

    // UploadTimers: the four transfer timers.
    void set_timer(TransferTimer which, bool on) override;
    std::string timer_tag(TransferTimer which) const override;

    // RemoteSearchWindows.
    void show_remote_search_window() override;
    void show_remote_folders_window(int tag, const std::string& folder) override;

    StudioLink& link() { return *link_; }
    // nullptr until first shown.
    QWidget* remote_search_window() const;
    QWidget* remote_folders_window() const;
    // The link's timers, nullptr before the start-up's timer step.
    NamedTimer* timer(TransferTimer which) const;
    NamedTimer* serverkeepalive() const { return serverkeepalive_.get(); }

    // --demo-connect: fills the connection panel for the studio simulator and connects.
    void demo_connect();

    class Host;
    class UploadFiles;
    class DeleteOrders;
    class PrelistenOffers;
    class Folders;

private:
    // The main window's side of the link, once the window has its connection panel.
    void wire_panel();

    RemoteProgram* program_ = nullptr;
    // The element lists' editor and live list; nullptr in a program without them.
    PlaylistEditor* playlist_editor_ = nullptr;
    LiveList* live_list_ = nullptr;
    std::unique_ptr<FramePorts> frame_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<ListViewUploadRows> upload_rows_;
    std::unique_ptr<UploadFilesDialog> upload_chooser_;
    std::unique_ptr<UploadFiles> upload_files_;
    std::unique_ptr<DeleteOrders> delete_orders_;
    std::unique_ptr<PrelistenOffers> prelisten_offers_;
    std::unique_ptr<Folders> folders_;
    std::unique_ptr<StudioLink> link_;
    std::unique_ptr<RemoteSearchWindow> search_window_;
    std::unique_ptr<RemoteFoldersWindow> folders_window_;
    // The remote search's hit sources and their destination (made in wire).
    std::unique_ptr<ArchiveHitSources> hit_sources_;
    std::unique_ptr<PageHitDestination> hit_places_;
    std::unique_ptr<LinkPanelWindow> panel_window_;
    std::unique_ptr<NamedTimer> idle_check_;
    std::unique_ptr<NamedTimer> serverkeepalive_;
    std::unique_ptr<NamedTimer> transfer_timers_[4];
    // Where the folder the remote folders window accepts goes (the box of the window that asked).
    int folder_tag_ = 0;
};

}  // namespace vorna

// The studio link's part of the spot program: the link on the program's slices with the program's
// messages, texts, later work and folders, the main window's side of the connection (the
// SpotConnectionView port), the connection panel, the address book and its clicks, the add and send
// buttons, the cover pictures of the main program's cover code on the studio's settings, the link's
// window messages, menu command 304, its timers (the keep-alive, the upload list's offers, the send
// button's blinking) and the demo connection. Provides SpotStudio, the link's StudioSender,
// StudioCommands, StudioFileOffers and StudioFileRequests, and SongCovers. The part is the link's
// upload timer and add-files chooser, and hears of the covers that arrive.
//
// Threading contract: user-interface thread only (the Subsystem contract); the link's own workers
// post to the message hub.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/named_timer.h"
#include "remote/studiolink/upload_file_chooser.h"
#include "remote/studiolink/upload_timers.h"
#include "spot/main/spot_subsystems.h"
#include "spot/studiolink/spot_link_listeners.h"

namespace vorna {

class CoverPictures;
class OpenCustomerCard;
class SpotStudio;
class SpotStudioLink;

class SpotLinkPart final : public SpotSubsystem,
                           public UploadTimers,
                           public UploadFileChooser,
                           public CoverArrivals {
public:
    SpotLinkPart();
    ~SpotLinkPart() override;

    void attach(SpotProgram& program) override;
    void wire(SpotProgram& program) override;
    void require(PortNeeds& needs) const override;
    void startup(StartupStep step) override;
    void end(EndStep step) override;

    // UploadTimers: the upload list's timer (trasferiscinuovi) only; no list timer has a tag.
    void set_timer(TransferTimer timer, bool on) override;
    std::string timer_tag(TransferTimer) const override { return {}; }
    // UploadFileChooser: the add button's chooser over the main window.
    void choose_upload_files(std::function<void(std::vector<std::string> files)> chosen) override;
    // CoverArrivals: the customer card and the break window shown look up their pictures again.
    void cover_received() override;

    // From attach on.
    SpotStudioLink* studio() const { return studio_.get(); }
    // From the start-up's timer step on (nullptr before).
    NamedTimer* serverkeepalive() const { return serverkeepalive_.get(); }
    NamedTimer* trasferiscinuovi() const { return trasferiscinuovi_.get(); }
    NamedTimer* lampeggiatermina() const { return lampeggiatermina_.get(); }

private:
    void make_studio_link();
    void join_main_window();
    void create_timers();
    // The studio the connect button and the menu's save-and-send reach: the one the program's ports
    // hold (this link, unless a stand-in took its place).
    SpotStudio& commanded_studio() const;
    // A click on a row of the address book: that studio into the connection panel and the settings.
    bool take_address_book_row();

    class CoverLink;
    class Host;
    class PackageLoads;
    SpotProgram* program_ = nullptr;
    OpenCustomerCard* customer_card_ = nullptr;  // the customers part's card, from wire on
    std::unique_ptr<Host> host_;
    std::unique_ptr<PackageLoads> package_loads_;
    std::unique_ptr<SpotStudioLink> studio_;
    std::unique_ptr<CoverLink> cover_link_;
    std::unique_ptr<CoverPictures> covers_;
    std::unique_ptr<NamedTimer> serverkeepalive_;
    std::unique_ptr<NamedTimer> trasferiscinuovi_;
    std::unique_ptr<NamedTimer> lampeggiatermina_;
};

}  // namespace vorna

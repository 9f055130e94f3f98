// Ports: what the parts above the studio link do with what it receives or is asked for. They are
// declared here, beside the link that calls them, because the link sits below the parts that provide
// them (the schedule's part and the shell's transfer timers).
//
// Threading contract: user-interface thread only.
#pragma once

namespace vorna {

// The schedule's side of the link: the right click on a row of a list the link does not own, and the
// data files of a package loaded (the schedule's combos and its monthly purge).
class ScheduleLinkEvents {
public:
    virtual ~ScheduleLinkEvents() = default;
    // open_item_popup (list): the pop-up a right click on a row of the list asks for.
    virtual void open_item_popup(int list) = 0;
    virtual void data_files_loaded() = 0;
};

// The news transfer timer trasferiscinotizie: whether it runs; started with a tag (25 fetches the
// selected news, 26 sends them).
class NewsTransfers {
public:
    virtual ~NewsTransfers() = default;
    virtual bool news_transfer_running() const = 0;
    virtual void start_news_transfer(int tag) = 0;
};

// The parts the link joins once the program's parts are there. Each may be null (a link without the
// schedule's page or the shell): the list pop-up, the package's follow-up or the news menu's transfer
// then does nothing.
struct SpotLinkParts {
    ScheduleLinkEvents* schedule = nullptr;
    NewsTransfers* news = nullptr;
};

}  // namespace vorna

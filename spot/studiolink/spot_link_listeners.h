// Ports: what the parts above the studio link do with what it receives or is asked for. They are
// declared here, beside the link that calls them, because the link sits below the parts that provide
// them (the schedule's part and the shell's transfer timers).
//
// Threading contract: user-interface thread only.
#pragma once

#include <string>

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

// The pre-listen's side of the link: a file it asked for arrived (its video 14, midstream tags 17,
// cover 19, or its media of another kind: the transfer kind, the local folder and the file name), and
// the speech voices of a package (Download/VornaSpeechVoices.cfg) are to be read into the speech job.
class PrelistenLinkEvents {
public:
    virtual ~PrelistenLinkEvents() = default;
    virtual void prelisten_file(int kind, const std::string& folder, const std::string& file_name) = 0;
    virtual void load_voice_table() = 0;
};

// The parts the link joins once the program's parts are there. Each may be null (a link without the
// schedule's page, the shell or the pre-listen): the list pop-up, the package's follow-up, the news
// menu's transfer, the voices or the pre-listen's files then go to nobody (the files stay stored).
struct SpotLinkParts {
    ScheduleLinkEvents* schedule = nullptr;
    NewsTransfers* news = nullptr;
    PrelistenLinkEvents* prelisten = nullptr;
};

}  // namespace vorna

// Ports: what the parts above the studio link do with what it receives or is asked for. They are
// declared here, beside the link that calls them, because the link sits below the parts that provide
// them (the schedule's part, the shell's transfer timers, the news tab, the link's own part).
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

// The news tab's side: a news file (kind 23) or the news list listanews.txt (kind 24) arrived at this
// local path.
class NewsFileEvents {
public:
    virtual ~NewsFileEvents() = default;
    virtual void news_file_received(const std::string& path, int kind) = 0;
};

// The random files of a configuration package (Download/VornaRandom.dat) read again.
class RandomFileReload {
public:
    virtual ~RandomFileReload() = default;
    virtual void load_random_files() = 0;
};

// A cover picture (kind 19) arrived: the customer card and the break window shown look up theirs again.
class CoverArrivals {
public:
    virtual ~CoverArrivals() = default;
    virtual void cover_received() = 0;
};

// The operator answered Yes to a disconnect question: the connection stays (the waiting files or the
// changes are being sent), and an exit that waited for the disconnect keeps the program with it.
class DisconnectAnswers {
public:
    virtual ~DisconnectAnswers() = default;
    virtual void connection_kept() = 0;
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
// schedule's page, the shell, the news tab or the pre-listen): the list pop-up, the package's
// follow-up, the news menu's transfer, the news files, the voices or the pre-listen's files then go
// to nobody (the files stay stored).
struct SpotLinkParts {
    ScheduleLinkEvents* schedule = nullptr;
    NewsTransfers* news = nullptr;
    PrelistenLinkEvents* prelisten = nullptr;
    NewsFileEvents* news_files = nullptr;
};

}  // namespace vorna

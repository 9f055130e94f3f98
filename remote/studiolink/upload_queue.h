// The upload queue: the upload list file of the connected studio, the add-files button, send-now, and
// the four transfer timers (the upload list, and the ticked rows of the song, random-file and playlist
// lists), each starting at most one transfer per tick while one of slots 1 to 4 is free.
//
// The list file: one value line per entry, the path (as stored) in double quotes, a comma and the
// transfer kind, CR LF. An entry stays in the list until its file has reached the studio (WM_APP+56
// with bytes sent), the studio says it has it (254), or the file cannot be offered at all (gone from
// its folder, or empty); an offer that fails on the way is offered again later, and an entry whose file
// is on its way is passed over so that the entries behind it move on.
//
// A list timer that comes to a row whose download would overwrite a local copy asks the operator and
// stops there: the timer stays off until the answer, which carries the tick on from that row (other
// list timers start nothing while the question is open).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/records/list_numbers.h"
#include "remote/records/settings_records.h"
#include "remote/records/song_record.h"
#include "remote/studiolink/connection_panel.h"
#include "remote/studiolink/file_transfers.h"
#include "remote/studiolink/upload_file_chooser.h"
#include "remote/studiolink/upload_row_files.h"
#include "remote/studiolink/upload_rows.h"
#include "remote/studiolink/upload_timers.h"

namespace vorna {

class OperatorQuestions;

struct UploadEntry {
    std::string path;  // as stored
    std::int32_t kind = 0;
};

// The entries of a list file in their order (none when it is missing).
std::vector<UploadEntry> read_upload_list(const std::string& list_file);
// Adds the entry unless the path is listed already; nothing when the file (local_path of the stored
// path) does not exist. A path holding a double quote cannot be read back and is not added (logged).
void upload_list_add(const std::string& path, std::int32_t kind, const std::string& list_file);
// Removes every entry with exactly that path; the file is rewritten only when one was removed (an
// emptied list stays as an empty file).
void upload_list_remove(const std::string& path, const std::string& list_file);
// The kind of a file added with the add-files button: ".txt" 17, ".jpg", ".jpe", ".png" 19, else 4
// (by the first four characters of the lower-case extension).
std::int32_t upload_kind_of(std::string_view file_name);

// The cover picture of a song in the studio configuration's cover folder, as the song timer offers it
// (kind 19): the first existing file of the bases artist + " - " + title, the same without bracket
// groups, album, artist (each cleaned to a file name), each with ".jpg", ".png", ".jpeg" in that
// order. The stored path, "" when the folder or every file is missing.
std::string song_cover_file(const song_record& song, const studio_settings_block& studio);
// One announcement file of a song in the announcement folder, as the song timer offers it (kind 20):
// the first by name (letter case ignored) of the files named artist + " - " + title + "_" + word
// + anything, else artist + "_" + word + anything. The stored path, "" when there is none.
std::string song_announcement_file(const song_record& song, const studio_settings_block& studio,
                                   const std::string& word);

// What the queue takes of the rest of the program; each may be null: no timer is switched (timers),
// the add-files button does nothing (chooser), the list timers find no ticked rows (rows) and no
// files (files), and a list timer's question counts as cancelled, 2 (questions).
struct UploadQueuePorts {
    UploadTimers* timers = nullptr;
    UploadFileChooser* chooser = nullptr;
    UploadRows* rows = nullptr;
    UploadRowFiles* files = nullptr;
    // The question with the four buttons of texts 544, 545, 547 and 64 (answers 11..14).
    OperatorQuestions* questions = nullptr;
};

class UploadQueue {
public:
    UploadQueue(FileTransfers& transfers, LinkSession& session, UploadQueuePorts ports = {});

    const std::string& list_file() const;
    bool upload_list_exists() const;
    void add(const std::string& path, std::int32_t kind);
    void remove(const std::string& path);

    void cmdaggiungi_Click();
    void cmdtermina_Click();
    void trasferiscinuovi_Timer();
    void trasferiscicanzoni_Timer();
    void trasferiscicasuali_Timer();
    void trasferisciplaylist_Timer();
    // A transfer command of the operator starts: the remembered answer is forgotten.
    void clear_transfer_answer() { remembered_answer_ = 0; }
    std::int32_t remembered_answer() const { return remembered_answer_; }

private:
    // One list timer: its list, whether it downloads, the rows' files (by key; "" for a row that is
    // not eligible), the download folder and the question's text, whether the remembered answer lets
    // it ask, and the act, which starts the row's transfer and says whether it did (false: skipped).
    struct ListTimer {
        TransferTimer timer = TransferTimer::trasferiscicanzoni;
        int list = 0;
        bool download = false;
        std::function<std::string(std::int32_t key)> file_of;
        std::string folder;    // stored form
        std::string question;  // after the local path and a line break
        std::function<bool()> ask_again;
        std::function<bool(std::int32_t key, const std::string& file)> act;
    };

    bool small_slot_free() const;  // one of slots 1..4
    // The common frame of the list timers.
    void list_tick(const ListTimer& t);
    void next_rows(const ListTimer& t);
    void rearm(const ListTimer& t);
    ListTimer list_timer(TransferTimer timer, int list, const std::string& download_tag,
                         const std::string& folder, const std::string& question) const;
    int download_answer(const ListTimer& t, const std::string& file) const;
    void set_timer(TransferTimer timer, bool on);
    std::vector<std::int32_t> ticked_keys(int list) const;
    void ask_with_buttons(const std::string& text, std::function<void(int answer)> answer);

    FileTransfers& transfers_;
    LinkSession& session_;
    UploadQueuePorts ports_;
    std::int32_t remembered_answer_ = 0;
    bool asking_ = false;  // a list timer's question is open
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vorna

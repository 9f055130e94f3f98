// The upload list file, the add-files and send-now buttons and the four transfer timers.
#include "remote/studiolink/upload_queue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/records/vb_format.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/operator_questions.h"
#include "remote/songs/covers.h"
#include "remote/studiolink/link_files.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

namespace {

// The name of a queue timer, as its procedure's error line names it.
const char* timer_name(TransferTimer t) {
    // The names are the timers' own spelling, since next_rows appends "_Timer" to them for the
    // error line. A value outside the four cases gives an empty name.
    switch (t) {
        case TransferTimer::trasferiscicanzoni:
            return "trasferiscicanzoni";
        case TransferTimer::trasferisciplaylist:
            return "trasferisciplaylist";
        case TransferTimer::trasferiscicasuali:
            return "trasferiscicasuali";
        case TransferTimer::trasferiscinuovi:
            return "trasferiscinuovi";
    }
    return "";
}

constexpr const char* kCrLf = "\r\n";

// Takes a path in stored form and looks at its local counterpart. A folder or a path that cannot
// be read counts as absent, because S_ISREG is required as well as a successful stat.
bool exists(const std::string& stored) {
    struct stat st {};
    return ::stat(local_path(stored).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of a row through a lookup of the row files, "" when it has none (or there are no files).
std::string file_by(UploadRowFiles* files,
                    bool (UploadRowFiles::*lookup)(std::int32_t key, std::string& file), std::int32_t key) {
    std::string file;
    // The text is cleared when the lookup fails, so whatever a failed lookup left in it cannot
    // pass for a file name. Callers treat "" as a row to skip.
    if (!files || !(files->*lookup)(key, file)) file.clear();
    return file;
}

// One line per entry, the path in quotes and then the kind, as in "\Songs\a.mp3",4. Quotes inside
// a path are not escaped, which is why upload_list_add refuses such paths. read_upload_list must
// be able to read back what is written here.
std::string list_text(const std::vector<UploadEntry>& entries) {
    std::string text;
    for (const auto& e : entries) text += "\"" + e.path + "\"," + std::to_string(e.kind) + kCrLf;
    return text;
}

}  // namespace

// ---- the list file --------------------------------------------------------------------------------

std::vector<UploadEntry> read_upload_list(const std::string& list_file) {
    std::vector<UploadEntry> entries;
    if (list_file.empty()) return entries;
    for (const std::string& line : text_file_lines(list_file)) {
        const auto fields = value_line_fields(line);
        if (fields.empty() || fields[0].empty()) continue;
        // A line with a path but no second field gets kind 0. A kind that gives no value drops
        // only that line, and the rest of the list is still read. As add and remove rewrite the
        // file from the entries read here, a dropped line disappears from the file at the next
        // rewrite.
        const std::optional<std::int32_t> kind = fields.size() > 1 ? vb_val_long(fields[1]) : 0;
        if (!kind) {
            write_debug_log("Upload list " + list_file + ": line refused, kind out of range: " + line);
            continue;
        }
        entries.push_back({fields[0], *kind});
    }
    return entries;
}

// Queues a path once, in stored form, and only while its file exists. No exception leaves this
// function, and the caller is not told whether the entry went in.
void upload_list_add(const std::string& path, std::int32_t kind, const std::string& list_file) {
    try {
        if (list_file.empty() || !exists(path)) return;
        if (path.find('"') != std::string::npos) {
            write_debug_log("Not queued, the path holds a double quote: " + path);
            return;
        }
        std::vector<UploadEntry> entries = read_upload_list(list_file);
        for (const auto& e : entries) {
            // The path alone decides what is a duplicate, and the first kind stays: a path queued
            // with 4 and added again with 17 remains 4. The comparison is exact, so a different
            // letter case makes a second entry.
            if (e.path == path) return;
        }
        entries.push_back({path, kind});
        replace_file_text(list_file, list_text(entries));
    } catch (...) {
    }
}

void upload_list_remove(const std::string& path, const std::string& list_file) {
    try {
        if (list_file.empty()) return;
        struct stat st {};
        if (::stat(list_file.c_str(), &st) != 0) return;
        std::vector<UploadEntry> entries = read_upload_list(list_file);
        const auto before = entries.size();
        std::erase_if(entries, [&](const UploadEntry& e) { return e.path == path; });
        // The file is written again only when an entry really went. Removing the last one writes a
        // list without entries, which trasferiscinuovi_Timer deletes on a later tick.
        if (entries.size() != before) replace_file_text(list_file, list_text(entries));
    } catch (...) {
    }
}

std::string song_cover_file(const song_record& song, const studio_settings_block& studio) {
    const std::string folder = upload_folder(19, studio);
    std::error_code ec;
    // The error_code form of is_directory reports a missing or unreadable folder as false instead
    // of throwing, so such a folder simply means no cover.
    if (folder.empty() || !std::filesystem::is_directory(local_folder(folder), ec)) return {};
    return song_cover_in_folder(song, folder);
}

std::string song_announcement_file(const song_record& song, const studio_settings_block& studio,
                                   const std::string& word) {
    const std::string folder = upload_folder(20, studio);
    const std::string artist = read_field(song.artist);
    // Without an artist the second search text would be just "_" and the word, which belongs to no
    // particular artist.
    if (folder.empty() || artist.empty()) return {};
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(local_folder(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified. Sorting without regard to case makes the choice repeatable
    // when several files begin with the wanted text.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ansi_lower_case(a) < ansi_lower_case(b);
    });
    // The song's own announcement is tried against every name before the artist's general one.
    // With artist "Duo", title "Rain" and word "intro", a file "duo - rain_intro2.mp3" wins over
    // "Duo_intro.mp3", although the match is only on the beginning of the name and ignores case.
    for (const std::string& start :
         {artist + " - " + read_field(song.title) + "_" + word, artist + "_" + word}) {
        const std::string wanted = ansi_lower_case(start);
        for (const std::string& name : names) {
            if (ansi_lower_case(name).rfind(wanted, 0) == 0) return folder + name;
        }
    }
    return {};
}

std::int32_t upload_kind_of(std::string_view file_name) {
    // Only the dot and three characters are kept, so ".jpeg" becomes ".jpe" and is recognised as a
    // picture below, while ".text" becomes ".tex" and falls through to kind 4.
    std::string extension = path_extension(file_name).substr(0, 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented characters can be where char is signed.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".txt") return 17;
    if (extension == ".jpg" || extension == ".png" || extension == ".jpe") return 19;
    return 4;
}

// ---- the queue ------------------------------------------------------------------------------------

UploadQueue::UploadQueue(FileTransfers& transfers, LinkSession& session, UploadQueuePorts ports)
    : transfers_(transfers), session_(session), ports_(ports) {}

void UploadQueue::set_timer(TransferTimer timer, bool on) {
    if (ports_.timers) ports_.timers->set_timer(timer, on);
}

// Without the rows port the result is empty, so a list timer finds nothing to do and rearm leaves
// it off.
std::vector<std::int32_t> UploadQueue::ticked_keys(int list) const {
    return ports_.rows ? ports_.rows->ticked_keys(list) : std::vector<std::int32_t>();
}

void UploadQueue::ask_with_buttons(const std::string& text, std::function<void(int answer)> answer) {
    // With nobody to ask, the answer 2 comes at once, before this call returns. Being neither 11
    // nor 12, it makes the songs and random downloads pass over the row.
    if (!ports_.questions) {
        answer(2);
        return;
    }
    const LinkHost& host = transfers_.link().host();
    ports_.questions->ask_with_buttons(
        text, host.text(544) + "|" + host.text(545) + "|" + host.text(547) + "|" + host.text(64),
        std::move(answer));
}

const std::string& UploadQueue::list_file() const { return session_.upload_list_path; }

bool UploadQueue::upload_list_exists() const {
    struct stat st {};
    return !list_file().empty() && ::stat(list_file().c_str(), &st) == 0;
}

void UploadQueue::add(const std::string& path, std::int32_t kind) {
    upload_list_add(path, kind, list_file());
}
void UploadQueue::remove(const std::string& path) { upload_list_remove(path, list_file()); }

bool UploadQueue::small_slot_free() const {
    // Of the side slots only 1 to 4 are looked at here. The list timers and the new-files timer
    // share this test, so they compete for the same four.
    for (int i = 1; i <= 4; ++i) {
        if (transfers_.link().slot_free(i)) return true;
    }
    return false;
}

void UploadQueue::cmdaggiungi_Click() {
    guarded("cmdaggiungi_Click", [&] {
        if (!ports_.chooser) return;
        // The answer may come long after this click, even after the queue is destroyed. The weak
        // pointer to alive_ tells the callback whether this still exists, so it must be tested
        // before a member is touched.
        ports_.chooser->choose_upload_files([this, alive = std::weak_ptr<void>(alive_)](
                                                std::vector<std::string> files) {
            if (alive.expired() || files.empty()) return;
            // The outer guard has ended by the time the files arrive, so the callback needs its
            // own.
            guarded("cmdaggiungi_Click", [&] {
                // The folder of the first chosen file is kept in the settings. The chooser hands
                // over local paths, while the settings and the upload list hold stored ones, hence
                // the conversions here and below.
                write_field(transfers_.link().settings().last_folder[0],
                            stored_path(path_folder(files.front())));
                for (const std::string& local : files) {
                    if (path_file_name(local).empty()) continue;
                    add(stored_path(local), upload_kind_of(path_file_name(local)));
                }
            });
        });
    });
}

void UploadQueue::cmdtermina_Click() {
    guarded("cmdtermina_Click", [&] {
        if (!upload_list_exists()) return;
        // The timer goes on before the first tick is run by hand, so that a tick which finds the
        // list gone can still switch it off. In the reverse order the timer would end up on.
        set_timer(TransferTimer::trasferiscinuovi, true);
        trasferiscinuovi_Timer();
    });
}

// Each tick reads the list afresh and walks it until one entry settles the tick. Entries stay in
// the file while they are being sent, so an interrupted transfer is offered again later.
void UploadQueue::trasferiscinuovi_Timer() {
    guarded("trasferiscinuovi_Timer", [&] {
        if (!upload_list_exists()) {
            set_timer(TransferTimer::trasferiscinuovi, false);
            return;
        }
        const std::vector<UploadEntry> entries = read_upload_list(list_file());
        if (entries.empty()) {
            // The timer is left on here. The next tick finds no file and takes the branch above,
            // which switches it off.
            delete_file_quietly(list_file());
            return;
        }
        const UploadEntry* last = nullptr;
        bool any_exists = false;
        for (const UploadEntry& e : entries) {
            last = &e;
            write_debug_log("Processing " + e.path + " - " + std::to_string(e.kind));
            // A missing file is passed over without being removed, so it does not hold up the
            // entries behind it.
            if (!exists(e.path)) continue;
            any_exists = true;
            write_debug_log("Try to send " + e.path + " - " + std::to_string(e.kind));
            if (!small_slot_free()) return;  // the entry waits for a later tick
            switch (transfers_.offer_file(e.path, e.kind)) {
                case OfferResult::in_transfer:
                    continue;  // on its way: the next entry may go
                case OfferResult::not_found:
                case OfferResult::empty:
                case OfferResult::unreadable:
                    write_debug_log("Remove from list " + e.path + " - " + std::to_string(e.kind));
                    // These results mean that offering the file again would bring nothing, so the
                    // entry leaves the list. The tick ends here and the next one reads the
                    // shortened list.
                    remove(e.path);
                    return;
                case OfferResult::sent:
                case OfferResult::queued:
                case OfferResult::no_slot:
                case OfferResult::failed:
                    return;  // removed when it has arrived; offered again otherwise
            }
        }
        // Reached with nothing present, the list loses its last entry only. Three entries whose
        // files are all gone therefore take three ticks to clear, from the end to the start.
        if (!any_exists && last) {
            write_debug_log("Remove from list " + last->path + " - " + std::to_string(last->kind));
            remove(last->path);
        }
    });
}

// ---- the list timers ------------------------------------------------------------------------------

void UploadQueue::list_tick(const ListTimer& t) {
    if (asking_) return;  // a question of a list timer is open: its answer carries that tick on
    // The timer is off while the rows are worked on, and only rearm switches it on again. When a
    // question is open the return above comes first, so another list's timer keeps its state and
    // can try again.
    set_timer(t.timer, false);
    if (small_slot_free()) {
        next_rows(t);
    } else {
        rearm(t);
    }
}

// The tick goes through the ticked rows in their order until one starts its transfer. A download
// that would overwrite a local copy asks first, unless the remembered answer settles it; the question
// stops the tick, and its answer carries it on from that row (the timer stays off meanwhile).
void UploadQueue::next_rows(const ListTimer& t) {
    // ticked_keys returns a copy, so unticking rows inside the loop does not disturb the walk.
    for (const std::int32_t key : ticked_keys(t.list)) {
        // The tick is taken away before the outcome is known. A row without a file is thus not met
        // again, and when next_rows is called after an answer it starts with the rows not yet
        // handled.
        if (ports_.rows) ports_.rows->untick(t.list, key);
        const std::string file = t.file_of(key);
        if (file.empty()) continue;
        if (t.download && t.ask_again() && exists(t.folder + file)) {
            // Set before the question is put, because without a questions port the answer runs
            // inside the call and clears the flag. Set afterwards, it would stay true and block
            // the list timers.
            asking_ = true;
            ask_with_buttons(local_path(t.folder + file) + kCrLf + t.question,
                             [this, t, key, file, alive = std::weak_ptr<void>(alive_)](int answer) {
                                 if (alive.expired()) return;
                                 asking_ = false;
                                 guarded(timer_name(t.timer) + std::string("_Timer"), [&] {
                                     // Kept for later rows and ticks, and shared by the three list
                                     // timers. It must be stored before act runs, since act reads
                                     // it to decide about this very row.
                                     remembered_answer_ = answer;
                                     if (t.act(key, file)) {
                                         rearm(t);
                                     } else {
                                         next_rows(t);
                                     }
                                 });
                             });
            return;
        }
        // act returns true when it has dealt with the row, which ends the tick, and false when the
        // row was declined, which moves on to the next one.
        if (t.act(key, file)) break;
    }
    rearm(t);
}

void UploadQueue::rearm(const ListTimer& t) {
    // With rows still ticked the timer fires again for the next one; with none left it stays off.
    if (!ticked_keys(t.list).empty()) set_timer(t.timer, true);
}

// A list timer; its tag names the download command (else it uploads).
UploadQueue::ListTimer UploadQueue::list_timer(TransferTimer timer, int list, const std::string& download_tag,
                                               const std::string& folder, const std::string& question) const {
    ListTimer t;
    t.timer = timer;
    t.list = list;
    t.download = ports_.timers && ports_.timers->timer_tag(timer) == download_tag;
    t.folder = folder;
    t.question = question;
    return t;
}

// The answer of a download of the songs or random files: 11 without a local copy, else the
// remembered one (the operator's answer, when the copy made the timer ask).
int UploadQueue::download_answer(const ListTimer& t, const std::string& file) const {
    // The 11 for a file without a local copy lets it be fetched even if the remembered answer,
    // given for another file, was a refusal.
    return exists(t.folder + file) ? remembered_answer_ : 11;
}

void UploadQueue::trasferiscicanzoni_Timer() {
    guarded("trasferiscicanzoni_Timer", [&] {
        LinkHost& host = transfers_.link().host();
        // Chosen anew at each tick: while the search list is visible its ticks count, otherwise
        // those of the song list.
        const int list = ports_.rows && ports_.rows->song_search_list_visible() ? list_number::song_search
                                                                                : list_number::songs;
        ListTimer t = list_timer(TransferTimer::trasferiscicanzoni, list, "3", "\\Download\\Songs\\",
                                 host.text(14) + kCrLf + host.text(594) + " ?");
        // Only 12 is taken as settling later rows too. After 11 the present file is overwritten,
        // but the next one with a local copy asks again.
        t.ask_again = [this] { return remembered_answer_ != 12; };
        t.file_of = [this](std::int32_t song) {
            return song > 0 && ports_.files ? ports_.files->song_file_name(song) : std::string();
        };
        // t is copied before act is assigned, so the copy inside has no act of its own. The
        // function may read the plain fields such as download and folder, but must not call t.act.
        // The copy also outlives this method while a question is open.
        t.act = [this, t](std::int32_t song, const std::string& file) {
            if (t.download) {
                const int answer = download_answer(t, file);
                if (answer != 11 && answer != 12) return false;
                transfers_.request_file(file, 3);
                transfers_.request_file(file, 17);
                // The settings' video option: the song's video comes too.
                if (transfers_.link().settings().prelisten_autoplay_1 != 0) transfers_.request_file(file, 14);
                if (ports_.files) ports_.files->mark_song_download(song);
                // The announcement is asked for by song number, not by file name, unlike the other
                // requests for this song.
                transfers_.request_file(std::to_string(song), 20);
                return true;
            }
            // The results of these offers are not looked at. The row is already unticked, so a
            // file that could not go is not tried again by this timer.
            transfers_.offer_file(file, 3);
            transfers_.offer_file(path_base_name(file) + ".mp4", 14);
            if (ports_.files) {
                const std::string cover = ports_.files->song_cover_path(song);
                if (!cover.empty()) transfers_.offer_file(cover, 19);
                const std::string announcement = ports_.files->song_announcement_path(song);
                if (!announcement.empty()) transfers_.offer_file(announcement, 20);
            }
            return true;
        };
        list_tick(t);
    });
}

void UploadQueue::trasferiscicasuali_Timer() {
    guarded("trasferiscicasuali_Timer", [&] {
        ListTimer t = list_timer(TransferTimer::trasferiscicasuali, list_number::random_files, "704",
                                 "\\Download\\Random\\", transfers_.link().host().text(290));
        t.ask_again = [this] { return remembered_answer_ != 12; };
        // The key of a row in this list is a category, and the file comes from the row files port.
        // Without that port the name is empty and the row is skipped.
        t.file_of = [this](std::int32_t category) {
            return file_by(ports_.files, &UploadRowFiles::random_file_of, category);
        };
        t.act = [this, t](std::int32_t, const std::string& file) {
            if (t.download) {
                const int answer = download_answer(t, file);
                if (answer != 11 && answer != 12) return false;
                transfers_.request_file(file, 6);
                transfers_.request_file(file, 17);
                return true;
            }
            transfers_.offer_file(file, 6);
            return true;
        };
        list_tick(t);
    });
}

void UploadQueue::trasferisciplaylist_Timer() {
    guarded("trasferisciplaylist_Timer", [&] {
        ListTimer t = list_timer(TransferTimer::trasferisciplaylist, list_number::edit, "30",
                                 "\\Download\\AudioFiles\\", transfers_.link().host().text(290));
        // Here 12 and 13 both end the asking: with 12 the copy is overwritten, with 13 the row is
        // passed over. The songs and random timers stop asking at 12 alone.
        t.ask_again = [this] { return remembered_answer_ < 12; };
        t.file_of = [this](std::int32_t element) {
            return file_by(ports_.files, &UploadRowFiles::playlist_audio_file, element);
        };
        t.act = [this, t](std::int32_t, const std::string& file) {
            if (t.download) {
                if (remembered_answer_ == 13) return false;
                transfers_.request_file(file, 4);
                return true;
            }
            transfers_.offer_file(file, 4);
            return true;
        };
        list_tick(t);
    });
}

}  // namespace vorna

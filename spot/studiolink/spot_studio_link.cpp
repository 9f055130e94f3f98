// The spot program's studio link: profile, folders by kind, connect and disconnect, the end of the
// control connection, packing and unpacking, and the link's part of the message hub.
#include "spot/studiolink/spot_studio_link.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/records/time_helpers.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "platform/zip/zip_archive.h"
#include "remote/records/command_codes.h"
#include "remote/records/window_messages.h"
#include "remote/settings/config_package.h"
#include "remote/settings/settings_files.h"
#include "remote/studiolink/link_files.h"
#include "remote/studiolink/link_profile.h"
#include "remote/studiolink/record_senders.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr int kListAddressBook = 25;
constexpr int kListNews = 3;
// Progress rows exist for slots 1 to 10 only; a transfer on a higher slot, such as a tail on slot
// 11 to 30, runs without a row.
constexpr int kLastTransferRow = 10;
// "The schedule data could not be sent to the studio. ..." (save-and-send offered nothing).
constexpr int kNotSentText = 1339;

// True for a regular file only: a folder of that name counts as missing.
bool file_is_there(const std::string& local) {
    struct stat st {};
    return ::stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives -1 for a missing file or one that is not regular, which keeps it apart from 0, an empty
// file.
std::int64_t file_length(const std::string& local) {
    struct stat st {};
    if (::stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

// The three data files by their name in <App>/Download/Sequences/.
constexpr const char* kDataFiles[] = {"Customers.dat", "Sequences.dat", "Banners.dat"};

// Copies a file through a temporary name beside the target, renamed when whole.
bool copy_whole(const std::string& from, const std::string& to) {
    std::error_code ec;
    // The temporary name is in the target's own folder, so the rename replaces the target in one
    // step. A copy cut off midway leaves a .part file and the old target; the next copy overwrites
    // that .part file.
    const std::string temporary = to + ".part";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::rename(temporary, to, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

}  // namespace

// ---- the host: the program's host, with the connection's end and the main window's side ----------

class SpotStudioLink::Host final : public LinkHost {
public:
    // Both references are borrowed, so the owner and the program's host must outlive this object.
    // Calls go three ways: to the program's host, to the owner for the connection's end and the
    // program values, and to the main window's view, where they do nothing when there is none.
    explicit Host(SpotStudioLink& owner) : owner_(owner), program_(owner.program_host_) {}

    void show_message(const std::string& title, const std::string& text, int kind) override {
        program_.show_message(title, text, kind);
    }
    std::string text(int n) const override { return program_.text(n); }
    void after(int ms, std::function<void()> then) override { program_.after(ms, std::move(then)); }
    bool start_worker(const std::string& name, std::function<void(std::int32_t)> entry,
                      std::int32_t slot) override {
        return program_.start_worker(name, std::move(entry), slot);
    }
    // The link reports the end of the control connection here, and the owner then keeps unsent
    // changes and empties its tables.
    void control_connection_closed() override { owner_.control_connection_closed(); }
    void place_transfer_window() override { program_.place_transfer_window(); }
    void hide_connecting_notice() override { program_.hide_connecting_notice(); }
    void focus_control(const std::string& name) override {
        if (SpotConnectionView* v = view()) v->focus_control(name);
    }
    void show_connected_state() override {
        if (SpotConnectionView* v = view()) v->show_connected_state();
    }
    void set_login_label(const std::string& text) override {
        if (SpotConnectionView* v = view()) v->set_login_label(text);
    }
    void fill_address_book(const std::vector<AddressBookRow>& rows) override {
        if (SpotConnectionView* v = view()) v->fill_address_book(rows);
    }
    std::optional<AddressBookRow> selected_address_book_row() override {
        SpotConnectionView* v = view();
        return v ? v->selected_address_book_row() : std::nullopt;
    }
    void set_panel_texts(const AddressBookRow& row) override {
        if (SpotConnectionView* v = view()) v->set_panel_texts(row);
    }
    void make_folders() override { program_.make_folders(); }
    std::string program_file_name() const override { return owner_.values_.program_file_name; }
    std::string program_version() const override { return owner_.values_.program_version; }

private:
    // Read from the ports at each call and possibly null, so each use above tests it first.
    SpotConnectionView* view() const { return owner_.ports_.view; }

    SpotStudioLink& owner_;
    LinkHost& program_;
};

// ---- construction ----------------------------------------------------------------------------

SpotStudioLink::SpotStudioLink(SpotLinkTables tables, SpotDataFiles& data, LinkHost& host, SpotLinkPorts ports,
                               SpotLinkValues values)
    : t_(tables), data_(data), program_host_(host), ports_(ports), values_(std::move(values)), folders_(t_.config) {
    // Built before the StudioLink, which is given this host below.
    host_ = std::make_unique<Host>(*this);
    StudioLinkSetup s;
    s.profile = spot_link_profile();
    s.profile.options.password_key = values_.password_key;
    s.program = &spot_remote_profile();
    s.transfer_ports.folders = &folders_;
    s.transfer_ports.fields = this;
    s.queue.timers = ports_.upload_timers;
    s.queue.chooser = ports_.upload_chooser;
    link_ = std::make_unique<StudioLink>(t_.link, t_.config, *host_, std::move(s));
    ConnectionPanel& panel = link_->panel();
    panel.before_logout = [this] {
        // Reads and clears the flag in one step, so one confirmed logout cannot also confirm a
        // later one.
        const bool confirmed = logout_confirmed_;
        logout_confirmed_ = false;
        return confirmed;
    };
    panel.after_login_cleanup = [this] {
        // Without a main window there are no local data shown to clear.
        if (ports_.view) ports_.view->clear_local_data(0);
    };
}

SpotStudioLink::~SpotStudioLink() {
    // Reverse of construction: the link works with the host, so it has to go first.
    link_.reset();
    host_.reset();
}

// Finds the customer a spot (kind 18) belongs to, by searching every card for its file name
// without the folder. The first named customer with a matching kind 4 slot wins, and the
// comparison is exact, so upper and lower case count. Another kind, or a file on no card, gives an
// empty string and not an empty optional.
std::optional<std::string> SpotStudioLink::offer_extra_field(const std::string& path, int kind) const {
    if (kind != 18) return std::string();
    const std::string file = path_file_name(path);
    for (const customer_record& c : t_.breaks.customer_table) {
        if (read_field(c.name).empty()) continue;
        for (int slot = kFirstSpotSlot; slot <= kLastSpotSlot; ++slot) {
            const playout_element& e = c.slots[slot];
            if (e.kind == 4 && read_field(e.file_name) == file) return read_field(c.name);
        }
    }
    return std::string();
}

// ---- SpotStudio: connecting ----------------------------------------------------------------

bool SpotStudioLink::connected() const { return link_->connection_slots().connected(0); }

// The flag counts only while slot 0 is connected, so a value left in a closed slot does not read
// as logged in.
bool SpotStudioLink::logged_in() const {
    return connected() && (link_->connection_slots().flags(0) & slot_flag::logged_in) != 0;
}

void SpotStudioLink::connect_or_disconnect() {
    guarded("connect_or_disconnect", [&] {
        ConnectionSlots& slots = link_->connection_slots();
        // A connect still under way also goes to the panel, so the questions are asked only about
        // an established connection.
        if (!slots.connected(0) || slots.connecting(0)) {
            link_->panel().connect_or_disconnect();
            return;
        }
        disconnect_questions();
    });
}

// Wraps then, so that a yes first reports connection_kept and the caller's own step follows.
// Without a view the wrapper runs at once with 0, so callers must allow for then running before
// ask returns.
void SpotStudioLink::ask(const std::string& caption, const std::string& text, int flags,
                         std::function<void(int)> then) {
    // A yes keeps the connection (the waiting files or the changes are being sent).
    auto answered = [this, then = std::move(then)](int answer) {
        if (answer == 6 && ports_.disconnect) ports_.disconnect->connection_kept();
        if (then) then(answer);
    };
    if (ports_.view) {
        ports_.view->ask_question(caption, text, flags, std::move(answered));
    } else {
        answered(0);  // nobody to answer: nothing is let go
    }
}

// Chains up to two questions, first about waiting uploads, then about modified data, and logs out
// when neither is answered yes. Without a view both get 0: the upload question falls through to
// the second one, discard_on_close_ stays false, the logout follows, and the closing connection
// writes the recovery copy.
void SpotStudioLink::disconnect_questions() {
    const std::weak_ptr<char> alive = alive_;
    const auto modified_question = [this, alive] {
        const SpotDataTables& s = t_.spot;
        // Nothing modified means nothing to lose, so the logout needs no second question.
        if (s.customers_modified == 0 && s.sequences_modified == 0 && s.banners_modified == 0) {
            logout();
            return;
        }
        ask(host_->text(44), host_->text(578) + kCrLf + host_->text(579), 0x23, [this, alive](int answer) {
            if (alive.expired()) return;
            guarded("connect_or_disconnect", [&] {
                if (answer == 6) {
                    // Returns without a logout, because the package still needs the connection.
                    save_zip_send();
                    return;
                }
                // No or cancel: the operator lets the changes go; without an answer they are kept in
                // the recovery copy.
                discard_on_close_ = answer == 7 || answer == 2;
                // control_connection_closed reads discard_on_close_, so the flag has to be set
                // before this call.
                logout();
            });
        });
    };
    if (upload_list_exists()) {
        write_debug_log(host_->text(1177));
        ask(values_.program_file_name, host_->text(1177), 0x24,
            [this, alive, modified_question](int answer) {
                if (alive.expired()) return;
                write_debug_log(std::to_string(answer));
                guarded("connect_or_disconnect", [&] {
                    if (answer == 6) {
                        // The waiting files are sent now and the connection stays; the modified
                        // data are not asked about in this round.
                        if (ports_.view) ports_.view->click_cmdtermina();
                        return;
                    }
                    // Reached by a no and also by 0, when nobody could answer.
                    modified_question();
                });
            });
        return;
    }
    modified_question();
}

// Uses the panel's connect toggle with the questions already answered; before_logout picks the
// flag up. It is cleared again afterwards in case the panel did not call before_logout, so that it
// cannot confirm a later logout.
void SpotStudioLink::logout() {
    logout_confirmed_ = true;
    link_->panel().connect_or_disconnect();
    logout_confirmed_ = false;
}

void SpotStudioLink::tbvornastudionome_Change(std::string_view text) {
    link_->panel().tbvornastudionome_Change(text);
}
void SpotStudioLink::tbvornastudioip_Change(std::string_view text) {
    link_->panel().tbvornastudioip_Change(text);
}
void SpotStudioLink::tbvornastudioporta_KeyUp(std::string_view text) {
    link_->panel().tbvornastudioporta_KeyUp(text);
}
void SpotStudioLink::tbvornastudiopassword_Change(std::string_view text) {
    link_->panel().tbvornastudiopassword_Change(text);
}
void SpotStudioLink::address_book_row_clicked(const AddressBookRow& row) {
    link_->panel().address_book_row_clicked(row);
}
void SpotStudioLink::rubrica_aggiorna() { link_->panel().rubrica_aggiorna(); }
void SpotStudioLink::rubrica_elimina() { link_->panel().rubrica_elimina(); }

// ---- the end of the control connection ----------------------------------------------------

std::string SpotStudioLink::recovery_folder() { return app_path("Recovery\\"); }

// One of the three files is enough, since a copy may hold only the files that existed when it was
// made.
bool SpotStudioLink::recovery_waiting() const {
    for (const char* name : kDataFiles)
        if (file_is_there(recovery_folder() + name)) return true;
    return false;
}

// Copies the data files from Download\Sequences to the recovery folder. A false saved makes the
// result false from the start, yet the files are copied all the same, as an incomplete set is
// better than none. A data file that does not exist is skipped and does not count as a failure.
bool SpotStudioLink::copy_to_recovery(bool saved) {
    std::error_code ec;
    fs::create_directories(recovery_folder(), ec);
    bool copied = saved;
    for (const char* name : kDataFiles) {
        const std::string from = app_path("Download\\Sequences\\") + name;
        // The copy stands to the left of &&, so it also runs after an earlier file failed.
        if (file_is_there(from)) copied = copy_whole(from, recovery_folder() + name) && copied;
    }
    write_debug_log(copied
                        ? "The changes not sent to the studio are kept in " + recovery_folder()
                        : "The changes not sent to the studio could not all be kept in " + recovery_folder());
    return copied;
}

void SpotStudioLink::remove_recovery_copy() {
    std::error_code ec;
    // A file that is already gone is no error, so this may be called when there is no copy or only
    // part of one.
    for (const char* name : kDataFiles) fs::remove(recovery_folder() + name, ec);
}

// Writes the tables in memory to the data files first and copies those, so it has to run while the
// tables still hold the changes.
void SpotStudioLink::keep_recovery_copy() {
    guarded("keep_recovery_copy", [&] {
        // Every saver runs, also after one failed ("&", not "&&").
        const bool saved =
            data_.save_customers_file() & data_.save_sequences_file() & data_.save_banners_file();
        copy_to_recovery(saved);
    });
}

// Leaves the program with empty tables and cleared flags after slot 0 has closed, whether by
// logout or by a lost connection. After a lost connection nobody was asked, so discard_on_close_
// is false and changed data go to the recovery copy.
void SpotStudioLink::control_connection_closed() {
    guarded("tcp_close", [&] {
        SpotDataTables& s = t_.spot;
        const bool changed =
            s.customers_modified != 0 || s.sequences_modified != 0 || s.banners_modified != 0;
        // Has to come before the tables are emptied below, or the savers would write blank records
        // over the changes.
        if (changed && !discard_on_close_) keep_recovery_copy();
        // The operator's decision holds for this close only; left set, it would drop the changes
        // at the next one.
        discard_on_close_ = false;
        // Starts at 1: entry 0 of the customer table keeps its content.
        for (std::size_t i = 1; i < t_.breaks.customer_table.size(); ++i)
            t_.breaks.customer_table[i] = *s.empty_customer;
        for (sequence_record& r : t_.breaks.sequence_table) r = *s.empty_sequence;
        for (playout_element& b : s.banner_table.all()) b = *s.empty_banner;
        // The empty tables must not count as changes, or the next disconnect would ask to send
        // them.
        s.customers_modified = 0;
        s.sequences_modified = 0;
        s.banners_modified = 0;
        if (ports_.view) ports_.view->show_disconnected_state();
    });
}

// Asks whether changes kept from an earlier connection are to be taken back. Yes copies the files
// back, loads them and sends them to the studio; no deletes them; without an answer they stay and
// are offered again after the next package. With no copy waiting, nothing is asked.
void SpotStudioLink::offer_recovery() {
    if (!recovery_waiting()) return;
    const auto restore = [this](int answer) {
        guarded("offer_recovery", [&] {
            // Only an explicit no deletes the kept changes.
            if (answer == 7) {
                write_debug_log("The kept changes were not taken back");
                remove_recovery_copy();
                return;
            }
            // This is 0, nobody could answer: the files stay where they are.
            if (answer != 6) {
                write_debug_log("Changes kept from the last connection wait in " + recovery_folder());
                return;
            }
            bool copied = true;
            for (const char* name : kDataFiles) {
                const std::string from = recovery_folder() + name;
                if (file_is_there(from))
                    copied = copy_whole(from, app_path("Download\\Sequences\\") + name) && copied;
            }
            // The tables are not loaded from a set that was only partly copied, so the data in
            // memory stay as they were.
            if (!copied) {
                write_debug_log("The kept changes could not be taken back: they stay in " +
                                recovery_folder());
                return;
            }
            data_.load_customers_file();
            data_.load_sequences_file();
            data_.load_banners_file();
            // Which table had changed is no longer known, so all three are marked. save_zip_send
            // then sees changes and renews the recovery copy before it offers the package.
            t_.spot.customers_modified = kModified;
            t_.spot.sequences_modified = kModified;
            t_.spot.banners_modified = kModified;
            // The copies stay until the studio has the package.
            save_zip_send();
        });
    };
    ask(host_->text(44), host_->text(578) + kCrLf + host_->text(579), 0x24, restore);
}

// ---- packing and unpacking ----------------------------------------------------------------

std::string SpotStudioLink::zip_data_files(int package_kind) {
    std::string zip_name;
    guarded("zip_data_files", [&] {
        // The name is exact to the second, so two packages made within the same second share one
        // name.
        const std::string name =
            app_path("Temp\\") + vb_format_date(app_clock().now(), "ddmmyyhhnnss") + ".zip";
        // Another kind leaves zip_name empty, which callers take as no package.
        if (package_kind != CMD_CONFIG_PACKAGE_SPOT) return;
        std::vector<ZipSource> sources;
        for (const char* entry :
             {"Sequences/Sequences.dat", "Sequences/Customers.dat", "Sequences/Banners.dat",
              "Sequences/LogItem.rtf", "Sequences/PrintItem.rtf"}) {
            // The entry name is the path below Download/: Download/Sequences/Customers.dat is
            // stored as Sequences/Customers.dat, which fits the commit into Download/ in
            // package_arrived. A file that does not exist is left out without an error.
            const std::string local = app_path(std::string("Download/") + entry);
            if (file_is_there(local)) sources.push_back({local, entry});
        }
        const std::string holidays = app_path("Download/Holidays.cfg");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(t_.holidays.data());
        // The holiday file is written anew from the table in memory, so the package carries the
        // current holidays and not an older file. If that fails, no package is made.
        if (!write_array_file(holidays, {bytes, t_.holidays.size_bytes()}, {}, 8.81f)) return;
        sources.push_back({holidays, "Holidays.cfg"});
        std::error_code ec;
        fs::create_directories(app_path("Temp\\"), ec);
        write_debug_log("Zipfile " + name);
        const ZipResult r = create_zip(name, sources);
        write_debug_log("Result=" + std::string(r.ok ? "1" : "0"));
        if (!r.ok) {
            write_debug_log(r.error_text);
            host_->show_message("ChilkatZip", "Error creating " + name + kCrLf + "lastsub=2", 0);
            return;
        }
        // Set only once the zip is complete, so each earlier return gives an empty string.
        zip_name = name;
    });
    return zip_name;
}

// Calls done once the outcome is known. A zip that does not open, a wrong password or a worker
// that does not start calls it with false before this function returns, even in the asynchronous
// case, so done must not count on running later.
void SpotStudioLink::unzip_package(const std::string& zip_path, const std::string& folder,
                                   const std::string& password, bool asynchronous,
                                   std::function<void(bool)> done) {
    const auto finish = [done](bool ok) {
        if (done) done(ok);
    };
    // Shared, because the poll function below keeps it alive while the worker unpacks after this
    // call has returned.
    auto reader = std::make_shared<ZipReader>();
    bool ok = false;
    if (!reader->open(zip_path)) {
        write_debug_log(reader->error_text());
        host_->show_message("ChilkatZip", zip_path, 0);
        finish(false);
        return;
    }
    // An empty password skips the check altogether, as package_arrived does.
    if (!password.empty() && !reader->verify_password(password)) {
        write_debug_log(reader->error_text());
        host_->show_message("ChilkatZip", zip_path + kCrLf + host_->text(711), 0);
        finish(false);
        return;
    }
    write_download_log("Unzipfile " + zip_path);
    // Turns a result into the flag for done and shows the error on the way; both the direct and
    // the polled path end here.
    const auto report = [this, zip_path](const ZipResult& r) {
        if (r.ok) return true;
        write_debug_log(r.error_text);
        host_->show_message("ChilkatZip", zip_path + kCrLf + r.error_text, 0);
        return false;
    };
    if (!asynchronous) {
        ok = report(reader->unpack(folder));
        finish(ok);
        return;
    }
    auto task = std::make_shared<UnpackTask>();
    if (!task->start(*reader, folder)) {
        write_debug_log("The unpacking of " + zip_path + " could not be started");
        finish(false);
        return;
    }
    // The worker unpacks; this thread looks at it every 55 ms and shows its progress.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, task, reader, report, finish, poll_weak = std::weak_ptr<std::function<void()>>(poll)] {
        // Not finished yet: post the progress as a part of 100 and look again later, so the
        // user-interface thread is never held up.
        if (!task->finished()) {
            post_message(WM_APP_PROGRESS_VALUE, task->percent_done(), 100);
            // The function holds only a weak pointer to itself, since a strong one would form a
            // cycle and never be freed. The waiting callback holds the strong one, so the function
            // lives as long as another look is due.
            if (auto p = poll_weak.lock()) host_->after_while(55, alive_, [p] { (*p)(); });
            return;
        }
        // The progress ends before the result is reported, because finish may go straight on to
        // loading the data.
        post_message(WM_APP_PROGRESS_END);
        finish(report(task->result()));
    };
    host_->after_while(55, alive_, [poll] { (*poll)(); });
}

void SpotStudioLink::package_arrived(const std::string& local_zip) {
    // Unpacked beside the data, then put in their place as one step: a kill or a power cut leaves the
    // files of the last package or those of this one, never some of each.
    auto staging = std::make_shared<PackageStaging>(app_path(""));
    // Without a usable staging folder nothing is unpacked, so the files and the data in memory
    // stay as they are.
    if (!staging->problem().empty()) {
        write_debug_log("The configuration package was not unpacked (" + staging->problem() +
                        "): the data in memory stay");
        return;
    }
    // The callback holds the staging object, as the unpacking normally ends after this function
    // has returned.
    unzip_package(
        local_zip, staging->files(), "", true,
        [this, staging, alive = std::weak_ptr<char>(alive_)](bool ok) mutable {
            // This object may have gone while the worker unpacked, so this is tested before
            // anything else.
            if (alive.expired()) return;
            std::string error;
            // A failed unpack skips the commit, so an incomplete package is never put in place of
            // the data files.
            if (ok && !staging->commit(app_path("Download/"), {}, error)) {
                // Cut off after its record, the next start finishes the new set.
                write_debug_log("Error on package_arrived " + error);
                ok = false;
            }
            // Let go on success and on failure alike, and before the data are read from Download/.
            staging.reset();
            if (!ok) {
                write_debug_log("The configuration package was not unpacked: the data in memory stay");
                return;
            }
            guarded("package_arrived", [&] { reload_package_data(); });
        });
}

void SpotStudioLink::reload_package_data() {
    // 1. The holidays, 2. the voices, 3. the studio's configuration, 4. the random files.
    auto* holidays = reinterpret_cast<std::uint8_t*>(t_.holidays.data());
    read_array_file(app_path("Download/Holidays.cfg"), {holidays, t_.holidays.size_bytes()}, {}, 8.81f);
    if (parts_.prelisten) parts_.prelisten->load_voice_table();
    if (ports_.studio_settings) ports_.studio_settings->load_studio_settings();
    if (ports_.random_files) ports_.random_files->load_random_files();
    // 5. The customers, breaks and banners.
    data_.load_customers_file();
    data_.load_sequences_file();
    data_.load_banners_file();
    // Counted for the log line only. Customer entry 0 is left out, and a break counts when its
    // time is above 0: three records with the times 0, 3600 and 7200 give 2 breaks.
    int customers = 0, breaks = 0;
    for (std::size_t i = 1; i < t_.breaks.customer_table.size(); ++i)
        customers += !read_field(t_.breaks.customer_table[i].name).empty();
    for (const sequence_record& s : t_.breaks.sequence_table) breaks += s.time_of_day > 0;
    write_debug_log("Spot data loaded: " + std::to_string(customers) + " customers, " +
                    std::to_string(breaks) + " breaks");
    // 6. The weather table (in the program's folder), 7. the current page, 8. the purge.
    auto& weather = t_.config.weather_table;
    read_array_file(app_path("VornaStudioWeather.cfg"),
                    {reinterpret_cast<std::uint8_t*>(weather.data()), sizeof(weather_entry) * weather.size()},
                    {}, 8.81f);
    if (ports_.view) ports_.view->maintab_Change();
    if (parts_.schedule) parts_.schedule->data_files_loaded();
    // Has to come last: a yes loads the kept files over the data just read, and loading the
    // package after it would replace them again.
    offer_recovery();
}

// ---- save-and-send ------------------------------------------------------------------------

bool SpotStudioLink::save_zip_send() {
    bool offered = false;
    guarded("save_zip_send", [&] {
        // Without a connection nothing is saved either; the caller gets false and no message
        // appears.
        if (!connected()) return;
        SpotDataTables& d = t_.spot;
        const bool changed =
            d.customers_modified != 0 || d.sequences_modified != 0 || d.banners_modified != 0;
        // The savers clear their flags: until the studio has the package, the saved changes wait in the
        // recovery copy, which the next login offers back when they never reached the studio.
        const bool customers = data_.save_customers_file();
        const bool sequences = data_.save_sequences_file();
        const bool banners = data_.save_banners_file();
        // Comes before the offer, so the changes are kept even if the package never leaves, and it
        // also runs when a saver failed. With nothing changed, an earlier recovery copy is left as
        // it is.
        if (changed) copy_to_recovery(customers && sequences && banners);
        std::string reason;
        if (!customers || !sequences || !banners) {
            reason = "a file could not be saved";
        } else {
            const std::string zip = zip_data_files(CMD_CONFIG_PACKAGE_SPOT);
            if (zip.empty()) {
                reason = "the package could not be written";
            } else {
                const OfferResult r = link_->transfers().offer_file(stored_path(zip), 16);
                // A queued package counts as offered, although it has not gone out; the recovery
                // copy covers that wait.
                offered = r == OfferResult::sent || r == OfferResult::queued;
                if (offered) {
                    // Kept in the stored form that file_sent compares with. A later save replaces
                    // it, so only the newest package can clear the recovery copy.
                    package_in_flight_ = stored_path(zip);
                } else {
                    reason = offer_result_text(r);
                }
            }
        }
        if (offered) return;
        write_debug_log("The spot data are not sent: " + reason);
        // A saver that failed has told its own error and kept its flag; any other failure is told here.
        if (customers && sequences && banners)
            host_->show_message(host_->text(1168), host_->text(kNotSentText), 0);
    });
    return offered;
}

// ---- the transfers ------------------------------------------------------------------------

void SpotStudioLink::request_file(const std::string& name, int kind) {
    link_->transfers().request_file(std::string_view(name), kind);
}

// Ties answered to the slot the request went out on. When no slot was taken, or it has no
// connection, answered is still called, but through after with 0 ms, so it does not run inside
// this call.
void SpotStudioLink::request_file_answered(const std::string& name, int kind,
                                           std::function<void()> answered) {
    ConnectionSlots& slots = link_->connection_slots();
    const int n = link_->transfers().request_file(std::string_view(name), kind);
    if (n >= 1 && (slots.connected(n) || slots.connecting(n))) {
        slots.watch_answer(n, std::move(answered));
    } else if (answered) {
        host_->after(0, std::move(answered));  // nothing went out: nothing comes
    }
}

void SpotStudioLink::offer_file(const std::string& path, int kind) {
    const OfferResult r = link_->transfers().offer_file(path, kind);
    // file_sent removes an entry only when bytes went out, which an empty file never brings about,
    // so its entry is removed here.
    if (r == OfferResult::empty) link_->queue().remove(path);
    if (r != OfferResult::sent && r != OfferResult::queued)
        write_debug_log("Not offered to the studio: " + path + " - kind " + std::to_string(kind) + " (" +
                        offer_result_text(r) + ")");
}

// Offers part of a file on a side slot as kind 29, under the name the studio is to use. It does
// nothing when the file is empty or missing, the name is refused, the same file is already on a
// slot, or no slot is free.
void SpotStudioLink::offer_tail_file(const std::string& path, const std::string& studio_name,
                                     std::int32_t first, std::int32_t second) {
    guarded("offer_tail_file", [&] {
        ConnectionSlots& slots = link_->connection_slots();
        const std::string folder = path_folder(path), name = path_file_name(path);
        const std::int64_t length = file_length(local_path(path));
        // transfer_length has 32 bits, so a file above 0x7FFFFFFF bytes cannot be described and is
        // not offered.
        if (length <= 0 || length > 0x7FFFFFFF || name.empty()) return;
        // The studio keeps the tail under this name: a plain one, without the protocol's separators.
        if (!is_plain_file_name(studio_name) || studio_name.find_first_of(";&\xFB") != std::string::npos) {
            write_debug_log("Tail not offered, its name is refused: " + studio_name);
            return;
        }
        for (int i = 1; i <= 30; ++i) {
            // A slot that is connected or still connecting with the same folder and name already
            // carries this file; a second offer would take another slot for it.
            const connection_slot& s = slots.slot(i);
            if ((s.socket >= 0 || slots.connecting(i)) && read_field(s.transfer_folder) == folder &&
                read_field(s.transfer_file_name) == name)
                return;
        }
        const int n = slots.take_side_slot();
        if (n < 1) return;
        connection_slot& s = slots.slot(n);
        // The slot is filled in completely before tcp_client starts it; the loop above also relies
        // on these fields to recognise a repeated offer.
        s.transfer_kind = 29;
        write_field(s.transfer_folder, folder);
        write_field(s.transfer_file_name, name);
        s.transfer_length = static_cast<std::int32_t>(length);
        // For the name a.mp3, a length of 5000 and the values 0 and 1, the parameters read
        // ;a.mp3;29;5000;0;1; with a separator at both ends.
        slots.set_payload(n, command_payload(CMD_TAIL_OFFER,
                                             ";" + studio_name + ";29;" + std::to_string(length) + ";" +
                                                 std::to_string(first) + ";" + std::to_string(second) + ";"));
        slots.tcp_client(n);
    });
}

void SpotStudioLink::request_media_delete(const std::string& name, int kind, std::int32_t value) {
    // A news file is queued under its path below the program folder, so the entry is built from
    // the bare name; it is removed only when the file is there locally.
    if (kind == 23) {
        const std::string news = "\\Download\\News\\" + path_file_name(name);
        if (file_is_there(local_path(news))) link_->queue().remove(news);
    }
    // The namespace is needed: the bare name would find this member and not the free function.
    vorna::request_media_delete(
        link_->connection_slots(), name, kind, value,
        [this](int i) { return folders_.folder_list(i); },
        [this](const std::string& stored) { link_->queue().remove(stored); });
}

void SpotStudioLink::RemoteOggetto(const playout_element& element, std::uint8_t code) {
    // Qualified for the same reason as in request_media_delete.
    vorna::RemoteOggetto(link_->connection_slots(), element, code);
}

bool SpotStudioLink::transfers_busy() const { return link_->transfers().transfers_busy(); }

bool SpotStudioLink::upload_list_exists() const { return link_->queue().upload_list_exists(); }

void SpotStudioLink::upload_list_add(const std::string& path, int kind) { link_->queue().add(path, kind); }

void SpotStudioLink::upload_list_remove(const std::string& path) { link_->queue().remove(path); }

void SpotStudioLink::send_to_studio(std::string payload) { link_->send_to_studio(std::move(payload)); }

// ---- the message hub's part --------------------------------------------------------------

bool SpotStudioLink::handle_message(std::uint32_t number, std::intptr_t w, std::intptr_t l,
                                    const std::string&) {
    // True means the message was dealt with here, false leaves it to other handlers. Exceptions
    // are caught and logged, so one bad message does not break the caller's message loop.
    try {
        switch (number) {
            case WM_APP_SOCKET_EVENT:
                link_->connection_slots().tcp_get(w);
                return true;
            case WM_APP_CONNECT_TOGGLE:
                connect_or_disconnect();
                return true;
            case WM_APP_FILE_RECEIVED:
                // Here w is the slot and l the byte count; the transfer start below has them the
                // other way round.
                file_received(static_cast<int>(w), l);
                return true;
            case WM_APP_FILE_SENT:
                file_sent(static_cast<int>(w), l);
                return true;
            case WM_APP_LIST_COMMAND:
                list_command(static_cast<int>(w));
                return true;
            case WM_APP_TRANSFER_START:
                // The slot is in l and the length in w, the reverse of the two file messages
                // above.
                transfer_started(static_cast<int>(l), w);
                return true;
            case WM_APP_TRANSFER_PROGRESS:
                transfer_progress(static_cast<int>(l));
                return true;
            default:
                // The audio engine's, the pre-listen's and the progress windows' messages are theirs.
                return false;
        }
    } catch (...) {
        write_debug_log(
            "Error on  Win_1_Message: " + error_report_text(error_info_of(std::current_exception()), "") +
            " - " + std::to_string(number) + " - " + std::to_string(w) + " - " + std::to_string(l));
        // A message that failed still counts as handled, so no other handler takes it up.
        return true;
    }
}

// Passes a finished download to the part that wants it, chosen by transfer kind. Slot 0 is the
// control connection and carries no file, so slots start at 1. A part that is not joined gets
// nothing, and the file simply stays stored.
void SpotStudioLink::file_received(int slot, std::intptr_t bytes) {
    if (slot < 1 || slot >= kConnectionSlots) return;
    const connection_slot& s = link_->connection_slots().slot(slot);
    const std::string stored = read_field(s.transfer_folder) + read_field(s.transfer_file_name);
    if (bytes <= 0) return;  // the thread has told its own error
    // Only the first ten slots have a row, so the slot is tested before rows_ is indexed.
    if (slot <= kLastTransferRow) rows_[static_cast<std::size_t>(slot)].shown = false;
    const std::string path = local_path(stored);
    // Bytes were reported but the file is not at its place: the operator is told, and no part is
    // given a path that does not exist.
    if (!file_is_there(path)) {
        host_->show_message(host_->text(475), host_->text(325) + kCrLf + path, 0);
    } else {
        switch (s.transfer_kind) {
            case 16:
                // Returns before the package is unpacked; the data are loaded later, from the
                // callback.
                package_arrived(path);
                break;
            case 23:
            case 24:
                if (parts_.news_files) parts_.news_files->news_file_received(path, s.transfer_kind);
                break;
            default:
                // The pre-listen's video (14), midstream tags (17), cover (19) or media.
                if (parts_.prelisten)
                    parts_.prelisten->prelisten_file(s.transfer_kind, path_folder(path), path_file_name(path));
                // A cover goes to both sides: to the pre-listen, which may have asked for it, and
                // to the views that show covers.
                if (s.transfer_kind == 19 && ports_.covers) ports_.covers->cover_received();
                break;
        }
    }
    host_->place_transfer_window();
}

// Ends an upload. The queue entry goes only when bytes were sent, so a failed upload stays queued.
void SpotStudioLink::file_sent(int slot, std::intptr_t bytes) {
    if (slot < 1 || slot >= kConnectionSlots) return;
    const connection_slot& s = link_->connection_slots().slot(slot);
    const std::string stored = read_field(s.transfer_folder) + read_field(s.transfer_file_name);
    if (bytes > 0) link_->queue().remove(stored);
    host_->place_transfer_window();
    // Only a package that went out whole is confirmed; once the newest one is there and nothing changed
    // since, the recovery copy has served.
    if (s.transfer_kind == 16 && bytes > 0) {
        const SpotDataTables& d = t_.spot;
        // An older package may finish while a newer one still waits; its path then differs and the
        // recovery copy stays. Changes made since the save also keep the copy, through the flags
        // below.
        if (stored == package_in_flight_) {
            package_in_flight_.clear();
            if (d.customers_modified == 0 && d.sequences_modified == 0 && d.banners_modified == 0)
                remove_recovery_copy();
        }
        host_->show_message(host_->text(99), local_path(stored) + kCrLf + host_->text(196), -1);
    }
}

// Answers a right click on a list: the address book (25) and the news (3) get their menus here,
// any other list goes to the schedule. The choice comes later through a callback, which therefore
// checks alive_ first.
void SpotStudioLink::list_command(int list) {
    const auto popup = [this](const std::vector<std::string>& entries, std::function<void(int)> then) {
        // Without a main window no menu is shown and nothing is chosen.
        if (ports_.window) ports_.window->popup_menu(entries, std::move(then));
    };
    if (list == kListAddressBook) {
        popup({host_->text(524), "-", host_->text(64)},
              [this, alive = std::weak_ptr<char>(alive_)](int chosen) {
                  if (alive.expired() || chosen != 0) return;
                  // The entry is removed first and the list read again after it, so the list shown
                  // no longer has the row.
                  rubrica_elimina();
                  rubrica_aggiorna();
              });
        return;
    }
    if (list == kListNews) {
        // No menu while news files are moving, since a new start would change the direction of the
        // running transfer.
        if (parts_.news && parts_.news->news_transfer_running()) return;
        // The chosen number counts the separators too: 0 is the first entry and gives tag 25, 2 is
        // the second and gives 26, and 4 is the last and does nothing.
        popup({host_->text(1169), "-", host_->text(1168), "-", host_->text(64)},
              [this, alive = std::weak_ptr<char>(alive_)](int chosen) {
                  if (alive.expired()) return;
                  // Only a choice of the first two entries starts the news transfer.
                  const int tag = chosen == 0 ? 25 : chosen == 2 ? 26 : 0;
                  if (tag == 0) return;
                  if (parts_.news) parts_.news->start_news_transfer(tag);
              });
        return;
    }
    if (parts_.schedule) parts_.schedule->open_item_popup(list);
}

// Sets up the slot's row from zero, so nothing of the slot's previous transfer remains. Slots
// above 10 have no row and are ignored.
void SpotStudioLink::transfer_started(int slot, std::intptr_t length) {
    if (slot < 1 || slot > kLastTransferRow) return;
    const connection_slot& s = link_->connection_slots().slot(slot);
    TransferRow& row = rows_[static_cast<std::size_t>(slot)];
    row.value = 0;
    row.maximum = length;
    row.shown = true;
    row.label = read_field(s.transfer_folder) + read_field(s.transfer_file_name);
    host_->place_transfer_window();
}

void SpotStudioLink::transfer_progress(int slot) {
    if (slot < 1 || slot > kLastTransferRow) return;
    const connection_slot& s = link_->connection_slots().slot(slot);
    TransferRow& row = rows_[static_cast<std::size_t>(slot)];
    // The label is built anew at each step, because the remaining time at its end changes.
    row.label = read_field(s.transfer_folder) + read_field(s.transfer_file_name) + "  " +
                sectotime(static_cast<float>(s.seconds_remaining));
    row.value = s.bytes_transferred;
    // The window is placed again only when a row first appears, not at every progress step; this
    // also brings up a row whose start was not shown.
    if (!row.shown) {
        row.shown = true;
        host_->place_transfer_window();
    }
}

}  // namespace vorna

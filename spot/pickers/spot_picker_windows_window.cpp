// The spot program's item pickers as windows.
// The records come before the Qt headers: a record field is named like Qt's "slots" keyword macro.
#include "spot/pickers/spot_picker_windows_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/event_element.h"
#include "remote/playlists/window_chooser_window.h"
#include "remote/rotation/random_song_window.h"
#include "remote/settings/folder_list.h"
#include "remote/settings/message_window.h"
#include "remote/songs/video_site_import.h"
#include "spot/main/spot_commands.h"
#include "spot/main/spot_main_window.h"
#include "spot/pickers/spot_event_kinds.h"
#include "spot/schedule/studio_picker_lists.h"

// A record field is named like the Qt keyword macro.
#undef slots

namespace vorna {

namespace {

// Shows the window that belongs to an insert pop-up button and fills it, from the replaced item
// where the event and stream windows have one. The event, URL and random-file windows are built at
// first use and only hidden on closing, so their controls keep what was entered. Their confirm
// buttons are registered with the main window under the codes below, and confirming is left to it.
// The random-song window differs: it hands its finished request to SpotRandomSongSide, which
// passes it to the pickers' owner. A kind set by code must be followed by scrivievento_Click,
// which fits the event controls to it.
constexpr int kEventConfirm = 190;
constexpr int kUrlConfirm = 191;
constexpr int kRandomFileConfirm = 165;

// Row and value are the same number, 0 to count - 1, so a value is selected with
// setCurrentIndex(value). The box is editable, so its text can also be something that is not in
// the list.
QComboBox* two_digit_combo(QWidget* parent, int index, int count) {
    auto* c = make_control_at<QComboBox>(parent, "cbdurataevento", index);
    for (int i = 0; i < count; ++i) c->addItem(QString::asprintf("%02d", i));
    c->setEditable(true);
    return c;
}

// The spot program's side of the random-song window: a request is built on the break target's empty
// element (element template 0) and placed by the pickers' owner; the studio's genres come from the
// studio's lists, the folders window from the shell (once it has given it).
class SpotRandomSongSide final : public RandomSongTarget, public RemoteSearchWindows {
public:
    SpotRandomSongSide(SpotPickers& placing, RemoteSearchWindows* const& folders, const SpotDataTables& spot)
        : placing_(placing), folders_(folders), spot_(spot) {}

    playout_element request_base() const override { return spot_.element_template[0]; }
    const playout_element* working_element() const override { return nullptr; }
    void request_built(const playout_element&) override {}
    void place_request(const playout_element& request) override { placing_.confirm_random_song(request); }
    // The window asks only for the folders window.
    void show_remote_search_window() override {}
    // The tag passed in is dropped and 1 is sent instead, because
    // SpotPickerWindows::remote_folder_chosen accepts an answer for the random-song window under
    // tag 1 only. Without a folders window the call does nothing.
    void show_remote_folders_window(int, const std::string& folder) override {
        if (folders_) folders_->show_remote_folders_window(1, folder);
    }

private:
    SpotPickers& placing_;
    // A reference to the owner's pointer, not a copy of it: a folders window given after this
    // object was made is still seen, and the null test is repeated at each call.
    RemoteSearchWindows* const& folders_;
    const SpotDataTables& spot_;
};

}  // namespace

// The plain pointers belong to the form named above them in each group and are valid only while
// that form exists. The form pointers turn null when their form is deleted, so test the form
// before touching its controls.
struct SpotPickerWindows::Controls {
    QPointer<Form> event;
    QComboBox* kinds = nullptr;
    QLabel* label = nullptr;
    QLineEdit* text = nullptr;
    QComboBox* agenda = nullptr;
    QPushButton* agenda_button = nullptr;
    QGroupBox* duration_frame = nullptr;
    std::array<QComboBox*, 3> durations{};

    QPointer<Form> url;
    QComboBox* urls = nullptr;

    QPointer<Form> random;
    QTabWidget* tabs = nullptr;
    QLineEdit* folder = nullptr;

    std::unique_ptr<SpotRandomSongSide> song_side;  // outlives the random-song window
};

SpotPickerWindows::SpotPickerWindows(SpotMainWindow& main, SpotDataTables& spot, BreakTables& breaks,
                                     MediaTables& media, SettingsState& config, SpotPickerPorts ports)
    : main_(main),
      spot_(spot),
      breaks_(breaks),
      media_(media),
      config_(config),
      texts_(config.texts),
      ports_(ports),
      c_(std::make_unique<Controls>()) {}

// The random-song window goes first because it refers to song_side, which lives in c_. A form
// already deleted along with its parent reads as null here, and deleting null does nothing.
SpotPickerWindows::~SpotPickerWindows() {
    song_.reset();
    chooser_.reset();
    for (Form* f : {c_->event.data(), c_->url.data(), c_->random.data()}) delete f;
}

Form* SpotPickerWindows::dimmievento() const { return c_->event; }
Form* SpotPickerWindows::sceltaurl() const { return c_->url; }
Form* SpotPickerWindows::sceltacasuali() const { return c_->random; }

// Answers under other tags are meant for other windows, and an answer that comes before the
// random-song window was first opened has nowhere to go; both are dropped.
void SpotPickerWindows::remote_folder_chosen(int tag, const std::string& folder) {
    if (tag == 1 && song_) song_->remote_folder_chosen(folder);
}

// True means that the button belongs to a picker, not that something was placed: the announcements
// return true even when their kind is not found in the list.
bool SpotPickerWindows::open_picker(int button) {
    switch (button) {
        case 5:
            build_sceltacasuali_window();
            return true;
        case 7:
            build_url_chooser_window();
            return true;
        case 10:
            build_frmcanzonecasuale_window();
            return true;
        case 11:
            place_announcement(kSpotHourlyAnnouncement);
            return true;
        case 12:
            place_announcement(kSpotDateAnnouncement);
            return true;
        case 13:
            ports_.video_site.build_youtube_playlist_window();
            return true;
        case 14:
            build_event_window();
            return true;
        default:
            return false;
    }
}

// The item that the insertion will replace, or null when nothing is being replaced or the position
// lies outside the tables: the break must be a row of sequence_table and the slot 0 to 39. The
// pointer leads into the table itself, so use it at once and do not keep it.
const playout_element* SpotPickerWindows::replaced() const {
    if (spot_.replace_mode == 0 || spot_.current_break < 0 ||
        static_cast<std::size_t>(spot_.current_break) >= breaks_.sequence_table.size() ||
        spot_.current_slot < 0 || spot_.current_slot >= 40)
        return nullptr;
    return &breaks_.sequence_table[static_cast<std::size_t>(spot_.current_break)]
                .slots[static_cast<std::size_t>(spot_.current_slot)];
}

// ---- the event window --------------------------------------------------------------------------------

void SpotPickerWindows::build_event() {
    auto* form = new Form("dimmievento", main_.form());
    form->set_hide_on_close(true);
    form->setWindowTitle(to_qstring(texts_.text(93)));
    auto* lay = new QVBoxLayout(form);
    c_->kinds = make_control<QComboBox>(form, "scrivievento");
    c_->kinds->setEditable(true);
    // The event code travels as the row's data; chosen_kind and the findData calls depend on it,
    // not on the row number or the caption.
    for (const SpotEventKind& k : spot_event_kinds(texts_)) c_->kinds->addItem(to_qstring(k.caption), k.code);
    // The activated signal comes only from a choice made by the user. Code that changes the row
    // has to call scrivievento_Click itself.
    connect(c_->kinds, &QComboBox::activated, this, [this](int) { scrivievento_Click(); });
    lay->addWidget(c_->kinds);
    c_->label = make_control<QLabel>(form, "labelsceglicartella");
    lay->addWidget(c_->label);
    auto* row = new QHBoxLayout;
    c_->text = make_control<QLineEdit>(form, "tbeventovornalive");
    c_->agenda = make_control<QComboBox>(form, "cbeventoagenda");
    c_->agenda_button = make_control<QPushButton>(form, "cmdeventoagenda");
    connect(c_->agenda_button, &QPushButton::clicked, this, [this] { cmdeventoagenda_Click(); });
    row->addWidget(c_->text, 1);
    row->addWidget(c_->agenda, 1);
    row->addWidget(c_->agenda_button);
    lay->addLayout(row);
    c_->duration_frame = make_control<QGroupBox>(form, "frdimmieventodurata");
    auto* grid = new QGridLayout(c_->duration_frame);
    const std::array<int, 3> captions{54, 55, 712};
    // Row counts for hours, minutes and seconds, in the order in which build_event_window splits a
    // duration. The highest selectable time is therefore 23:59:59.
    const std::array<int, 3> counts{24, 60, 60};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(
            make_control_at<QLabel>(c_->duration_frame, "lbdurataevento", i,
                                    to_qstring(texts_.text(captions[static_cast<std::size_t>(i)]))),
            0, i);
        c_->durations[static_cast<std::size_t>(i)] =
            two_digit_combo(c_->duration_frame, i, counts[static_cast<std::size_t>(i)]);
        grid->addWidget(c_->durations[static_cast<std::size_t>(i)], 1, i);
    }
    lay->addWidget(c_->duration_frame);
    auto* confirm = new CommandButton(kEventConfirm, form);
    confirm->set_caption_text(to_qstring(texts_.text(767)));
    confirm->setMinimumSize(120, 40);
    lay->addWidget(confirm, 0, Qt::AlignRight);
    main_.add_command_button(confirm);
    // Set once all controls exist, since the other methods take a non-null form as the sign that
    // they can use them.
    c_->event = form;
}

// The code of the current row. With no row selected, or a row that carries no number as its data,
// such as one added by typing into the editable box, the answer is kSpotUnknownEvent, for which
// the layout shows the duration.
int SpotPickerWindows::chosen_kind() const {
    const int row = c_->kinds->currentIndex();
    bool ok = false;
    const int code = row >= 0 ? c_->kinds->itemData(row).toInt(&ok) : kSpotUnknownEvent;
    return ok ? code : kSpotUnknownEvent;
}

// Fits the event window to the chosen kind. It runs after a user's choice and after each change of
// kind by code, and for the agenda kind it also rebuilds the agenda list, so a selection in that
// list can only be made after this call.
void SpotPickerWindows::scrivievento_Click() {
    guarded("scrivievento_Click", [&] {
        if (!c_->event) return;
        const int row = c_->kinds->currentIndex();
        const SpotEventLayout l = spot_event_layout(chosen_kind(), texts_);
        c_->label->setVisible(l.label);
        c_->label->setText(to_qstring(l.label_text));
        c_->text->setVisible(l.text);
        c_->agenda_button->setVisible(l.button);
        c_->agenda_button->setText(to_qstring(l.button_text));
        c_->duration_frame->setVisible(l.duration);
        c_->duration_frame->setTitle(to_qstring(l.frame_caption));
        c_->agenda->setVisible(l.agenda);
        if (l.agenda) {
            // Clearing the list loses the selection, so its text is kept and looked up again
            // afterwards. The text ends with the entry number, which tells entries of equal
            // wording apart.
            const QString previous = c_->agenda->currentText();
            c_->agenda->clear();
            // Entries count from 1, and kinds 0, 13 and 14 are left out, so rows and entry numbers
            // drift apart. If entry 2 is skipped, entry 3 stands in row 1; its number is therefore
            // stored as the row's data.
            for (int n = 1; n <= 1000; ++n) {
                const agenda_record& a = media_.agenda_table[static_cast<std::size_t>(n)];
                if (a.entry_kind == 0 || a.entry_kind == 13 || a.entry_kind == 14) continue;
                c_->agenda->addItem(to_qstring(agenda_entry_text(media_.agenda_table.all(), n, texts_) + " " +
                                               std::to_string(n)),
                                    n);
            }
            const int again = c_->agenda->findText(previous);
            if (again >= 0) c_->agenda->setCurrentIndex(again);
        }
        // The next opening starts from this row. Calls made by code count too, so a replaced event
        // or an announcement also changes the remembered kind.
        if (row >= 0) remembered_row_ = row;
    });
}

// The button beside the text box: for code 20 it picks a window title, for a picture a file, and
// for other kinds it does nothing. Both answers are written into the text box.
void SpotPickerWindows::cmdeventoagenda_Click() {
    guarded("cmdeventoagenda_Click", [&] {
        if (!c_->event) return;
        const int code = chosen_kind();
        // The answer can arrive after this method has returned, when the text box may be gone; the
        // guarded pointer is then null and the answer is dropped.
        QPointer<QLineEdit> text = c_->text;
        if (code == 20) {
            if (!chooser_) {
                WindowChooserHooks h;
                h.show_message = [](std::string_view title, std::string_view message, int kind) {
                    show_message(title, message, kind);
                };
                chooser_ = std::make_unique<WindowChooser>(texts_, main_.form(), std::move(h));
            }
            chooser_->build_window_chooser([text](const QString& title) {
                if (text) text->setText(title);
            });
            return;
        }
        if (code != event_code::picture) return;
        // Dialogs supplied through the ports take precedence. Otherwise the Qt ones are made at
        // the first use and kept in a member, so that they still exist while an answer is pending.
        ChooserDialogs* dialogs = ports_.dialogs;
        if (!dialogs) {
            if (!own_dialogs_) own_dialogs_ = make_qt_chooser_dialogs(main_.form());
            dialogs = own_dialogs_.get();
        }
        ChooserRequest r;
        r.kind = ChooserKind::open_file;
        r.filters = split_dialog_filter(cut_and_trim(texts_.text(732)) +
                                        "|*.jp*;*.jpeg;*.bmp;*.png;*.mp4;*.gif;*.avi;*.m4v;*.mov");
        r.title = cut_and_trim(texts_.text(989));
        r.start_folder = picture_folder_;
        r.flags = chooser_flag::explorer | chooser_flag::file_must_exist | chooser_flag::hide_read_only;
        dialogs->open(r, [this, text](const ChooserAnswer& answer) {
            guarded("cmdeventoagenda_Click", [&] {
                if (!answer.chosen || answer.paths.empty() || !text) return;
                const std::string& path = answer.paths.front();
                text->setText(to_qstring(path));
                // Either separator may end the folder part, and it is kept: "C:/pics/a.png" gives
                // "C:/pics/". A bare file name leaves the remembered folder as it was.
                const std::size_t cut = path.find_last_of("/\\");
                if (cut == std::string::npos) return;
                picture_folder_ = path.substr(0, cut + 1);
                ports_.folders.aggiorna_percorsi(picture_folder_, true);
            });
        });
    });
}

// Opens the event window in three steps: the last used kind is selected, the values of a replaced
// event are laid over it, and scrivievento_Click then shows the matching controls. When no event
// is being replaced, the text and the duration keep what was last in them.
void SpotPickerWindows::build_event_window() {
    guarded("build_event_window", [&] {
        if (!c_->event) build_event();
        c_->kinds->setCurrentIndex(remembered_row_ < c_->kinds->count() ? remembered_row_ : 0);
        if (const playout_element* e = replaced(); e && e->kind == element_kind::event) {
            const std::string name = read_field(e->file_name);
            const int sub = e->sub_type;
            // Stays visible only for a sub-type missing from the list; for a listed one,
            // setCurrentIndex below overwrites it with the kind's caption.
            if (!name.empty()) c_->kinds->setEditText(to_qstring(name));
            // Together with the picture these are the kinds for which spot_event_layout shows the
            // text box; a new kind with a text has to be added in both places.
            if (sub == 12 || sub == 19 || sub == 20 || (sub >= 23 && sub <= 27)) {
                c_->text->setText(to_qstring(read_field(e->second_text)));
            } else if (sub == event_code::picture) {
                // The folder is kept in the second text and the file name in the file text.
                c_->text->setText(to_qstring(read_field(e->second_text) + name));
            }
            std::int32_t seconds = static_cast<std::int32_t>(e->duration);
            // This kind keeps its time of day in the validity rule's last_day instead of the
            // duration.
            if (sub == event_code::wait_until_time) seconds = e->validity_rule.last_day;
            // Keeps the hours within the 24 rows of their list; a larger value becomes 23:59:59
            // and a negative one 00:00:00.
            seconds = std::clamp(seconds, 0, 86399);
            // 3725 seconds, for example, give 1, 2 and 5: one hour, 62 % 60 minutes and 5 seconds.
            // Each part is also the row to select.
            const std::array<int, 3> parts{seconds / 3600, seconds / 60 % 60, seconds % 60};
            for (std::size_t i = 0; i < 3; ++i) c_->durations[i]->setCurrentIndex(parts[i]);
            const int at = c_->kinds->findData(sub);
            if (at >= 0) c_->kinds->setCurrentIndex(at);
            if (sub == 15) {
                // The agenda list is filled only while the agenda kind is current, so it must be
                // built before the entry can be found. The call further down builds it again and
                // finds the selection by its text.
                scrivievento_Click();
                const int a = c_->agenda->findData(e->table_index);
                if (a >= 0) c_->agenda->setCurrentIndex(a);
            }
        }
        scrivievento_Click();
        c_->event->show();
        c_->event->raise();
    });
}

// Places an announcement without waiting for the operator: the event window is opened, set to the
// given kind, and its confirm button is pressed by code. The controls must be complete before that
// press.
void SpotPickerWindows::place_announcement(int code) {
    guarded("cmdinserimento_MouseDown", [&] {
        build_event_window();
        const int at = c_->kinds->findData(code);
        if (at < 0) return;
        c_->kinds->setCurrentIndex(at);
        scrivievento_Click();
        // The layout hides the duration for both announcements, so a time left from an earlier
        // event would go unnoticed; it is set to zero here.
        for (QComboBox* d : c_->durations) d->setCurrentIndex(0);
        // The same code that the window's own confirm button carries, so a click and this call
        // name the same command.
        main_.cmdmain_MouseDown(kEventConfirm, 1, 0, 0, 0);
    });
}

// ---- the stream-URL chooser ------------------------------------------------------------------------------

void SpotPickerWindows::build_url() {
    auto* form = new Form("sceltaurl", main_.form());
    form->set_hide_on_close(true);
    form->setWindowTitle(to_qstring(texts_.text(363)));
    auto* lay = new QVBoxLayout(form);
    c_->urls = make_control<QComboBox>(form, "cbnomeurl");
    c_->urls->setMinimumWidth(320);
    lay->addWidget(c_->urls);
    lay->addWidget(make_control<QLabel>(form, "lburlnero"));
    auto* confirm = new CommandButton(kUrlConfirm, form);
    confirm->set_caption_text(to_qstring(texts_.text(767)));
    confirm->setMinimumSize(120, 40);
    lay->addWidget(confirm, 0, Qt::AlignRight);
    main_.add_command_button(confirm);
    c_->url = form;
}

// Reloads the URL table and lists it afresh at each opening, so changes made since the last one
// appear and the earlier selection is not kept.
void SpotPickerWindows::build_url_chooser_window() {
    guarded("build_url_chooser_window", [&] {
        if (!c_->url) build_url();
        ports_.lists.reload_url_table();
        c_->urls->clear();
        // Entries 1 to 255 are read. One without an address is skipped and one without a name
        // shows its address; the table index is kept as the row's data because skipped entries
        // shift the rows.
        for (int n = 1; n < 256; ++n) {
            const url_entry& u = media_.url_table[static_cast<std::size_t>(n)];
            if (read_field(u.address).empty()) continue;
            const std::string name = read_field(u.name);
            c_->urls->addItem(to_qstring(name.empty() ? read_field(u.address) : name), n);
        }
        // Nothing is preselected for a new item. For a replaced stream findData gives its row, or
        // -1 if its entry is no longer listed, which again leaves the choice empty.
        c_->urls->setCurrentIndex(-1);
        if (const playout_element* e = replaced(); e && e->kind == element_kind::stream)
            c_->urls->setCurrentIndex(c_->urls->findData(e->table_index));
        c_->url->show();
        c_->url->raise();
    });
}

// ---- the random-file chooser ---------------------------------------------------------------------------

void SpotPickerWindows::build_random() {
    auto* form = new Form("sceltacasuali", main_.form());
    form->set_hide_on_close(true);
    form->setWindowTitle(to_qstring(texts_.text(5)));
    auto* lay = new QVBoxLayout(form);
    c_->tabs = make_control<QTabWidget>(form, "tbsceltacasuali");
    auto* codes = new QWidget;
    auto* grid = new QGridLayout(codes);
    // The control index starts at 2 and fills three rows of two columns: index 5 lands in row 1,
    // column 1. Index 16 below takes the whole of row 3.
    for (int i = 2; i <= 7; ++i) {
        auto* c = make_control_at<QComboBox>(codes, "cbrichiestacasuale", i);
        c->setEditable(true);
        grid->addWidget(c, (i - 2) / 2, (i - 2) % 2);
    }
    auto* any_all = make_control_at<QComboBox>(codes, "cbrichiestacasuale", 16);
    any_all->addItems({to_qstring(texts_.text(1006)), to_qstring(texts_.text(1007))});
    grid->addWidget(any_all, 3, 0, 1, 2);
    c_->tabs->addTab(codes, to_qstring(texts_.text(5)));
    auto* folder = new QWidget;
    auto* fl = new QVBoxLayout(folder);
    c_->folder = make_control<QLineEdit>(folder, "tbcasualedacartella");
    fl->addWidget(c_->folder);
    auto* recent = make_control<QComboBox>(folder, "cbfilerecente");
    for (int m = 0; m <= 6; ++m) recent->addItem(QString::number(m));
    fl->addWidget(recent);
    c_->tabs->addTab(folder, to_qstring(texts_.text(1089)));
    lay->addWidget(c_->tabs);
    auto* mode = make_control<QComboBox>(form, "cbmodocasuale");
    // Row and value are the same number, as in the list of recent files above.
    for (int m = 0; m <= 8; ++m) mode->addItem(QString::number(m));
    lay->addWidget(mode);
    auto* confirm = new CommandButton(kRandomFileConfirm, form);
    confirm->set_caption_text(to_qstring(texts_.text(767)));
    confirm->setMinimumSize(120, 40);
    lay->addWidget(confirm, 0, Qt::AlignRight);
    main_.add_command_button(confirm);
    c_->random = form;
}

// Takes no values from a replaced item, unlike the event and URL windows; the controls show what
// was last entered.
void SpotPickerWindows::build_sceltacasuali_window() {
    guarded("build_sceltacasuali_window", [&] {
        if (!c_->random) build_random();
        c_->random->show();
        c_->random->raise();
    });
}

// ---- the random-song window ------------------------------------------------------------------------------

void SpotPickerWindows::build_frmcanzonecasuale_window() {
    guarded("build_frmcanzonecasuale_window", [&] {
        if (!song_) {
            // The spot program keeps the studio's genres (genre_name_list); it has no song archive to
            // count the request against.
            c_->song_side = std::make_unique<SpotRandomSongSide>(ports_.placing, studio_folders_, spot_);
            // The window is given this object by reference, so it is stored in c_ before the
            // window is made and must stay there as long as the window exists.
            SpotRandomSongSide& side = *c_->song_side;
            RandomSongRules rules;
            rules.swap_reversed_ranges = true;
            rules.last_reset_check = 6;
            rules.list_typed_folder = true;
            // The side object is passed twice because it fills two roles: it receives the finished
            // request and it opens the folders window.
            song_ = std::make_unique<RandomSongWindow>(
                config_, RandomSongWindowPorts{main_, main_, ports_.lists, side, side, app_clock(), nullptr}, rules);
        }
        song_->build_frmcanzonecasuale_window();
    });
}

// Button presses are ignored until the random-song window has been opened once, because there is
// no request to act on before that.
void SpotPickerWindows::insert_random_song_request(int button) {
    if (song_) song_->random_song_buttons(button);
}

}  // namespace vorna

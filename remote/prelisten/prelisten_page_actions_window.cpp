// The pre-listen window's page handlers that reach out of the window.
#include "remote/prelisten/prelisten_page_actions_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/forms/pictures.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/audio_engine.h"
#include "remote/audio/element_media.h"
#include "remote/audio/prelisten_player.h"
#include "remote/main/main_pages.h"
#include "remote/media/catalogue_lookup.h"
#include "remote/playlists/list_view_adoption.h"
#include "remote/playlists/song_element_refresh.h"
#include "remote/prelisten/page_rules.h"
#include "remote/prelisten/preascolto_window.h"
#include "remote/prelisten/prelisten_object.h"
#include "remote/prelisten/prelisten_saving.h"
#include "remote/prelisten/song_announcements.h"
#include "remote/prelisten/song_file_rename.h"
#include "remote/prelisten/song_tag_copy.h"
#include "remote/prelisten/tag_page.h"
#include "remote/records/command_codes.h"
#include "remote/records/element_ops.h"
#include "remote/records/window_messages.h"
#include "remote/rotation/random_files.h"
#include "remote/rotation/random_tables.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/cover_pictures.h"
#include "remote/settings/desktop_open.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/folder_directory.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/picture_helpers.h"
#include "remote/settings/program_window.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/date_picking.h"
#include "remote/songs/file_tags.h"
#include "remote/songs/hit_list_count.h"
#include "remote/songs/song_announcements.h"
#include "remote/songs/song_list_actions.h"
#include "remote/songs/song_list_refresh.h"
#include "remote/songs/song_record_edits.h"
#include "remote/songs/song_tables.h"
#include "remote/songs/tag_trailer_io.h"
#include "remote/studiolink/studio_connection.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_sender.h"

namespace vorna {

namespace fs = std::filesystem;

namespace {

// A caption and its patterns, parted by the bar; the patterns are parted by semicolons. The
// replacement of a song file, the song announcements and kinds 2 and 12 of the midstream chooser
// share it.
constexpr const char* kMediaFilter =
    "AUDIO/"
    "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*.jpg;"
    "*.png";
// The remembered folders of the choosers (entries of the settings' folder table).
constexpr int kAudioFolder = 0;
constexpr int kAnnouncementFolder = 30;
constexpr int kReplacementFolder = 31;
// chosen_file writes the folder of a pick back to its entry, so choosers that share a number also
// share the folder they open in, as the cover buttons and kind 10 of the midstream chooser do
// here.
constexpr int kPictureFolder = 37;
constexpr int kVideoFolder = 64;
constexpr std::uint32_t kChooserFlags =
    chooser_flag::explorer | chooser_flag::file_must_exist | chooser_flag::hide_read_only;

// Gives null for a missing form as well as for a missing control, so a handler can ask before bind
// has run or on a form that lacks the control. Callers test the result before they use it.
template <class W = QWidget>
W* own(const Form* form, const char* name, int index = no_index) {
    return form ? find_control<W>(form, name, index) : nullptr;
}

std::string line_text(const QLineEdit* box) { return box ? from_qstring(box->text()) : std::string(); }

// The form with an error code does not throw: an empty path, a folder, a missing file and a failed
// query all come out as false.
bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of accented letters can have where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A folder setting of the studio as a local folder ending in "/", "" when it is not set.
std::string studio_folder(const std::string& stored_field) {
    const std::string stored = cut_and_trim(stored_field);
    // Callers take the empty result as "not set" and stop, so it must not turn into a bare
    // separator that would pass for a folder.
    return stored.empty() ? std::string() : folder_with_separator(local_path(stored));
}

// The owner is the connection's context, so the handler is no longer called once the owner is
// destroyed. A control the form does not have is passed over, and what gives guarded the handler's
// name.
template <class F>
void connect_click(QAbstractButton* b, QObject* owner, const char* what, F handler) {
    if (b) QObject::connect(b, &QAbstractButton::clicked, owner, [what, handler] { guarded(what, handler); });
}

}  // namespace

PrelistenPageActions::PrelistenPageActions(PreascoltoWindow& window, PrelistenObject& object,
                                           SettingsState& config, RandomTables& random, PageActionPorts ports,
                                           PageActionPlaces places)
    : window_(window),
      object_(object),
      config_(config),
      random_(random),
      ports_(ports),
      places_(std::move(places)) {}

// The lookup form belongs to the program's window, which may have deleted it already; the guarded
// pointer then reads null and nothing is deleted twice.
PrelistenPageActions::~PrelistenPageActions() {
    if (frmspotify_) delete frmspotify_.data();
}

std::string PrelistenPageActions::text(int n) const { return cut_and_trim(config_.texts.text(n)); }

void PrelistenPageActions::message(const std::string& title, const std::string& text, int kind) const {
    show_message(title, text, kind);
}

std::string PrelistenPageActions::cover_folder() const {
    return studio_folder(read_field(config_.studio_settings->cover_folder));
}

std::string PrelistenPageActions::announcement_folder() const {
    return studio_folder(read_field(config_.studio_settings->song_announcement_folder));
}

// Handlers call this after they have written into current_song. The mark tells the saving step
// that the record has edits, and drop_unsaved_marks clears it when a save failed.
void PrelistenPageActions::song_edited() { object_.tables().song_changed = kMarkSet; }

// The two fields are joined without adding a separator, so second_text has to end in one: "music/"
// and "a.mp3" give "music/a.mp3".
std::string PrelistenPageActions::object_path() const {
    const playout_element& o = object_.object();
    return cut_and_trim(read_field(o.second_text)) + cut_and_trim(read_field(o.file_name));
}

// Works over two calls of the same click handler. The first finds the button's tag empty, asks for
// the chooser and returns nothing, so the handler has to stop there. The later one finds the
// chosen path in the tag and returns it as a local path. The result can hold an empty string,
// which callers have to test for themselves.
std::optional<std::string> PrelistenPageActions::chosen_file(QPushButton* button, const std::string& filter,
                                                             int folder_entry, const std::string& file_name) {
    const std::string answer = tag(button);
    if (!answer.empty()) {
        // The tag is emptied before the answer is used; otherwise the next click would take the
        // old path again instead of opening the chooser.
        set_tag(button, "");
        const std::string local = local_path(cut_at_zero(answer));
        if (!local.empty()) write_field(config_.settings->last_folder[folder_entry], path_folder(local));
        return local;
    }
    ports_.files.choose_files(window_handle(button), filter, read_field(config_.settings->last_folder[folder_entry]),
                              file_name, from_qstring(button->toolTip()), kChooserFlags);
    return std::nullopt;
}

// ---- binding -----------------------------------------------------------------------------------------

void PrelistenPageActions::bind(Form* f) {
    // Kept even when null, because the handlers look their controls up through form_ at the moment
    // they run and own copes with a null form.
    form_ = f;
    if (!f) return;
    for (int i = 0; i <= 2; ++i)
        if (auto* box = own<QLineEdit>(f, "tbpretag", i)) {
            // The box is watched in two ways. textEdited also sees text pasted with the mouse,
            // while the key release also handles an emptied box, which tbpretag_Change passes
            // over.
            box->installEventFilter(this);
            QObject::connect(box, &QLineEdit::textEdited, this,
                             [this, i] { guarded("tbpretag_Change", [&] { tbpretag_Change(i); }); });
        }
    for (int i = 0; i <= 6; ++i)
        if (auto* combo = own<QComboBox>(f, "cbpretag", i)) {
            QObject::connect(combo, &QComboBox::activated, this,
                             [this, i] { guarded("cbpretag_Click", [&] { cbpretag_Click(i); }); });
            // In an editable combo the keys go to its inner line edit, so the filter sits there.
            // That edit does not carry the combo's index, so the index travels with it as a
            // property that eventFilter reads back. A combo that cannot be edited has no such line
            // edit.
            if (QLineEdit* edit = combo->lineEdit()) {
                edit->setProperty("vorna_combo", i);
                edit->installEventFilter(this);
            }
        }
    connect_click(own<QPushButton>(f, "cmdleggitag"), this, "cmdleggitag_Click",
                  [this] { cmdleggitag_Click(); });
    connect_click(own<QPushButton>(f, "cmdleggitagspotify"), this, "cmdleggitagspotify_Click",
                  [this] { cmdleggitagspotify_Click(); });
    for (int i = 1; i <= 2; ++i)
        connect_click(own<QPushButton>(f, "cambianome", i), this, "cambianome_Click",
                      [this, i] { cambianome_Click(i); });
    if (auto* address = own<QLineEdit>(f, "tbimportapreascoltoyoutube"))
        QObject::connect(address, &QLineEdit::textEdited, this, [this] {
            guarded("tbimportapreascoltoyoutube_Change", [&] { tbimportapreascoltoyoutube_Change(); });
        });
    connect_click(own<QPushButton>(f, "cmdricercasuyoutube"), this, "cmdricercasuyoutube_Click",
                  [this] { cmdricercasuyoutube_Click(); });
    if (auto* mode = own<QComboBox>(f, "cbimportapreascoltoyoutube"))
        QObject::connect(mode, &QComboBox::activated, this, [this] {
            guarded("cbimportapreascoltoyoutube_Click", [&] { cbimportapreascoltoyoutube_Click(); });
        });
    for (int i = 0; i <= 1; ++i)
        connect_click(own<QPushButton>(f, "cmdimportaunvideo", i), this, "cmdimportaunvideo_Click",
                      [this, i] { cmdimportaunvideo_Click(i); });
    for (int i = 0; i <= 4; ++i)
        connect_click(own<QPushButton>(f, "cmdimmagine", i), this, "cmdimmagine",
                      [this, i] { cmdimmagine_Click(i); });
    for (int i = 0; i <= 9; ++i)
        if (auto* box = own<QLineEdit>(f, "tbsonginfo", i)) {
            box->installEventFilter(this);
            QObject::connect(box, &QLineEdit::textEdited, this,
                             [this, i] { guarded("tbsonginfo_Change", [&] { tbsonginfo_Change(i); }); });
        }
    connect_click(own<QPushButton>(f, "cmdscaricaautori"), this, "cmdscaricaautori_Click",
                  [this] { cmdscaricaautori_Click(); });
    for (int r = 1; r <= kCopyRows; ++r)
        if (auto* box = own<QCheckBox>(f, "chksostituzioni", r))
            QObject::connect(box, &QCheckBox::clicked, this, [this, r] {
                guarded("chksostituzioni_Click", [&] { chksostituzioni_Click(r); });
            });
    connect_click(own<QPushButton>(f, "cmdazzerasostituzioni"), this, "cmdazzerasostituzioni_Click",
                  [this] { cmdazzerasostituzioni_Click(); });
    connect_click(own<QPushButton>(f, "cmdapplicasostituzioni"), this, "cmdapplicasostituzioni_Click",
                  [this] { cmdapplicasostituzioni_Click(); });
    for (int i = 1; i <= 4; ++i)
        connect_click(own<QPushButton>(f, "cmdannunciocanzone", i), this, "cmdannunciocanzone_Click",
                      [this, i] { cmdannunciocanzone_Click(i); });
    if (QLabel* picture = own<QLabel>(f, "immaginecanzone")) picture->installEventFilter(this);
    // Mouse events of a scrolling list arrive at its viewport, not at the list itself, so the
    // filter has to be installed there.
    if (ListView* announcements = own<ListView>(f, "lvannunciocanzone"))
        announcements->viewport()->installEventFilter(this);
    connect_click(own<QPushButton>(f, "cmdaprivideostatico"), this, "cmdaprivideostatico_Click",
                  [this] { cmdaprivideostatico_Click(); });
    connect_click(own<QPushButton>(f, "cmdeliminavideostatico"), this, "cmdeliminavideostatico_Click",
                  [this] { cmdeliminavideostatico_Click(); });
    connect_click(own<QPushButton>(f, "cmdpremetadata"), this, "cmdpremetadata_Click",
                  [this] { cmdpremetadata_Click(); });
    // Buttons 7 and 8 choose the first and last day, 11 clears the last day. The hit list's button
    // below uses the same handler with 9.
    for (int label : {7, 8, 11})
        connect_click(own<QPushButton>(f, "cmdmostradata", label), this, "cmdmostradata_Click",
                      [this, label] { cmdmostradata_Click(label); });
    connect_click(own<QPushButton>(f, "hitcmdscadenza"), this, "hitcmdscadenza_Click",
                  [this] { cmdmostradata_Click(9); });
    for (int label : {7, 8, 9})
        if (Label* date = own<Label>(f, "lbmostradata", label))
            QObject::connect(date, &Label::clicked, this, [this, label] {
                guarded("lbmostradata_Click", [&] { cmdmostradata_Click(label); });
            });
    if (auto* hits = own<QComboBox>(f, "cbhitlist"))
        QObject::connect(hits, &QComboBox::activated, this,
                         [this](int) { guarded("cbhitlist_Click", [&] { cbhitlist_Click(); }); });
    // The release is used rather than the change of value, so a drag leads to one command to the
    // studio and not to one for each step of the slider.
    for (int i = 0; i <= 1; ++i)
        if (auto* slider = own<QSlider>(f, "sldistanza", i))
            QObject::connect(slider, &QSlider::sliderReleased, this,
                             [this, i] { guarded("sldistanza_MouseUp", [&] { sldistanza_Release(i); }); });
}

// The filter watches and does not swallow: QObject::eventFilter returns false, so the control
// still gets the event after the handler has run.
bool PrelistenPageActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // A press near the list's left edge pre-listens the announcement under it.
        ListView* list = own<ListView>(form_, "lvannunciocanzone");
        // The message is posted, not handled here, because the press has not reached the list yet.
        // By the time song_announcement_click runs, the list has had its chance to select the row
        // whose name is read. A press at 39 pixels posts, one at 40 does not.
        if (list && watched == list->viewport() && static_cast<QMouseEvent*>(event)->position().x() < 40)
            post_message(WM_APP_SONG_ANNOUNCEMENT_CLICK);
        return QObject::eventFilter(watched, event);
    }
    // The picture label carries the path of the picture it shows in its tag; a label without a
    // picture, or with one that was deleted since, opens nothing.
    if (event->type() == QEvent::MouseButtonRelease && control_name(watched) == "immaginecanzone") {
        // immaginecanzone_MouseUp: the picture opens in the desktop's program for it.
        const std::string picture = tag(watched);
        if (is_file(picture)) ports_.desktop.open_with_desktop(picture);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyRelease) return QObject::eventFilter(watched, event);
    const QVariant combo = watched->property("vorna_combo");
    // Typing in a combo runs the same handler as choosing from it, so the record follows the text
    // key by key.
    if (combo.isValid()) {
        const int i = combo.toInt();
        guarded("cbpretag_KeyUp", [&] { cbpretag_Click(i); });
    } else if (control_name(watched) == "tbpretag") {
        const int i = control_index(watched);
        guarded("tbpretag_KeyUp", [&] { tbpretag_KeyUp(i); });
    } else if (control_name(watched) == "tbsonginfo") {
        const int i = control_index(watched);
        guarded("tbsonginfo_KeyUp", [&] { tbsonginfo_KeyUp(i); });
    }
    return QObject::eventFilter(watched, event);
}

// Refreshes what a page needs beyond its own fields when it is shown: the hit counters on page 3,
// the song's announcements on page 7, the copy captions on page 9. Other pages need nothing from
// here.
void PrelistenPageActions::page_filled(int page) {
    if (!form_) return;
    switch (page) {
        case 3:
            show_hit_counters();
            break;
        case 7: {
            fill_announcement_list();
            const playout_element& o = object_.object();
            song_record& s = object_.current_song();
            // The mark is kept in the song record, so coming back to the page does not delete and
            // request the announcements a second time. An object without a song index is not asked
            // for, as the request goes by that index.
            if (o.song_index > 0 && s.announcement_requested == 0) {
                s.announcement_requested = 1;
                ports_.announcements.delete_song_announcements(o.song_index);
                object_.studio().request_file(std::to_string(o.song_index), 20);
            }
            break;
        }
        case 9:
            fill_copy_captions();
            break;
        default:
            break;
    }
}

// Lists 20 and 21 are the origins after which the song list has to be brought up to date; for a
// window opened from elsewhere nothing is done.
void PrelistenPageActions::window_closed(int origin_list) {
    if (origin_list != 20 && origin_list != 21) return;
    ports_.song_lists.restart_song_list_timer();
    ports_.song_list_actions.aggiorna_cbgenere();
}

// ---- the tag page ------------------------------------------------------------------------------------

void PrelistenPageActions::tbpretag_KeyUp(int i) {
    // The text goes straight into the record that current_song gives: box 0 into the artist, 1
    // into the title, 2 into the comment. An empty box is written too, which is how a field is
    // cleared.
    if (i < 0 || i > 2) return;
    auto* box = own<QLineEdit>(form_, "tbpretag", i);
    if (!box) return;
    song_record& s = object_.current_song();
    const std::string value = tag_box_value(line_text(box));
    if (i == 0) write_field(s.artist, value);
    if (i == 1) write_field(s.title, value);
    if (i == 2) write_field(s.comment, value);
    object_.tables().duplicate_shown = false;
    song_edited();
}

// Leaves an emptied box to the key release, which calls tbpretag_KeyUp directly and stores the
// empty text.
void PrelistenPageActions::tbpretag_Change(int i) {
    auto* box = own<QLineEdit>(form_, "tbpretag", i);
    if (box && !box->text().isEmpty()) tbpretag_KeyUp(i);
}

// Combo 0 sets the language, 1 the year, 2 to 4 the three genres, 5 the rate and 6 the weight. An
// unknown index returns before song_edited, so it leaves no mark.
void PrelistenPageActions::cbpretag_Click(int i) {
    auto* combo = own<QComboBox>(form_, "cbpretag", i);
    if (!combo) return;
    song_record& s = object_.current_song();
    const std::string t = cut_and_trim(from_qstring(combo->currentText()));
    const long v = combo_number(t);
    switch (i) {
        case 0: {
            // The language is the number stored with the list item, not the item's row or text.
            // Typed text that matches no item leaves the song's language as it was, and the clamp
            // fits the number into one byte.
            const int at = combo->findText(combo->currentText());
            if (at >= 0)
                s.language = static_cast<std::uint8_t>(std::clamp(combo->itemData(at).toInt(), 0, 255));
            break;
        }
        case 1:
            // The clamp keeps the number inside a signed 16-bit field: 40000 becomes 32767 and -5
            // becomes 0 instead of wrapping round.
            s.year = static_cast<std::int16_t>(std::clamp<long>(v, 0, 32767));
            break;
        case 5:
            s.rate = rating_value(v);
            break;
        case 6:
            s.weight = rating_value(v);
            break;
        case 2:
        case 3:
        case 4:
            // Combos 2, 3 and 4 stand for genres 1, 2 and 3, hence i - 1 here and i - 2 for the
            // array counted from zero below.
            if (store_genre(s, i - 1, t)) {
                object_.tables().genres_changed = kMarkSet;
            } else {
                // Refused: the combo shows the genre the song keeps.
                const char* genres[3] = {s.genre1, s.genre2, s.genre3};
                combo->setCurrentText(to_qstring(read_field(genres[i - 2], 10)));
            }
            break;
        default:
            return;
    }
    song_edited();
}

// Two sources are tried in turn: the program's own trailer in the file, where -1 means success,
// and then the file's ordinary tags, where anything but 0 does. The tag is reset between them, so
// what a failed trailer read left behind does not mix with the second result.
void PrelistenPageActions::cmdleggitag_Click() {
    const std::string path = local_path(object_path());
    tag_trailer tag{};
    bool found = read_tag_trailer(path, tag) == -1;
    if (!found) {
        init_id3tag(tag);
        found = read_file_tags(path, tag) != 0;
    }
    if (!found) {
        message(text(192), text(194) + "\r\n" + path, 0);
        return;
    }
    write_debug_log("Load Tag from " + path);
    assegnatagacanzone(tag, object_.current_song());
    // The cue points are kept on the object as well as in the song record, so both are set before
    // the window is drawn again from them.
    object_.object().cue_points = tag.cue_points;
    song_edited();
    window_.display_preascolto();
}

// Builds the lookup window once; cmdleggitagspotify_Click reuses it afterwards. It holds the
// result list, a check box for the columns that can be copied, and the button that copies them.
void PrelistenPageActions::build_frmspotify() {
    frmspotify_ = new Form("frmspotify", ports_.program_window.owner_window());
    Form* d = frmspotify_;
    d->setWindowTitle(QStringLiteral("Spotify"));
    d->setWindowIcon(picture_icon(":spotify32", 32));
    set_font_size(d, 10);
    set_colours(d, rgb(37, 37, 37), colour_white);
    d->setAutoFillBackground(true);
    // Closing hides the form instead of destroying it, so the list and its controls stay valid for
    // the next lookup.
    d->set_close_handler([d](bool& cancel) {
        cancel = true;
        d->hide();
    });
    d->set_resize_handler([this] { guarded("frmspotify_ReSize", [&] { frmspotify_ReSize(); }); });
    auto* v = new QVBoxLayout(d);
    v->setContentsMargins(0, 0, 0, 4);
    lookup_list_ = make_control_at<ListView>(d, "playlistview", 26);
    set_colours(lookup_list_, rgb(17, 60, 77), colour_white);
    // Pairs of a text number and a column width. The two with number 0 have no translated text and
    // get fixed captions in the loop below.
    const std::pair<int, int> columns[kLookupColumns] = {{66, 3100},   {1261, 3100}, {67, 3100}, {770, 3100},
                                                         {37, 800},    {279, 1000},  {0, 2000},  {0, 2000},
                                                         {1201, 2000}, {783, 1}};
    for (int c = 0; c < kLookupColumns; ++c) {
        const std::string caption = c == 6 ? "ISRC" : c == 7 ? "Album ID" : text(columns[c].first);
        lookup_list_->add_column(to_qstring(caption), columns[c].second);
    }
    lookup_list_->setMinimumSize(640, 300);
    v->addWidget(lookup_list_, 1);
    ports_.list_views.adopt_list_view(26, lookup_list_);
    auto* options = make_control<QFrame>(d, "frspotifyopzioni");
    options->setFixedHeight(90);
    Label* caption = make_control<Label>(options, "lbfrspotifyopzioni", to_qstring(text(1408)));
    set_text_colour(caption, colour_white);
    caption->setGeometry(4, 0, 300, 16);
    // Settings without a choice of columns copy every column that can be copied.
    if (config_.settings->lookup_field_mask == 0) config_.settings->lookup_field_mask = kDefaultLookupMask;
    // Bit n of the mask stands for check box n, and box n for list column n - 1; bit 0 is not
    // used. A mask of 6 has bits 1 and 2 set, so the boxes of the first two columns start ticked.
    const std::int32_t mask = config_.settings->lookup_field_mask;
    int x = 4;
    int second_x = 4;
    for (int n = 1; n <= kLookupColumns; ++n) {
        // Boxes 6 and 8 would belong to columns 5 and 7, which are shown in the list but cannot be
        // chosen for copying. The numbering keeps the gaps so that a box number still matches its
        // mask bit.
        if (n == 6 || n == 8) continue;
        const bool first_row = n <= 4;
        // Two running positions, one for each row of boxes. A box takes 126 pixels with its
        // caption and gap, so the four of the first row end at 4 + 4 * 126 = 508, and the copy
        // button, placed from x, starts at 518.
        int& at = first_row ? x : second_x;
        const std::string name = n == 7 ? "ISRC" : text(columns[n - 1].first);
        CheckWithCaption box = make_check_box(options, "chkspotifyopzioni", to_qstring(name), n);
        box.box->setGeometry(at, first_row ? 20 : 50, 16, 20);
        box.caption->setGeometry(at + 18, first_row ? 20 : 50, 100, 20);
        const bool on = ((mask >> n) & 1) != 0;
        box.box->setChecked(on);
        set_text_colour(box.caption, on ? check_caption_set_colour : check_caption_clear_colour);
        QObject::connect(box.box, &QCheckBox::clicked, this, [this, n] {
            guarded("chkspotifyopzioni_Click", [&] { chkspotifyopzioni_Click(n); });
        });
        at += 16 + 100 + 10;
    }
    auto* apply = make_control<QPushButton>(options, "cmdfrspotifyopzioni");
    set_picture(apply, ":spotify32", 32);
    apply->setGeometry(x + 10, 14, 36, 36);
    connect_click(apply, this, "cmdfrspotifyopzioni_Click", [this] { cmdfrspotifyopzioni_Click(); });
    Label* apply_caption = make_control<Label>(options, "lbcmdfrspotifyopzioni", to_qstring(text(1406)));
    set_text_colour(apply_caption, colour_white);
    apply_caption->setGeometry(x + 50, 20, 140, 20);
    v->addWidget(options);
    // Lays the new form over the pre-listen window; it is still hidden and appears when a lookup
    // has rows to show.
    if (form_) d->setGeometry(form_->geometry());
}

// The first four columns share the width and the rest keep fixed ones. Pixels become twips at 15
// to one: a client width of 1000 gives 1000 / 4.7 = 212 pixels, so 3180 twips for each of the
// four.
void PrelistenPageActions::frmspotify_ReSize() {
    if (!frmspotify_ || !lookup_list_) return;
    constexpr int kTwipsPerPixel = 15;
    const int quarter = static_cast<int>(frmspotify_->client_width() / 4.7) * kTwipsPerPixel;
    for (int c = 0; c < kLookupColumns; ++c)
        lookup_list_->set_column_width_twips(c, c < 4 ? quarter : c == 4 ? 800 : c == 5 ? 1000 : 2000);
}

Form* PrelistenPageActions::frmspotify() const { return frmspotify_; }
// The list is a child of the form and goes with it, so it is handed out only while the form
// exists.
ListView* PrelistenPageActions::lookup_result_list() const { return frmspotify_ ? lookup_list_ : nullptr; }

// Starts a lookup of the archive song in the object and returns; the rows are filled by the
// callback. The old rows are cleared before the song is checked, so an object that is not a song
// does not leave the former song's results on the list.
void PrelistenPageActions::cmdleggitagspotify_Click() {
    if (!frmspotify_) build_frmspotify();
    const std::int32_t song = object_.object().song_index;
    frmspotify_->hide();
    // The form remembers which song its rows belong to. apply_lookup_fields compares this with the
    // song in the window before it copies.
    set_tag(frmspotify_, std::to_string(song));
    lookup_list_->rows().clear_rows();
    lookup_results_.clear();
    if (song <= 0) {
        write_debug_log("spotify_search: the pre-listened object is not a song of the archive");
        return;
    }
    // Set before the search starts, so the callback of an earlier lookup, coming in late, sees
    // another number and drops its results.
    lookup_song_ = song;
    QPointer<PrelistenPageActions> self(this);
    const bool started = ports_.catalogue.search_song(
        song, 10, true, [self, song](int count, const std::vector<catalogue_result>& results) {
            // The answer can come after this object is gone; the guarded pointer is tested before
            // anything else is touched.
            if (!self) return;
            guarded("cmdleggitagspotify_Click", [&] {
                if (song != self->lookup_song_ || !self->frmspotify_) return;  // another lookup since
                ListModel& rows = self->lookup_list_->rows();
                rows.clear_rows();
                self->lookup_results_.clear();
                const float length = self->object_.object().cue_points.original_length;
                // The loop is held by the reported count, by the results really handed over and by
                // ten, so a count larger than the vector does not read past its end.
                for (int i = 0; i < count && i < static_cast<int>(results.size()) && i < 10; ++i) {
                    const catalogue_result& r = results[static_cast<std::size_t>(i)];
                    ListRow row;
                    for (const std::string& c : lookup_row_columns(lookup_row_text(r)))
                        row.texts.push_back(to_qstring(c));
                    // Rows and lookup_results_ grow in step, so the tag is the place of the row's
                    // full result in that vector. apply_lookup_fields needs it for the label and
                    // the cover.
                    row.tag = std::to_string(i);
                    // A green row marks a result whose duration fits the original length of the
                    // song, which helps to tell the right recording from other versions.
                    if (lookup_length_matches(length, r.duration_seconds)) row.text = colour_green;
                    rows.add_row(std::move(row));
                    self->lookup_results_.push_back(r);
                }
                // The message is shown for a count of exactly 0. A negative count leaves both the
                // message and the form away.
                if (count == 0) {
                    const song_record& s = self->object_.current_song();
                    self->message("Spotify", read_field(s.artist) + "\r\n" + read_field(s.title) + "\r\n" +
                                                 self->text(1407));
                }
                if (rows.row_count() > 0) {
                    self->frmspotify_->show();
                    self->frmspotify_->raise();
                }
            });
        });
    if (!started) write_debug_log("spotify_search: no worker is free, the lookup does not start");
}

void PrelistenPageActions::chkspotifyopzioni_Click(int n) {
    auto* box = own<QCheckBox>(frmspotify_, "chkspotifyopzioni", n);
    // Numbers up to 30 keep the shift clear of the sign bit. That matters because the copying
    // handlers take a mask of 0 or less as nothing chosen.
    if (!box || n < 1 || n > 30) return;
    std::int32_t& mask = config_.settings->lookup_field_mask;
    // With a mask of 6, ticking box 3 gives 6 | 8 = 14, and clearing box 1 gives 6 & ~2 = 4.
    mask = box->isChecked() ? (mask | (1 << n)) : (mask & ~(1 << n));
    if (Label* l = own<Label>(frmspotify_, "lbchkspotifyopzioni", n))
        set_text_colour(l, box->isChecked() ? check_caption_set_colour : check_caption_clear_colour);
}

void PrelistenPageActions::cmdfrspotifyopzioni_Click() {
    if (config_.settings->lookup_field_mask <= 0) return;
    apply_lookup_fields();
}

// Copies the ticked columns of the selected row into the song. It needs the form, a selected row
// and a mask above 0, and the song must still be the one that was looked up; otherwise the values
// of one song would end up in another.
void PrelistenPageActions::apply_lookup_fields() {
    if (!frmspotify_ || !lookup_list_) return;
    const int row = lookup_list_->selected_row();
    if (row < 0) return;
    const std::int32_t mask = config_.settings->lookup_field_mask;
    if (mask <= 0) return;
    const std::int32_t song = std::atoi(tag(frmspotify_).c_str());
    const playout_element& o = object_.object();
    if (song != o.song_index || song <= 0) {
        write_debug_log(
            "apply_lookup_fields: the pre-listen window shows another song now, nothing is copied");
        return;
    }
    std::vector<std::string> columns;
    // The values are taken from the list as text, column by column, so that column c matches bit c
    // + 1 of the mask.
    for (int c = 0; c < kLookupColumns; ++c)
        columns.push_back(from_qstring(lookup_list_->rows().text(row, c)));
    apply_lookup_columns(mask, columns, object_.current_song());
    song_edited();
    const int result = std::atoi(lookup_list_->rows().tag(row).c_str());
    const bool label = ((mask >> 10) & 1) != 0;
    const bool cover = ((mask >> 9) & 1) != 0;
    // The label and the cover need the full result, not just the row's text, and are handed to the
    // catalogue. The row's tag is checked against the vector first. The stream handle goes along
    // to say which opened object the request was made for.
    if ((label || cover) && result >= 0 && result < static_cast<int>(lookup_results_.size()))
        ports_.catalogue.apply_label_and_cover(lookup_results_[static_cast<std::size_t>(result)], song,
                                               static_cast<std::int64_t>(o.stream), label, cover);
    window_.display_preascolto();
}

// ---- renaming, replacing, the video site -------------------------------------------------------------

void PrelistenPageActions::after_file_change(const std::string& old_folder, const std::string& old_name,
                                             const std::string& new_name) {
    // Brings everything that knows the file by name into line after a rename or a replacement. The
    // object's folder is read here as the new one, so a caller that moves the song has to write
    // second_text first and pass the old folder separately.
    playout_element& o = object_.object();
    const std::string folder = cut_and_trim(read_field(o.second_text));
    // The old path leaves the upload list, as the file may no longer exist under it.
    ports_.offers.upload_list_remove(old_folder + old_name);
    song_record& s = object_.current_song();
    write_field(s.file_name, new_name);
    // Called once the song record has its new name, so that elements refreshed from the record do
    // not pick up the old one.
    ports_.song_elements.refresh_song_objects(o.song_index);
    write_field(o.file_name, new_name);
    if (Label* shown = own<Label>(form_, "nuovonome")) shown->setText(to_qstring(new_name));
    ports_.offers.upload_list_add(folder + new_name, 3);
    song_edited();
    ports_.studio.send_to_studio(media_replaced_payload(old_name, new_name));
}

// Button 1 renames the file after artist and title; button 2 puts another file in its place. Both
// are for songs of the archive, since the new name has to be stored in a song record.
void PrelistenPageActions::cambianome_Click(int i) {
    playout_element& o = object_.object();
    if (o.kind != element_kind::song || o.song_index <= 0) return;
    auto* button = own<QPushButton>(form_, "cambianome", i);
    if (!button) return;
    const std::string folder = cut_and_trim(read_field(o.second_text));
    const std::string file = cut_and_trim(read_field(o.file_name));
    if (i == 1) {
        const std::string name = artist_title_file_name(object_.current_song(), file);
        if (name.empty()) return;
        // The streams hold the file open, and an open file may refuse to be renamed, so playing
        // stops and the streams are freed first.
        if (object_.in_mixer()) window_.reset_prelisten_window();
        object_.release_streams();
        write_debug_log("Title song " + folder + file + " to " + folder + name);
        const FileStep step = rename_song_file(local_path(folder), file, name);
        if (!step.ok) {
            message(text(106), step.error, 0);
            return;
        }
        after_file_change(folder, file, name);
        return;
    }
    if (i != 2) return;
    // The first click ends here with the chooser open; the rest runs when the handler is called
    // again with the answer in the button's tag.
    const std::optional<std::string> chosen = chosen_file(button, kMediaFilter, kReplacementFolder, file);
    if (!chosen) return;
    const std::string& local = *chosen;
    const std::string& songs = places_.songs_folder;
    if (songs.empty()) return;
    if (object_.in_mixer()) window_.reset_prelisten_window();
    const FileStep step = place_replacement(local, songs);
    if (!step.ok) {
        message(text(106), step.error, 0);
        return;
    }
    const std::string name = path_file_name(local);
    write_debug_log("Replace " + file + " with " + name);
    // Must come before after_file_change, which takes the new folder from this field, while the
    // local variable folder still holds the old one for the upload list.
    write_field(o.second_text, stored_path(songs));
    after_file_change(folder, file, name);
}

// The address is kept for archive songs alone. For another object the box still serves
// cmdimportaunvideo_Click, which reads it directly.
void PrelistenPageActions::tbimportapreascoltoyoutube_Change() {
    auto* box = own<QLineEdit>(form_, "tbimportapreascoltoyoutube");
    const playout_element& o = object_.object();
    if (!box || box->text().isEmpty() || o.kind != element_kind::song || o.song_index <= 0) return;
    write_field(object_.current_song().video_site_address, cut_and_trim(line_text(box)));
    song_edited();
}

void PrelistenPageActions::cmdricercasuyoutube_Click() {
    if (object_.object().song_index <= 0) return;
    const song_record& s = object_.current_song();
    const std::string address =
        video_search_address(places_.video_site, read_field(s.artist), read_field(s.title));
    // The click is posted so that the playing control does its own work after this handler. The
    // form is then lowered to let the browser come to the front.
    if (QWidget* stop = own<QWidget>(form_, "cmdpreascolto1", 0)) post_click(stop);
    ports_.desktop.open_with_desktop(address);
    if (form_) form_->lower();
}

void PrelistenPageActions::cbimportapreascoltoyoutube_Click() {
    // A combo without a selection reports -1, which is stored as mode 0. Mode 1 is the one the
    // import handlers treat as a static video.
    if (auto* mode = own<QComboBox>(form_, "cbimportapreascoltoyoutube"))
        config_.settings->prelisten_video_import_mode =
            static_cast<std::uint8_t>(std::max(0, mode->currentIndex()));
}

// Button 0 downloads from the address in the box, button 1 picks a local file. Both routes leave
// the path in the button's tag and come back through this handler, where the filled tag leads to
// import_video.
void PrelistenPageActions::cmdimportaunvideo_Click(int i) {
    auto* button = own<QPushButton>(form_, "cmdimportaunvideo", i);
    if (!button) return;
    const std::string chosen = tag(button);
    if (!chosen.empty()) {
        set_tag(button, "");
        import_video(i, local_path(cut_at_zero(chosen)));
        return;
    }
    const playout_element& o = object_.object();
    const bool static_video = config_.settings->prelisten_video_import_mode == 1;
    if (i == 1) {
        // The result can be ignored: a filled tag was dealt with above, so this call does no more
        // than open the chooser.
        chosen_file(button, text(602) + "|*.mp4", kVideoFolder);
        return;
    }
    const std::string address = cut_and_trim(line_text(own<QLineEdit>(form_, "tbimportapreascoltoyoutube")));
    // Seven characters or fewer are too short for an address. An object that is not an archive
    // song may go on only as a static video, which is stored apart from the songs.
    if (address.size() <= 7 || (o.song_index <= 0 && !static_video)) return;
    // A static video is not imported over a video the window plays that is no companion video.
    const bool video_plays = o.video_card == 22;
    const bool companion = (o.element_properties.flags & property_flag::companion_video) != 0;
    if (static_video && video_plays && !companion) {
        message(text(957), text(961), 0);
        return;
    }
    if (static_video && (config_.settings->prelisten_video_import & 1) != 0) {
        message(text(957), text(1248), 0);
        return;
    }
    // The import controls are locked while the download runs, so a second one cannot be started
    // from them. They are released in the callback, whatever the end was, and below when no
    // download starts.
    if (QWidget* frame = own<QWidget>(form_, "frameimportapreascoltoyoutube")) frame->setEnabled(false);
    if (form_) form_->lower();
    QPointer<QPushButton> target(button);
    QPointer<PrelistenPageActions> self(this);
    const bool started = ports_.catalogue.start_video_import(
        address, static_cast<std::int64_t>(o.stream),
        [self, target](VideoImportEnd end, const std::string& path) {
            if (!self) return;
            if (QWidget* frame = own<QWidget>(self->form_, "frameimportapreascoltoyoutube"))
                frame->setEnabled(true);
            // The button is held by a guarded pointer too, because the form may have been closed
            // during the download.
            if (end != VideoImportEnd::downloaded || !target) return;
            set_tag(target, path);
            // The click starts the second round of cmdimportaunvideo_Click, which now finds the
            // path in the tag.
            target->click();
        });
    if (!started) {
        if (QWidget* frame = own<QWidget>(form_, "frameimportapreascoltoyoutube")) frame->setEnabled(true);
        write_debug_log("importadayoutube: no worker is free, the import does not start");
    }
}

// Puts the chosen or downloaded video into the static video folder or the songs folder under the
// object's own base name, then opens the result in the window. Any early return before the streams
// are released leaves the object as it was.
void PrelistenPageActions::import_video(int i, const std::string& chosen) {
    if (!is_file(chosen)) return;
    const bool static_video = config_.settings->prelisten_video_import_mode == 1;
    // Remembered for a file the operator chose; the folder of a download is not a place to open
    // the chooser in next time.
    if (i == 1) write_field(config_.settings->last_folder[kVideoFolder], path_folder(chosen));
    const std::string& target_folder = static_video ? places_.static_video_folder : places_.songs_folder;
    if (target_folder.empty()) return;
    playout_element& o = object_.object();
    const std::string base = path_base_name(cut_and_trim(read_field(o.file_name)));
    if (base.empty()) return;
    // The name comes from the object and the extension from the chosen file: an object "a.mp3" and
    // a chosen "x.mp4" give "a.mp4".
    const std::string target_name = base + path_extension(chosen);
    const std::string target = target_folder + target_name;
    std::error_code ec;
    // A song file is never overwritten by another one of its name (a static video is the song's own).
    if (!static_video && fs::exists(target, ec) && !fs::equivalent(target, chosen, ec)) {
        message(text(957), target + " already exists: another file keeps its name", 0);
        return;
    }
    ports_.progress.show_progress(text(87), path_folder(chosen) + "   -->    " + text(463) + " " + target_folder,
                                     true);
    // The object may be playing the very file that is about to be replaced, so its streams are
    // freed before files are deleted or copied.
    object_.release_streams();
    // A static video is found by its base name, so older ones with another extension have to go;
    // otherwise "a.avi" would stay beside a new "a.mp4".
    if (static_video) delete_files_matching(target_folder + base + ".*");
    if (copy_or_move_file(chosen, target, false, true, true) != -1) {
        ports_.progress.hide_progress();
        return;
    }
    // Edits are saved while the object still has its song index. In static mode that index is set
    // to 0 below, and current_song would then give record 0.
    window_.save_pending_edits();
    song_record& s = object_.current_song();
    // The bit with value 2 is the one cmdeliminavideostatico_Click clears when it deletes the
    // static video.
    s.flag_bits = static_cast<std::uint8_t>(s.flag_bits | 2u);
    if (o.song_index > 0) ports_.songs.song_saved(o.song_index);
    write_field(o.second_text, stored_path(target_folder));
    write_field(o.file_name, target_name);
    // Kept aside because opening the new file sets the object up afresh; in static mode the intro
    // is put back afterwards.
    const float intro = o.cue_points.intro;
    if (static_video) {
        // A static video is played as a plain file of its own, so the object lets go of the
        // archive song.
        o.song_index = 0;
        o.kind = element_kind::media_file;
    } else if (o.song_index > 0) {
        write_field(s.file_name, target_name);
        ports_.song_elements.refresh_song_objects(o.song_index);
        object_.tables().song_changed = 0;
    }
    // apri_preascolto replaces the object, so it is given a separate copy and not a reference to
    // what it is about to overwrite.
    const playout_element copy = o;
    window_.apri_preascolto(copy, 1);
    window_.show_prelisten_page(2);
    if (static_video) {
        object_.object().cue_points.intro = intro;
        song_edited();
        window_.set_cue_point(2, intro);
    }
    // Offered as kind 14 for a static video and as 3 for a song file, the same kinds that the
    // deletion and rename handlers use.
    ports_.offers.upload_list_add(stored_path(target), static_video ? 14 : 3);
    ports_.progress.hide_progress();
}

// ---- cover and song information ----------------------------------------------------------------------

std::string PrelistenPageActions::cover_name(int button) const {
    const playout_element& o = object_.object();
    const song_record& s = object_.current_song();
    // A plain file has no song to name the cover after, so its own base name is used. For a song,
    // button 0 gives the artist alone, which serves all of that artist's songs, and the others
    // give "artist - title".
    if (o.song_index <= 0 && button <= 1) return path_base_name(cut_and_trim(read_field(o.file_name)));
    std::string artist = read_field(s.artist);
    std::string title = read_field(s.title);
    clean_file_name(artist);
    clean_file_name(title);
    return button == 0 ? artist : artist + " - " + title;
}

void PrelistenPageActions::show_cover(const std::string& local) {
    window_.preascolto_copertina(local);
    window_.show_cover_on_video_output(local);
}

// Buttons 0 and 1 take a picture from disk, 2 searches in the browser, 3 asks the catalogue and 4
// deletes the picture shown. New pictures end in the studio's cover folder, so 0 to 3 do nothing
// useful until that folder is set.
void PrelistenPageActions::cmdimmagine_Click(int i) {
    auto* button = own<QPushButton>(form_, "cmdimmagine", i);
    if (!button) return;
    const std::string covers = cover_folder();
    const song_record& s = object_.current_song();
    if (i == 0 || i == 1) {
        const std::optional<std::string> chosen =
            chosen_file(button, text(732) + "|*.jpg;*.jpeg;*.png", kPictureFolder);
        if (!chosen) return;
        const std::string& local = *chosen;
        const std::string name = cover_name(i);
        if (covers.empty() || name.empty()) return;
        const CoverChoice placed = place_cover_picture(local, covers, name);
        // An error does not end the handler by itself: it goes on whenever a target was named, and
        // stops when there is none.
        if (!placed.error.empty()) message(text(106), placed.error, 0);
        if (placed.target.empty()) return;
        // The size is adjusted for a file that was just made; a picture that was already in place
        // is left as it is.
        if (placed.made)
            fit_picture_to_cover_size(placed.target, read_field(config_.studio_settings->cover_size));
        show_cover(placed.target);
        ports_.offers.upload_list_add(stored_path(placed.target), 19);
        return;
    }
    if (i == 2 || i == 3) {
        if (read_field(s.artist).empty() || read_field(s.title).empty() || covers.empty()) return;
        const std::string target = covers + cover_name(2) + ".jpg";
        // A cover that is already on disk is shown and reported, which saves a lookup.
        if (is_file(target)) {
            show_cover(target);
            message(text(1201), text(1204) + "\r\n\r\n" + target, 0);
            return;
        }
        // The button stays off while a lookup runs, and lookup_done turns it on again. A path on
        // which no lookup starts has to do that itself.
        button->setEnabled(false);
        if (i == 3) {
            if (!ports_.catalogue.start_cover_lookup(object_.object())) button->setEnabled(true);
            return;
        }
        // A picture search in the browser; the operator then gives the address of the picture chosen.
        const std::string search =
            picture_search_address(places_.picture_site, read_field(s.artist), read_field(s.title));
        ports_.desktop.open_with_desktop(search);
        if (form_) form_->lower();
        // The song is remembered because the question does not block: by the time the answer
        // comes, the window may show another one.
        const std::int32_t song = object_.object().song_index;
        QPointer<PrelistenPageActions> self(this);
        QPointer<QPushButton> again(button);
        ask_text(text(1201), text(1276), [self, again, song](std::optional<std::string> answer) {
            if (!self) return;
            guarded("downloadfoto", [&] {
                const std::string address = answer ? cut_and_trim(*answer) : std::string();
                // The answer counts only while the window still shows that song.
                const bool started = !address.empty() && self->object_.object().song_index == song &&
                                     self->ports_.catalogue.start_picture_lookup(self->object_.object(), address);
                // Reached with an empty address, a changed song or a lookup that did not start.
                // After a real start the button waits for lookup_done.
                if (!started && again) again->setEnabled(true);
            });
        });
        return;
    }
    if (i == 4) {
        QLabel* picture = own<QLabel>(form_, "immaginecanzone");
        const std::string path = picture ? tag(picture) : std::string();
        if (!is_file(path)) return;
        QPointer<PrelistenPageActions> self(this);
        // The path is captured with the question, so a yes deletes the picture that was named in
        // it even if the label shows another by then.
        ports_.questions.ask_yes_no(text(188) + "\r\n" + path + " ?", text(44), [self, path](bool yes) {
            if (!self || !yes) return;
            guarded("cmdimmagine 4", [&] {
                remove_cover_picture(path, self->places_.temp_folder);
                self->show_cover("");
                self->ports_.offers.request_media_delete(path_file_name(path), 19, 0);
            });
        });
    }
}

// Asks without blocking: open returns at once and the answer arrives later through then, so
// callers have to capture what they need by value. Both connections share the callback through a
// shared pointer, and the dialog deletes itself when it closes. A dismissed dialog passes no
// value.
void PrelistenPageActions::ask_text(const std::string& title, const std::string& prompt,
                                    std::function<void(std::optional<std::string>)> then) {
    auto* dialog = new QInputDialog(form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(to_qstring(title));
    dialog->setLabelText(to_qstring(prompt));
    auto answered = std::make_shared<bool>(false);
    auto done = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(then));
    QObject::connect(dialog, &QInputDialog::textValueSelected, this, [answered, done](const QString& text) {
        *answered = true;
        (*done)(from_qstring(text));
    });
    QObject::connect(dialog, &QDialog::finished, this, [answered, done](int) {
        if (!*answered) (*done)(std::nullopt);
    });
    dialog->open();
}

// Stores one of the ten information boxes in the song record as it is typed. Objects without a
// song index are passed over, so these boxes do not write into record 0.
void PrelistenPageActions::tbsonginfo_KeyUp(int i) {
    if (object_.object().song_index <= 0) return;
    auto* box = own<QLineEdit>(form_, "tbsonginfo", i);
    if (!box) return;
    std::string t = cut_and_trim(cut_at_zero(line_text(box)));
    // Box 4, the artist alias, is stored with its punctuation; the others lose semicolons, quotes
    // and line breaks.
    if (i != 4) {
        const std::string cleaned = filtrapunteggiatura(t, {";", "\"", "\n", "\r"});
        if (cleaned != t) {
            t = cleaned;
            // The box is rewritten only when cleaning changed the text, because setText moves the
            // cursor to the end. The blocker keeps the box's signals quiet meanwhile.
            const QSignalBlocker quiet(box);
            box->setText(to_qstring(t));
        }
    }
    song_record& s = object_.current_song();
    struct Field {
        char* at;
        std::size_t width;
    };
    // The place in this table is the box number. The pointers no longer know the size of their
    // arrays, so each width has to agree with its field in song_record, or the write would run
    // past it.
    const Field fields[10] = {
        {s.album, 60},        {s.composers, 60},   {s.label, 60},        {s.catalogue_text, 30},
        {s.artist_alias, 60}, {s.title_alias, 60}, {s.custom_text1, 30}, {s.custom_text2, 30},
        {s.custom_text3, 30}, {s.isrc, 12}};
    if (i >= 0 && i <= 9) write_field(fields[i].at, fields[i].width, t);
    song_edited();
}

void PrelistenPageActions::tbsonginfo_Change(int i) {
    auto* box = own<QLineEdit>(form_, "tbsonginfo", i);
    if (box && !box->text().isEmpty()) tbsonginfo_KeyUp(i);
}

void PrelistenPageActions::cmdscaricaautori_Click() {
    const playout_element& o = object_.object();
    if (o.kind != element_kind::song || o.song_index <= 0) return;
    auto* button = own<QPushButton>(form_, "cmdscaricaautori");
    // Turned off before the lookup starts, so a second click cannot start another, and given back
    // here if no lookup could be started.
    if (button) button->setEnabled(false);
    if (!ports_.catalogue.start_composer_lookup(o.song_index) && button) button->setEnabled(true);
}

void PrelistenPageActions::lookup_done(int button) {
    if (button != 2 && button != 3) return;
    if (auto* b = own<QPushButton>(form_, "cmdimmagine", button)) b->setEnabled(true);
}

// ---- the copy list -----------------------------------------------------------------------------------

CopyRows PrelistenPageActions::ticked_rows() const {
    // Row r is kept at position r, so position 0 stays unused. The ticks are read from the form
    // each time and not stored elsewhere, so the form has to exist while a copy runs, though it
    // may be hidden.
    CopyRows rows;
    for (int r = 1; r <= kCopyRows; ++r)
        if (auto* box = own<QCheckBox>(form_, "chksostituzioni", r); box && box->isChecked())
            rows.set(static_cast<std::size_t>(r));
    return rows;
}

void PrelistenPageActions::fill_copy_captions() {
    const Form* f = form_;
    const song_record& s = object_.current_song();
    // Reads a value from whichever kind of control carries the name: a line edit, a combo or a
    // label. A control that is missing or of another kind gives an empty text.
    auto value = [f](const char* name, int index) -> std::string {
        const QObject* c = own<QObject>(f, name, index);
        if (auto* box = qobject_cast<const QLineEdit*>(c)) return cut_and_trim(from_qstring(box->text()));
        if (auto* combo = qobject_cast<const QComboBox*>(c))
            return cut_and_trim(from_qstring(combo->currentText()));
        if (auto* label = qobject_cast<const QLabel*>(c)) return cut_and_trim(from_qstring(label->text()));
        return {};
    };
    auto t = [this](int n) { return text(n) + " "; };
    auto checked = [f](const char* name) {
        auto* box = own<QCheckBox>(f, name);
        return box && box->isChecked() ? 1 : 0;
    };
    // The place in this list is the row number, and so also the index of the check box and its
    // caption; the empty first entry keeps them aligned. A new row has to go in at the same number
    // here and in the code that copies it. Some values come from the controls, others from the
    // song record.
    const std::string captions[kCopyRows + 1] = {
        "",
        t(66) + value("tbpretag", 0),
        t(166) + value("cbpretag", 0),
        t(35) + value("cbpretag", 2),
        text(35) + "2 " + value("cbpretag", 3),
        text(35) + "3 " + value("cbpretag", 4),
        t(37) + value("cbpretag", 1),
        t(211) + value("cbpretag", 5),
        t(487) + value("cbpretag", 6),
        t(193) + value("tbpretag", 2),
        t(149) + value("lbdistanza", 0),
        t(636) + value("lbdistanza", 1),
        t(329) + value("lbmostradata", 7),
        t(227) + yes_empty_no(checked("checkmline")),
        "HitList - " + text(294) + " " + value("cbhitlist", no_index),
        "HitList - " + text(292) + " " + value("lbmostradata", 9),
        text(150),
        text(241),
        text(833),
        t(770) + read_field(s.album),
        t(771) + read_field(s.composers),
        t(783) + read_field(s.label),
        t(1261) + read_field(s.artist_alias),
        "Fade out " + value("lbpreascolto1", 7),
        t(292) + value("lbmostradata", 8),
        "Tempo " + yes_empty_no(s.tempo_on) + " " + std::to_string(s.tempo_percent) + "%",
        "Custom 1 " + read_field(s.custom_text1),
        "Custom 2 " + read_field(s.custom_text2),
        "Custom 3 " + read_field(s.custom_text3),
        t(1082) + read_field(s.title_alias),
        "Daypart " + yes_no(s.daypart_flag)};
    bool any = false;
    for (int r = 1; r <= kCopyRows; ++r) {
        auto* box = own<QCheckBox>(f, "chksostituzioni", r);
        Label* caption = own<Label>(f, "lbchksostituzioni", r);
        const bool on = box && box->isChecked();
        any = any || on;
        if (caption) {
            caption->setText(to_qstring(captions[r]));
            caption->setToolTip(caption->text());
            set_text_colour(caption, on ? check_caption_set_colour : check_caption_clear_colour);
        }
    }
    // Without a tick there is nothing to copy, so the button stays off, which matches the test in
    // cmdapplicasostituzioni_Click.
    if (auto* apply = own<QPushButton>(f, "cmdapplicasostituzioni")) apply->setEnabled(any);
}

void PrelistenPageActions::chksostituzioni_Click(int) { fill_copy_captions(); }

void PrelistenPageActions::cmdazzerasostituzioni_Click() {
    // setChecked does not raise the clicked signal, so the captions, their colours and the copy
    // button are refreshed by the call after the loop.
    for (int r = 1; r <= kCopyRows; ++r)
        if (auto* box = own<QCheckBox>(form_, "chksostituzioni", r)) box->setChecked(false);
    fill_copy_captions();
}

void PrelistenPageActions::cmdapplicasostituzioni_Click() {
    if (ticked_rows().none()) return;
    // The form is hidden, not closed, because ticked_rows and the captions are still read from it
    // while the songs are worked through.
    if (form_) form_->hide();
    ports_.song_list_actions.apply_copy_list();
}

// Gives the captions as they were last written by fill_copy_captions, so they show the values of
// the moment the list was last refreshed.
std::vector<std::string> PrelistenPageActions::chosen_property_captions() {
    std::vector<std::string> captions;
    const CopyRows rows = ticked_rows();
    for (int r = 1; r <= kCopyRows; ++r)
        if (rows.test(static_cast<std::size_t>(r)))
            if (Label* caption = own<Label>(form_, "lbchksostituzioni", r))
                captions.push_back(from_qstring(caption->text()));
    return captions;
}

// Copies the ticked rows from the song in the window into song n, saves it, and brings the trailer
// in its media file up to date. An index of 0 or less, one past the table, and the source song
// itself are passed over.
void PrelistenPageActions::copy_properties_to_song(std::int32_t n) {
    if (n <= 0) return;
    SongTables& archive = object_.archive();
    const playout_element& o = object_.object();
    {
        std::lock_guard lock(archive.mutex);
        if (n >= static_cast<std::int32_t>(archive.songs.size())) return;
        if (n == o.song_index) return;  // the source itself
        // Taken by value, so the copying works from a fixed picture of the source while it writes
        // into another record of the same table.
        const song_record from = object_.current_song();
        copy_song_rows(ticked_rows(), from, o.cue_points.fade_out,
                       archive.songs[static_cast<std::size_t>(n)]);
    }
    ports_.songs.song_saved(n);
    // The song's tag trailer written into its media file (first in the object's folder) and sent.
    song_record copy;
    {
        std::lock_guard lock(archive.mutex);
        // The trailer is written from a copy, because the file work and the sending should not
        // hold the table's mutex.
        copy = archive.songs[static_cast<std::size_t>(n)];
    }
    write_song_trailer(copy, cut_and_trim(read_field(o.second_text)), config_.texts,
                       trailer_ports(ports_.studio, &ports_.folders));
    // The validity rule is brought back from the copy, so the table agrees with what the trailer
    // step left in it.
    std::lock_guard lock(archive.mutex);
    archive.songs[static_cast<std::size_t>(n)].validity_rule = copy.validity_rule;
}

// The same idea for an entry of the random table: a changed copy is saved through
// save_entry_edits, and then the entry's media file gets a matching trailer. Ticks that do not
// apply to a random file end the work at once. The source is record 0, not current_song.
void PrelistenPageActions::copy_properties_to_random_file(std::int32_t n) {
    if (n <= 0 || n >= static_cast<std::int32_t>(random_.random_table.size())) return;
    const CopyRows rows = ticked_rows();
    if (!copies_to_random_file(rows)) return;
    random_category_record entry = random_.random_table[static_cast<std::size_t>(n)];
    copy_random_file_rows(rows, object_.edit_song(), entry);
    RandomEntryEdits edits;
    edits.rule = entry.entry_rule;
    edits.codes =
        std::array<std::string, 3>{read_field(entry.category_codes[0]), read_field(entry.category_codes[1]),
                                   read_field(entry.category_codes[2])};
    if (!ports_.random_files.save_entry_edits(n, edits)) return;
    // The trailer of the entry's media: read, changed and written back and sent.
    const random_category_record& saved = random_.random_table[static_cast<std::size_t>(n)];
    const std::string file_name = read_field(saved.entry_name);
    const std::string folder = ports_.folders.find_in_folder_list(file_name);
    if (folder.empty()) {
        write_debug_log("copy_properties_to_random_file: " + file_name + " is in no folder of the list");
        return;
    }
    const std::string path = folder + file_name;
    tag_trailer t{};
    // The trailer is read first so that its other fields survive the rewrite. A file without a
    // readable trailer is left untouched.
    if (read_tag_trailer(path, t) != -1) return;
    // As many bytes are copied as the tag's field holds, so the category code must be at least
    // that wide.
    std::memcpy(t.tag_genre1, saved.category_codes[0], sizeof t.tag_genre1);
    std::memcpy(t.tag_genre2, saved.category_codes[1], sizeof t.tag_genre2);
    std::memcpy(t.tag_genre3, saved.category_codes[2], sizeof t.tag_genre3);
    t.validity_rule = saved.entry_rule;
    write_tag_trailer(path, t, config_.texts, trailer_ports(ports_.studio, &ports_.folders));
}

// ---- song announcements ------------------------------------------------------------------------------

void PrelistenPageActions::fill_announcement_list() {
    ListView* list = own<ListView>(form_, "lvannunciocanzone");
    if (!list) return;
    std::vector<ListRow> rows;
    const std::int32_t song = object_.object().song_index;
    if (song > 0)
        for (const std::string& name : ports_.announcements.list_song_announcements(song).names) {
            ListRow row;
            row.texts = {to_qstring(name)};
            row.tag = name;
            rows.push_back(std::move(row));
        }
    // Set even when it is empty, so an object without a song index clears the names of the song
    // before it.
    list->rows().set_rows(std::move(rows));
}

// Buttons 1 to 3 add a chosen file as an announcement of the song, 4 deletes the selected one. The
// name of an added file is made from the song and a word, not taken from the file.
void PrelistenPageActions::cmdannunciocanzone_Click(int i) {
    auto* button = own<QPushButton>(form_, "cmdannunciocanzone", i);
    if (!button || i < 1 || i > 4) return;
    const std::string folder = announcement_folder();
    if (i == 4) {
        ListView* list = own<ListView>(form_, "lvannunciocanzone");
        const int row = list ? list->selected_row() : -1;
        if (row < 0 || folder.empty()) return;
        const std::string name = from_qstring(list->rows().text(row, 0));
        const std::string path = folder + name;
        QPointer<PrelistenPageActions> self(this);
        ports_.questions.ask_yes_no(text(103) + " " + path + " ?", text(44), [self, path, name](bool yes) {
            if (!self || !yes) return;
            guarded("cmdannunciocanzone_Click", [&] {
                // The result -1 means the file was deleted. The studio is asked to delete its copy
                // only after that, so a failed deletion here does not remove it there.
                if (delete_file(path, true) != -1) return;
                self->ports_.offers.request_media_delete(name, 20, 0);
                self->fill_announcement_list();
            });
        });
        return;
    }
    const std::optional<std::string> chosen = chosen_file(button, kMediaFilter, kAnnouncementFolder);
    if (!chosen) return;
    const std::string& local = *chosen;
    if (!is_file(local) || folder.empty()) return;
    // The word becomes part of the file name. prelisten_song_announcement looks for text 827 in
    // the name to recognise the kind that fades the song out, so button 3 has to use that same
    // text.
    const std::string word = i == 3 ? text(827) : text(415);
    const std::string name =
        free_song_announcement_name(object_.current_song(), i == 2, word, path_extension(local), folder);
    if (name.empty()) {
        write_debug_log("Song announcement: the song has no artist or title, " + local + " is not added");
        return;
    }
    // With the file in place (-1) it is offered to the studio under its stored path; otherwise
    // neither the upload nor the list refresh takes place.
    if (copy_or_move_file(local, folder + name, false, true, false) != -1) return;
    ports_.offers.upload_list_add(stored_path(folder + name), 20);
    fill_announcement_list();
}

void PrelistenPageActions::song_announcement_click() {
    ListView* list = own<ListView>(form_, "lvannunciocanzone");
    const int row = list ? list->selected_row() : -1;
    if (row >= 0) prelisten_song_announcement(from_qstring(list->rows().text(row, 0)));
}

// Plays an announcement together with the song in the window. It opens the file as its own
// element, works out a plan from the intro and the announcement's cues, sets the syncs that move
// the song along, and attaches the announcement to the pre-listen output last. False means that
// nothing was started.
bool PrelistenPageActions::prelisten_song_announcement(const std::string& name) {
    PrelistenPlayer* player = object_.player();
    ElementMedia* media = object_.media();
    const std::string folder = announcement_folder();
    if (!player || !media || folder.empty() || name.empty()) return false;
    audio::AudioKit& kit = player->kit();
    AudioPlayState& play = player->play();
    // An announcement still playing is freed first, since there is one place for it in the play
    // state.
    media->liberarisorseoggetto(play.announcement);
    play.announcement_channel = 0;
    playout_element a = object_.object();
    // The element starts as a copy of the object, so its handles have to go: they belong to the
    // song, and freeing the announcement would otherwise free the song's stream.
    reset_object_handles(a);
    a.kind = element_kind::media_file;
    write_field(a.second_text, stored_path(folder));
    write_field(a.file_name, name);
    if (media->sound_header1(a, 19, true) == 0 || a.stream == 0) {
        write_debug_log("prelisten_song_announcement: " + folder + name + " will not open");
        return false;
    }
    if (a.cue_points.start > 0) {
        const std::int64_t at = kit.channel_seconds_to_bytes(a.stream, a.cue_points.start);
        if (at > 0) kit.channel_set_position(a.stream, at);
    }
    const audio::Handle song = object_.object().stream;
    const float level = config_.studio_settings->default_volume;
    const float fade = config_.studio_settings->voice_fade_seconds;
    // The comparison ignores case. The test for an empty text is needed because an empty string is
    // found in every name, and each announcement would then count as a fading one.
    const bool fade_kind = lower(name).find(lower(text(827))) != std::string::npos && !text(827).empty();
    const AnnouncementPlan plan = announcement_plan(fade_kind, object_.current_song().cue_points.intro,
                                                    a.cue_points.start, a.cue_points.end);
    // The syncs fire on the kit's relay thread: what they do runs on the user-interface thread.
    QPointer<PrelistenPageActions> self(this);
    // Wraps a step so that it is queued to the application's thread. The guarded pointer is tested
    // there and not on the relay thread, because the window may be destroyed between the two.
    auto on_ui = [self](std::function<void(PrelistenPageActions&)> step) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, step] {
                if (self) guarded("prelisten_song_announcement", [&] { step(*self); });
            },
            Qt::QueuedConnection);
    };
    if (plan.fade_kind) {
        // The song fades over the length of its fade-out cue; fabs drops the sign, so a negative
        // value gives the same time.
        player->myfadeinout(song, -1.0f, level, std::fabs(object_.object().cue_points.fade_out));
    } else {
        const audio::Handle voice = a.stream;
        // At the announcement's end cue both change together, over the studio's voice fade: the
        // announcement goes down while the song comes up.
        kit.channel_set_sync(
            voice, audio::sync_position | audio::sync_onetime,
            kit.channel_seconds_to_bytes(voice, a.cue_points.end),
            [on_ui, voice, song, fade](audio::SyncHandle, audio::Handle, std::uint32_t, std::uintptr_t) {
                on_ui([voice, song, fade](PrelistenPageActions& p) {
                    if (PrelistenPlayer* pl = p.object_.player()) {
                        pl->myfadeinout(voice, -1.0f, -1.0f, fade);
                        pl->myfadeinout(song, -1.0f, 1.0f, fade);
                    }
                });
            },
            32804);
        // Either the song starts straight away from the place the plan gives, under the
        // announcement, or it is held and started from its beginning when the announcement reaches
        // restart_at.
        if (plan.song_moves) {
            const std::int64_t at = kit.channel_seconds_to_bytes(song, plan.song_start);
            if (at > 0) kit.channel_set_position(song, at);
            player->myfadeinout(song, level, level, 0);
        } else {
            kit.mixer_channel_flags(song, audio::mixchan_paused, audio::mixchan_paused);
            kit.channel_set_sync(
                voice, audio::sync_position | audio::sync_onetime,
                kit.channel_seconds_to_bytes(voice, plan.restart_at),
                [on_ui, song, level](audio::SyncHandle, audio::Handle, std::uint32_t, std::uintptr_t) {
                    on_ui([song, level](PrelistenPageActions& p) {
                        PrelistenPlayer* pl = p.object_.player();
                        // The step was queued, so another object may have been opened since; a
                        // different stream means that this song must not be restarted.
                        if (!pl || p.object_.object().stream != song) return;
                        audio::AudioKit& k = pl->kit();
                        k.channel_set_position(song, 0);
                        k.mixer_channel_flags(song, 0, audio::mixchan_paused);
                        pl->myfadeinout(song, level, level, 0);
                    });
                },
                32805);
        }
    }
    // Attached after the syncs are set, so one that lies close to the start is not passed before
    // it exists.
    player->mixerattach(11, 0x40000, 1.0f, 1.0f, 0, a);
    // Stored for the play state once the element is complete, which lets stop_prelisten_overlay
    // and the next announcement free its stream.
    play.announcement = a;
    play.announcement_channel = a.stream;
    return true;
}

// ---- the static video, the midstream chooser, the rotation page --------------------------------------

void PrelistenPageActions::cmdaprivideostatico_Click() {
    const playout_element& o = object_.object();
    if (o.kind != element_kind::song && o.kind != element_kind::media_file) return;
    const std::string& folder = places_.static_video_folder;
    const std::string base = path_base_name(cut_and_trim(read_field(o.file_name)));
    if (folder.empty() || base.empty()) return;
    const std::string video_name = base + ".mp4";
    // Compared by folder and name: when the object is the static video itself, opening it again
    // would just interrupt it.
    if (local_path(cut_and_trim(read_field(o.second_text))) == folder &&
        cut_and_trim(read_field(o.file_name)) == video_name)
        return;  // it plays already
    const std::string video = folder + video_name;
    if (!is_file(video)) {
        auto* button = own<QPushButton>(form_, "cmdaprivideostatico");
        message(button ? from_qstring(button->toolTip()) : std::string(), text(558) + "\r\n" + video, 0);
        return;
    }
    // Playing ends and edits are saved while the object is still the song. The element opened
    // afterwards has index 0, so later edits go to record 0 and not to the archive song.
    window_.reset_prelisten_window();
    window_.save_pending_edits();
    playout_element e = o;
    e.song_index = 0;
    e.kind = element_kind::media_file;
    write_field(e.second_text, stored_path(folder));
    write_field(e.file_name, video_name);
    window_.apri_preascolto(e, -1);
    for (const char* name : {"lbmostratempo", "lbintrovideostatico", "seekintrovideostatico"})
        if (QWidget* w = own<QWidget>(form_, name)) w->hide();
}

void PrelistenPageActions::cmdeliminavideostatico_Click() {
    const playout_element& o = object_.object();
    const std::string& folder = places_.static_video_folder;
    const std::string base = path_base_name(cut_and_trim(read_field(o.file_name)));
    if (folder.empty() || base.empty()) return;
    std::string found;
    std::error_code ec;
    // With the error code a folder that is missing gives an empty walk instead of an exception,
    // and the handler ends below because nothing was found.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // A folder is walked in no fixed order, so the smallest name is taken: of "a.mp4" and
        // "a.webm" it is "a.mp4" whichever comes first.
        if (entry.is_regular_file(ec) && wildcard_match(name, base + ".*") && (found.empty() || name < found))
            found = name;
    }
    if (found.empty()) return;
    const std::string buttons = config_.texts.text(544) + "|" + config_.texts.text(547);
    QPointer<PrelistenPageActions> self(this);
    const std::string source = cut_and_trim(read_field(o.file_name));
    ports_.questions.ask_with_buttons(found + "\r\n" + text(524) + " ?", buttons,
                               [self, folder, found, source](int answer) {
                                   // The question does not block, so folder and names are captured
                                   // by value. Any answer other than 11 leaves the file alone.
                                   if (!self || answer != 11) return;
                                   guarded("cmdeliminavideostatico_Click", [&] {
                                       const std::string path = folder + found;
                                       if (delete_file(path, true) != -1) return;
                                       song_record& s = self->object_.current_song();
                                       s.flag_bits = static_cast<std::uint8_t>(s.flag_bits & ~2u);
                                       // The studio is asked with the name of the object's file,
                                       // not with the name of the video, while the upload list is
                                       // cleared by the video's own path.
                                       self->ports_.offers.request_media_delete(source, 14, 0);
                                       self->ports_.offers.upload_list_remove(stored_path(path));
                                       write_debug_log(path + " - " + self->text(524));
                                   });
                               });
}

void PrelistenPageActions::cmdpremetadata_Click() {
    auto* button = own<QPushButton>(form_, "cmdpremetadata");
    auto* kinds = own<QComboBox>(form_, "cbpremetadata");
    if (!button || !kinds) return;
    // The kinds count from 1. A combo without a selection gives -1 + 1 = 0, which sets no filter
    // and ends the handler.
    const int kind = kinds->currentIndex() + 1;
    int folder_entry = -1;
    std::string filter;
    if (kind == 1) {
        // The song picked in the archive's list becomes the tag's text while this page is shown.
        ports_.pages.show_page(1);
        if (QWidget* main = ports_.program_window.owner_window()) main->activateWindow();
        return;
    }
    // Kinds 2 and 12 choose a media file and 10 a picture or video. The other kinds have no file
    // to choose and leave the filter empty.
    if (kind == 2 || kind == 12) {
        filter = kMediaFilter;
        folder_entry = kAudioFolder;
    } else if (kind == 10) {
        filter = text(732) + "|*.jpg;*.jpeg;*.bmp;*.png;*.mp4;*.gif;*.avi;*.m4v;*.mov";
        folder_entry = kPictureFolder;
    }
    if (filter.empty()) return;
    const std::optional<std::string> chosen = chosen_file(button, filter, folder_entry);
    if (!chosen) return;
    if (!chosen->empty()) {
        // The file goes onto the upload list with its path, but the tag's text gets the bare name.
        ports_.offers.upload_list_add(stored_path(*chosen), 4);
        window_.set_midstream_text(path_file_name(*chosen));
    }
    object_.tables().midstream_changed = kMarkSet;
}

// Labels 7 and 8 are the first and last day of validity and 9 is the end of the hit period; 11
// clears the last day without opening the calendar.
void PrelistenPageActions::cmdmostradata_Click(int label) {
    song_record& s = object_.current_song();
    if (label == 11) {  // the last day cleared
        s.validity_rule.last_day = 0;
        // The label shows the date as text and keeps the day number in its tag, so both have to
        // change together.
        if (Label* l = own<Label>(form_, "lbmostradata", 8)) {
            l->setText(QString());
            set_tag(l, "0");
        }
        object_.tables().validity_changed = kMarkSet;
        song_edited();
        return;
    }
    const std::int32_t day = label == 7   ? s.validity_rule.first_day
                             : label == 8 ? s.validity_rule.last_day
                                          : s.hit_end_day;
    QPointer<PrelistenPageActions> self(this);
    // The calendar is not waited for: the callback gets the label's number and the chosen day
    // later, and first checks that this object still exists.
    ports_.dates.build_salvadata_window(label, day, [self](int n, std::int32_t chosen) {
        if (!self) return;
        guarded("okdata_Click", [&] {
            song_record& song = self->object_.current_song();
            if (n == 7) song.validity_rule.first_day = chosen;
            if (n == 8) song.validity_rule.last_day = chosen;
            if (n == 9) song.hit_end_day = chosen;
            if (Label* l = own<Label>(self->form_, "lbmostradata", n)) {
                l->setText(to_qstring(format_date_serial(chosen, "Short Date")));
                set_tag(l, std::to_string(chosen));
            }
            // The hit end day is not part of the validity rule, so for label 9 the song mark alone
            // is set.
            if (n != 9) self->object_.tables().validity_changed = kMarkSet;
            self->song_edited();
            // The hit counters depend on the end days, so they are counted again before they are
            // shown.
            if (n == 9) {
                self->ports_.hit_list.count_songs();
                self->show_hit_counters();
            }
        });
    });
}

void PrelistenPageActions::cbhitlist_Click() {
    song_record& s = object_.current_song();
    // An end day already set is kept; it is filled in only when the song has none.
    if (s.hit_end_day == 0) {
        // Day numbers count from this date. The months are added on the calendar and not as a
        // fixed number of days: from 31 January one month leads to the last day of February. A
        // setting of 12 lies outside 1 to 9 and counts as one month.
        const QDate base(1899, 12, 30);
        // The studio's duration is 1..9 months; a setting outside that (none sent yet) counts as 1.
        const int months = config_.studio_settings->hit_end_months;
        const QDate end = base.addDays(today_day_number()).addMonths(months >= 1 && months <= 9 ? months : 1);
        s.hit_end_day = static_cast<std::int32_t>(base.daysTo(end));
        if (Label* l = own<Label>(form_, "lbmostradata", 9)) {
            l->setText(to_qstring(format_date_serial(s.hit_end_day, "Short Date")));
            set_tag(l, std::to_string(s.hit_end_day));
        }
    }
    ports_.hit_list.count_songs();
    show_hit_counters();
    song_edited();
}

void PrelistenPageActions::sldistanza_Release(int i) {
    if (i != 0 || object_.object().song_index <= 0) return;  // the title distance stays with the song
    // Without a connection the command is not sent and not kept for later.
    if (!ports_.connection.connected()) return;
    auto* slider = own<QSlider>(form_, "sldistanza", 0);
    if (!slider) return;
    // The semicolon parts the fields of the command below, so it is filtered out of the name;
    // otherwise the value would be read from the wrong place.
    const std::string artist =
        lower(filtrapunteggiatura(cut_and_trim(read_field(object_.current_song().artist)), {";"}));
    std::string payload;
    payload += static_cast<char>(CMD_COMMAND);
    payload += static_cast<char>(CMD_ARTIST_DISTANCE);
    // After the two command bytes an artist stored as "Some Band" with the slider at 30 gives
    // ";some band;30".
    payload += ";" + artist + ";" + std::to_string(slider->value());
    ports_.studio.send_to_studio(std::move(payload));
}

void PrelistenPageActions::show_hit_counters() {
    Label* counter = own<Label>(form_, "lbhitlistcounter2");
    if (!counter) return;
    const HitListCount& hits = ports_.hit_list;
    // Twelve hit songs whose values add up to 340 are shown as "12 - (340)".
    counter->setText(
        to_qstring(std::to_string(hits.hit_song_count()) + " - (" + std::to_string(hits.hit_value_sum()) + ")"));
}

}  // namespace vorna

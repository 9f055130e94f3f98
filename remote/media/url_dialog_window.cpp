// The URL dialog.
#include "remote/media/url_dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/media/url_dialog.h"

namespace vorna {

namespace {

// Runs the form that edits one URL entry: singleurl_dialog fills the controls from the entry, a
// test opens its stream through the ports, and OK or closing ends the edit. Typing a name and
// testing write straight into the shared table, so two copies are kept: the entry as found, and
// the entry as last left by the dialog. Closing puts the first back only while the table still
// equals the second. Every method reaches the entry through index_, so an edit must be closed
// before index_ moves on. The test's answer may arrive after the dialog was closed or given
// another entry, and is checked for that.
constexpr int kMessageError = 0;
constexpr int kMessageSuccess = 2;
constexpr int kMessageQuestion = -1;
constexpr colorref kDialogBack = rgb(37, 37, 37);
constexpr colorref kLiveOn = rgb(0, 255, 0);
constexpr colorref kLiveOff = rgb(170, 170, 170);

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// Compares the whole record byte by byte, so a difference in any field counts, even in bytes left
// behind the end of a text.
bool same_bytes(const url_entry& a, const url_entry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Only stores what it is given; no control exists until singleurl_dialog calls build.
UrlDialogWindow::UrlDialogWindow(std::span<url_entry> table, const LanguageTexts& texts, QWidget* owner,
                                 UrlDialogPorts ports, std::function<void()> saved)
    : table_(table), texts_(texts), owner_(owner), ports_(ports), saved_(std::move(saved)) {}

UrlDialogWindow::~UrlDialogWindow() {
    // Dropped first, so that a test answer still to come finds its weak pointer expired and
    // returns before it uses any member.
    alive_.reset();
    free_test_stream();
    // form_ is a QPointer: it is already null when the owner window deleted the form with its
    // other children, so the form is not deleted twice.
    if (form_) delete form_.data();
}

url_entry* UrlDialogWindow::entry() {
    // Before the first opening index_ is 0, which gives null here; callers have to check for it.
    if (index_ < 1 || index_ > 255 || static_cast<std::size_t>(index_) >= table_.size()) return nullptr;
    return &table_[static_cast<std::size_t>(index_)];
}

bool UrlDialogWindow::visible() const { return form_ && form_->isVisible(); }

void UrlDialogWindow::message(const std::string& title, const std::string& text, int kind) {
    ports_.messages.show_message(title, text, kind);
}

void UrlDialogWindow::build() {
    const LanguageTexts& t = texts_;
    auto* form = new Form("singleurl", owner_);
    form_ = form;
    form->setWindowTitle(ui(t, 363));
    form->setFixedSize(600, 482);
    set_colours(form, kDialogBack, colour_white);
    form->setAutoFillBackground(true);
    form->set_hide_on_close(true);
    // Closing the window by its own means thus also frees the test stream and takes back unsaved
    // changes. The form itself is only hidden, so its controls serve the next opening.
    form->set_close_handler([this](bool&) { singleurl_Close(); });
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    auto caption = [&](QWidget* parent, const char* name, const QString& text) {
        auto* l = make_control<QLabel>(parent, name, text);
        set_text_colour(l, colour_green);
        return l;
    };
    auto line = [&](QWidget* parent, const char* name) {
        auto* e = make_control<QLineEdit>(parent, name);
        set_colours(e, colour_black, colour_green);
        return e;
    };

    auto* top = new QGridLayout;
    top->addWidget(caption(form, "lbtipourl", ui(t, 539) + ":"), 0, 0);
    kind_ = make_control<QComboBox>(form, "cbtipourl");
    // The position in this list is stored as the entry's kind, so the order must stay 0 audio, 1
    // video, 2 podcast.
    kind_->addItems({"Audio", "Video", "Podcast"});
    top->addWidget(kind_, 0, 1);
    auto* address_frame = make_control<QWidget>(form, "frsingleurlindirizzo");
    auto* af = new QVBoxLayout(address_frame);
    af->setContentsMargins(0, 0, 0, 0);
    af->addWidget(caption(address_frame, "lbfrsingleurlindirizzo", ui(t, 604)));
    address_ = line(address_frame, "tbindirizzourl");
    address_->setMaxLength(511);
    af->addWidget(address_);
    top->addWidget(address_frame, 1, 0, 1, 3);
    top->addWidget(caption(form, "lbfrsingleurlnome", ui(t, 67)), 2, 0);
    name_ = line(form, "tbnomeurl");
    // tbnomeurl_Change cuts the converted text to 95 as well; change both together.
    name_->setMaxLength(95);
    top->addWidget(name_, 3, 0, 1, 3);
    auto* live_row = new QHBoxLayout;
    live_ = make_control<QCheckBox>(form, "chkurldalvivo");
    live_row->addWidget(live_);
    live_label_ = make_control<QLabel>(form, "lbchkurldalvivo", ui(t, 981));
    live_row->addWidget(live_label_, 1);
    test_ = make_control<QPushButton>(form, "cmdprovaurl", ui(t, 414));
    live_row->addWidget(test_);
    top->addLayout(live_row, 4, 0, 1, 3);
    top->setColumnStretch(2, 1);
    v->addLayout(top);

    auto* info_frame = make_control<QWidget>(form, "frsingleurlinfo");
    auto* inf = new QVBoxLayout(info_frame);
    inf->setContentsMargins(0, 0, 0, 0);
    inf->addWidget(caption(info_frame, "lbfrsingleurlinfo", ui(t, 21)));
    info_ = make_control<QLabel>(info_frame, "lburlinfo");
    info_->setWordWrap(true);
    inf->addWidget(info_);
    v->addWidget(info_frame);

    auto* options = make_control<QWidget>(form, "frsingleurlopzioni");
    auto* og = new QGridLayout(options);
    og->setContentsMargins(0, 0, 0, 0);
    og->addWidget(caption(options, "lbfrsingleurlopzioni", ui(t, 68)), 0, 0, 1, 4);
    og->addWidget(caption(options, "lburlutente", ui(t, 179) + ":"), 1, 0);
    user_ = line(options, "tbutenteurl");
    user_->setMaxLength(31);
    og->addWidget(user_, 1, 1, 1, 3);
    og->addWidget(caption(options, "lburlpassword", ui(t, 218) + ":"), 2, 0);
    password_ = line(options, "tbpasswordurl");
    password_->setMaxLength(31);
    password_->setEchoMode(QLineEdit::Password);
    og->addWidget(password_, 2, 1, 1, 2);
    show_password_ = make_control<QPushButton>(options, "cmdvedipass");
    set_picture(show_password_, ":eye", 16);
    show_password_->setToolTip(ui(t, 1491));
    og->addWidget(show_password_, 2, 3);
    og->addWidget(caption(options, "lburlmetastop", ui(t, 817)), 3, 0);
    meta_stop_ = line(options, "tburlmetastop");
    meta_stop_->setMaxLength(31);
    og->addWidget(meta_stop_, 3, 1, 1, 3);
    og->addWidget(caption(options, "lburlmetastart", ui(t, 896)), 4, 0);
    meta_start_ = line(options, "tburlmetastart");
    meta_start_->setMaxLength(31);
    og->addWidget(meta_start_, 4, 1, 1, 3);
    og->addWidget(caption(options, "lburlmetastarttimeout", ui(t, 1425)), 5, 0);
    meta_timeout_ = line(options, "tburlmetastarttimeout");
    meta_timeout_->setMaxLength(9);
    og->addWidget(meta_timeout_, 5, 1);
    og->addWidget(caption(options, "lburlmetastarttimeoutsecondi", ui(t, 712)), 5, 2);
    og->addWidget(caption(options, "lburlopzionimpv", ui(t, 658)), 6, 0);
    player_options_ = line(options, "tburlopzionimpv");
    player_options_->setMaxLength(84);
    og->addWidget(player_options_, 6, 1, 1, 3);
    og->setColumnStretch(1, 1);
    v->addWidget(options);
    v->addStretch(1);
    ok_ = make_control<QPushButton>(form, "oksingleurl", ui(t, 767));
    v->addWidget(ok_, 0, Qt::AlignRight);

    // With this as the context object, Qt drops these connections when the dialog is destroyed,
    // even if the form were to outlive it.
    connect(ok_, &QPushButton::clicked, this,
            [this] { guarded("oksingleurl_Click", [this] { oksingleurl_Click(); }); });
    connect(test_, &QPushButton::clicked, this,
            [this] { guarded("cmdprovaurl_Click", [this] { cmdprovaurl_Click(); }); });
    connect(live_, &QCheckBox::toggled, this,
            [this](bool) { guarded("chkurldalvivo_Click", [this] { chkurldalvivo_Click(); }); });
    // textChanged also fires when the program sets the text, unlike textEdited; filling_ is what
    // tells the two apart.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString&) { guarded("tbnomeurl_Change", [this] { tbnomeurl_Change(); }); });
    // A shown password stays shown only until the next singleurl_dialog, which sets the hidden
    // mode again.
    connect(show_password_, &QPushButton::clicked, this, [this] {
        password_->setEchoMode(password_->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                            : QLineEdit::Password);
    });
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter.
    live_label_->installEventFilter(this);
}

bool UrlDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    // lbchkurldalvivo_Click: the label's click is the check box's.
    if (watched == live_label_ && event->type() == QEvent::MouseButtonRelease && live_) {
        // The toggle emits toggled, which recolours the label through chkurldalvivo_Click; nothing
        // more is needed here.
        guarded("lbchkurldalvivo_Click", [this] { live_->toggle(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void UrlDialogWindow::singleurl_dialog(std::int32_t index) {
    // Must run while index_ still names the earlier entry, because restore_entry writes to the
    // entry index_ points at.
    if (form_ && form_->isVisible() && index != index_) singleurl_Close();
    if (!form_) build();
    index_ = index;
    set_tag(form_, std::to_string(index));
    url_entry* e = entry();
    if (!e) return;
    // Both copies start equal: opened_ stays as it is for going back, while written_ follows each
    // write of the dialog.
    opened_ = *e;
    written_ = *e;
    dirty_ = false;
    // Without this, setting the name below would run tbnomeurl_Change, which writes into the entry
    // and marks it as changed although nobody typed.
    filling_ = true;
    // A stored kind above 2 has no item in the list and is shown as audio.
    kind_->setCurrentIndex(e->kind <= 2 ? e->kind : 0);
    address_->setText(to_qstring(read_field(e->address)));
    name_->setText(to_qstring(read_field(e->name)));
    live_->setChecked(e->live_flag == 1);
    user_->setText(to_qstring(read_field(e->user_name)));
    password_->setText(to_qstring(read_field(e->password)));
    password_->setEchoMode(QLineEdit::Password);
    meta_stop_->setText(to_qstring(read_field(e->meta_stop_text)));
    meta_start_->setText(to_qstring(read_field(e->meta_start_text)));
    meta_timeout_->setText(QString::number(e->meta_start_timeout));
    player_options_->setText(to_qstring(read_field(e->player_options)));
    info_->setText(to_qstring(url_info_text(*e, texts_)));
    filling_ = false;
    // toggled comes only when the state changes. On a first opening with the live flag off the box
    // is already unchecked, so the label gets its colour from this call.
    chkurldalvivo_Click();
    if (owner_) {
        const QRect o = owner_->window()->frameGeometry();  // the main window the list stands in
        // Centred over the main window sideways only, the height on the screen is kept: a main
        // window at x 100 and 1000 wide puts the 600 wide form at 100 + 400 / 2 = 300.
        form_->move(o.x() + (o.width() - form_->width()) / 2, form_->y());
    }
    form_->show();
    form_->raise();
}

void UrlDialogWindow::chkurldalvivo_Click() {
    set_text_colour(live_label_, live_->isChecked() ? kLiveOn : kLiveOff);
}

// Has to follow each write the dialog makes into the entry. If one were left out, restore_entry
// would take the dialog's own change for one from the studio and keep it.
void UrlDialogWindow::remember_written() {
    if (url_entry* e = entry()) {
        written_ = *e;
        dirty_ = true;
    }
}

// The name goes into the table with each keystroke, before OK; the other fields wait in their
// controls for a test or OK.
void UrlDialogWindow::tbnomeurl_Change() {
    if (filling_) return;
    url_entry* e = entry();
    if (!e) return;
    write_field(e->name, std::string(trim_blanks(from_qstring(name_->text()))).substr(0, 95));
    remember_written();
}

// True means the operator has been asked for the address and the cursor stands in its field, so
// the caller just returns.
bool UrlDialogWindow::address_missing() {
    if (!trim_blanks(from_qstring(address_->text())).empty()) return false;
    message(from_qstring(form_->windowTitle()), cut_and_trim(texts_.text(604)) + "?", kMessageQuestion);
    address_->setFocus();
    return true;
}

void UrlDialogWindow::cmdprovaurl_Click() {
    url_entry* e = entry();
    // One test at a time: test_element_ belongs to the running opening and must not be replaced
    // before its answer.
    if (!e || !form_ || testing()) return;
    if (address_missing()) return;
    const std::string address(trim_blanks(from_qstring(address_->text())));
    // Temporary entries do not block a test, whereas save_url_entry counts them as duplicates.
    if (const std::int32_t other = url_address_taken(table_, index_, address, true); other > 0) {
        message(from_qstring(form_->windowTitle()),
                cut_and_trim(texts_.text(320)) + "\r\n" +
                    read_field(table_[static_cast<std::size_t>(other)].name),
                kMessageError);
        return;
    }
    free_test_stream();
    // currentIndex is -1 when nothing is selected; max turns that into 0. The fields must be in
    // the entry before connettiurl runs, since the test element carries only the entry's index.
    e->kind = static_cast<std::uint8_t>(std::max(0, kind_->currentIndex()));
    write_field(e->address, address);
    write_field(e->user_name, from_qstring(user_->text()));
    write_field(e->password, from_qstring(password_->text()));
    remember_written();
    if (!ports_.streams) return;
    // From here testing() is true, until the answer moves the element out.
    test_element_ = std::make_unique<playout_element>();
    test_element_->kind = element_kind::stream;
    test_element_->table_index = index_;
    const std::int32_t tested = index_;
    // The index is captured by value because index_ may name another entry by the time the answer
    // comes.
    ports_.streams->connettiurl(*test_element_, [this, alive = std::weak_ptr<char>(alive_), tested](bool valid) {
        if (alive.expired()) return;
        guarded("cmdprovaurl_Click", [&] {
            // Taking the element out ends testing() on every path below, a failed opening
            // included; the element itself lives until the end of this block.
            std::unique_ptr<playout_element> element = std::move(test_element_);
            if (!element) return;
            const std::uint32_t stream = element->stream;
            // The dialog went on to another entry or was closed: the stream is not wanted any more.
            if (!visible() || index_ != tested) {
                // The stream was never put into test_stream_, so free_test_stream would not find
                // it and it has to be freed here.
                if (valid && stream) ports_.media.free_stream(stream);
                return;
            }
            if (!valid) return;
            test_stream_ = stream;
            set_tag(test_, std::to_string(stream));
            url_entry* now = entry();
            if (!now) return;
            // The opening may have filled in the entry's title and other texts. Counting them as
            // the dialog's own lets closing without OK take them back too.
            remember_written();
            filling_ = true;
            name_->setText(to_qstring(read_field(now->name)));
            filling_ = false;
            info_->setText(to_qstring(url_info_text(*now, texts_)));
            message(read_field(now->address), cut_and_trim(texts_.text(328)) + "\r\n" + read_field(now->name),
                    kMessageSuccess);
        });
    });
}

void UrlDialogWindow::free_test_stream() {
    const std::uint32_t stream = test_stream_;
    // Cleared before the stream is freed, so a second call finds 0 and frees nothing.
    test_stream_ = 0;
    if (form_ && test_) set_tag(test_, "");  // the controls go with the window that owns the dialog
    if (stream != 0) ports_.media.free_stream(stream);
}

// For example, the name "A" typed on to "AB" leaves "A" in opened_ and "AB" in written_. Closing
// brings back "A"; if the studio sent "C" in between, the entry no longer equals written_ and "C"
// stays.
void UrlDialogWindow::restore_entry() {
    url_entry* e = entry();
    if (!e || !dirty_) return;
    // An entry the studio sent meanwhile is the studio's: it stays.
    if (same_bytes(*e, written_)) {
        *e = opened_;
    } else {
        write_debug_log("URL entry " + std::to_string(index_) + " changed while its dialog was open: kept");
    }
    // Cleared in both cases, so closing a second time changes nothing.
    dirty_ = false;
}

// Ends an edit without saving. It is run by the form's close handler, by a change to another entry
// and by an OK refused for lack of rights.
void UrlDialogWindow::singleurl_Close() {
    free_test_stream();
    restore_entry();
}

void UrlDialogWindow::oksingleurl_Click() {
    // The saved case below dereferences entry() without a check of its own and relies on this one.
    if (!form_ || !entry()) return;
    if (address_missing()) return;
    UrlDialogFields f;
    f.kind = std::max(0, kind_->currentIndex());
    f.address = from_qstring(address_->text());
    f.name = from_qstring(name_->text());
    f.user_name = from_qstring(user_->text());
    f.password = from_qstring(password_->text());
    f.meta_start_text = from_qstring(meta_start_->text());
    // strtol takes the leading digits and gives 0 when there are none: "12s" becomes 12, an empty
    // field 0. The field's limit of 9 characters keeps the value within 32 bits, at most
    // 999999999.
    f.meta_start_timeout =
        static_cast<std::int32_t>(std::strtol(from_qstring(meta_timeout_->text()).c_str(), nullptr, 10));
    f.meta_stop_text = from_qstring(meta_stop_->text());
    f.player_options = from_qstring(player_options_->text());
    f.live = live_->isChecked();
    const int level = static_cast<int>(ports_.link.login_level());
    const UrlSaveResult r = save_url_entry(table_, index_, f, level, cut_and_trim(texts_.text(118)));
    // A missing or duplicate address returns with the dialog open and the typed fields in place;
    // the other two outcomes go on to hide it.
    switch (r.outcome) {
        case UrlSave::no_address:
            return;
        case UrlSave::duplicate:
            message(from_qstring(form_->windowTitle()),
                    cut_and_trim(texts_.text(320)) + "\r\n" + r.other_name, kMessageError);
            return;
        case UrlSave::no_rights:
            message(cut_and_trim(texts_.text(285)), cut_and_trim(texts_.text(1176)), kMessageError);
            // save_url_entry wrote nothing, but a typed name or a test may have, so the entry is
            // put back before the dialog goes.
            singleurl_Close();
            break;
        case UrlSave::saved:
            // The saved values are now the entry's own; with dirty_ cleared, restore_entry has
            // nothing to take back.
            dirty_ = false;
            free_test_stream();
            // Sent from the table rather than from the fields, so the studio gets the entry as it
            // was trimmed and completed by the saving.
            ports_.sender.send_to_studio(url_entry_payload(*entry(), index_));
            break;
    }
    // hide does not run the close handler, which is why the cases above do their own cleaning up.
    form_->hide();
    if (saved_) saved_();
}

}  // namespace vorna

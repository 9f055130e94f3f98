// The speech window.
#include "remote/media/speech_window.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

#include "platform/core/errors.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/file_helpers.h"
#include "remote/settings/operator_messages.h"

namespace vorna {
namespace {

// The last argument of show_message: refusals and failed saves pass 0, a written file passes 2.
constexpr int kMessageError = 0;
constexpr int kMessageSuccess = 2;
// The limit comes from the element, which stores the text in two fields of 128: second_text holds
// the first half and file_name the rest.
constexpr int kMaxText = 256;

// A CR LF pair becomes one blank, not two, so a Windows line break costs a single character of the
// limit. A lone CR or LF also becomes one blank: "a\r\nb\nc" gives "a b c".
std::string line_breaks_to_blanks(std::string t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (t[i] == '\n' || t[i] == '\r') {
            out += ' ';
        } else {
            out += t[i];
        }
    }
    return out;
}

}  // namespace

// Builds the element from the choices alone and touches no widget. Insert (182) starts from a copy
// of the working element if one is passed, so fields not written below survive a replacement. The
// other buttons start from an empty element and ignore the working one.
playout_element speech_element(const SpeechChoices& c, int button, const playout_element* working,
                               bool inserting) {
    playout_element e{};
    if (button == 182) {
        if (working) e = *working;
        e.item_flags |= 0x2u;
        // A new element has no earlier values to keep, so play mode and volume are set here. A
        // replaced element keeps those copied from the working element.
        if (inserting) {
            e.element_properties.play_mode = 4;
            e.element_properties.volume = 1.0f;
        }
    }
    e.kind = element_kind::speech;
    e.voice_index = c.voice_index;
    // The label takes the first 32 characters of the voice list's row text, not the voice's
    // identifier.
    write_field(e.label, c.voice_text.substr(0, 32));
    write_field(e.code_a1, c.genre);
    e.speech_style = c.style;
    // Line breaks are converted before the cut, so the limit counts the blanks that are stored. A
    // text of 200 characters is split 128 + 72; one of 300 is cut to 256 and fills both halves.
    const std::string text = line_breaks_to_blanks(c.text).substr(0, kMaxText);
    write_field(e.second_text, text.substr(0, 128));
    // Written even when there is no second half. Otherwise the file_name copied from a replaced
    // element would be joined to the new text when load_element reads it back.
    write_field(e.file_name, text.size() > 128 ? text.substr(128) : std::string());
    return e;
}

SpeechWindow::SpeechWindow(const LanguageTexts& texts, SpeechJob& job, QWidget* owner,
                           SpeechWindowPorts ports)
    : texts_(texts), job_(job), owner_(owner), ports_(std::move(ports)) {}

SpeechWindow::~SpeechWindow() {
    // The QPointer is null if the form has already been destroyed, for instance together with its
    // owner, so it is not deleted twice.
    if (form_) delete form_.data();
}

CommandButton* SpeechWindow::command(int number) const {
    auto it = buttons_.find(number);
    return it == buttons_.end() ? nullptr : it->second;
}

// Creates the widgets and their connections but leaves the lists empty. build_formspeech_window
// calls it while form_ is null, then fills the lists each time it shows the window.
void SpeechWindow::build() {
    auto* form = make_control<QWidget>(owner_, "formspeech");
    // The Window flag makes the form a window of its own, although it is created with the owner as
    // parent.
    form->setWindowFlag(Qt::Window);
    form_ = form;
    form->setWindowTitle(to_qstring(cut_and_trim(texts_.text(437))));
    form->resize(700, 282);
    set_colours(form, 0x3C323C, colour_white);
    set_font_size(form, 11);
    // The filter sits on the form alone and lets eventFilter turn a close into a hide.
    form->installEventFilter(this);
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(4, 4, 4, 4);

    tabs_ = make_control<QTabWidget>(form, "tabspeech");
    tabs_->setFixedHeight(140);
    auto* text_frame = make_control<QWidget>(tabs_, "framevoicefrase");
    auto* tv = new QVBoxLayout(text_frame);
    text_label_ = make_control<QLabel>(text_frame, "lbframevoicefrase");
    text_label_->setText(to_qstring(cut_and_trim(texts_.text(443))));
    set_text_colour(text_label_, 0x00FF00);
    tv->addWidget(text_label_);
    text_ = make_control<QPlainTextEdit>(text_frame, "tbvoicefrase");
    set_text_colour(text_, 0x00FF00);
    set_font_size(text_, 12);
    tv->addWidget(text_, 1);
    tabs_->addTab(text_frame, to_qstring(cut_and_trim(texts_.text(443))));

    auto* file_frame = make_control<QWidget>(tabs_, "framevoicefile");
    auto* fv = new QVBoxLayout(file_frame);
    auto* fl = make_control<QLabel>(file_frame, "lbframevoicefile");
    fl->setText(to_qstring(cut_and_trim(texts_.text(450))));
    fv->addWidget(fl);
    auto* row = new QHBoxLayout;
    file_label_ = make_control<QLabel>(file_frame, "lbvoicefile");
    set_text_colour(file_label_, colour_white);
    row->addWidget(file_label_, 1);
    auto* choose = make_control<QPushButton>(file_frame, "cmdvoicefile");
    set_picture(choose, ":document", 24);
    row->addWidget(choose);
    fv->addLayout(row);
    preview_ = make_control<QLabel>(file_frame, "anteprimavoicefile");
    preview_->setWordWrap(true);
    set_text_colour(preview_, 0x00FF00);
    fv->addWidget(preview_, 1);
    tabs_->addTab(file_frame, to_qstring(cut_and_trim(texts_.text(450))));
    v->addWidget(tabs_);

    auto* names = make_control<QWidget>(form, "framevoicename");
    auto* nh = new QHBoxLayout(names);
    // Returns the label with its list because voice_changed enables and disables the genre label
    // too. The other two calls keep just the list.
    auto add_list = [&](const char* label_name, const std::string& caption, const char* list_name) {
        auto* l = make_control<QLabel>(names, label_name);
        l->setText(to_qstring(caption));
        nh->addWidget(l);
        auto* c = make_control<QComboBox>(names, list_name);
        nh->addWidget(c, 1);
        return std::pair{l, c};
    };
    voices_ = add_list("lbvoicename", cut_and_trim(texts_.text(452)), "cbvoicename").second;
    std::tie(genre_label_, genres_) =
        add_list("lbvoicegenere", cut_and_trim(texts_.text(35)) + ":", "cbvoicegenere");
    genres_->setEditable(true);
    styles_ = add_list("lbvoicestile", cut_and_trim(texts_.text(1503)), "cbvoicestile").second;
    v->addWidget(names);

    auto* bar = new QWidget(form);
    bar->setFixedHeight(72);
    int left = 4;
    // Each tuple holds the command number, the picture and the number of the caption text. The
    // buttons are placed at left positions 4, 78 and 152.
    for (auto [number, picture, caption] :
         {std::tuple{180, ":document", 478}, std::tuple{181, ":preascolto32grigio1", 101},
          std::tuple{182, ":check2", 767}}) {
        auto* b = new CommandButton(number, bar);
        set_picture(b->icon(), picture, 32);
        b->set_caption_text(to_qstring(cut_and_trim(texts_.text(caption))));
        if (ports_.bars) ports_.bars->add_command_button(b);
        place_command_button(b, left, 4, 0);
        buttons_[number] = b;
        left += 74;
    }
    v->addWidget(bar);

    connect(text_, &QPlainTextEdit::textChanged, this,
            [this] { guarded("tbvoicefrase_Change", [this] { text_changed(); }); });
    connect(voices_, &QComboBox::currentIndexChanged, this,
            [this](int) { guarded("cbvoicename_Click", [this] { voice_changed(); }); });
    connect(choose, &QPushButton::clicked, this, [this] {
        guarded("cmdvoicefile_Click", [this] {
            // The answer may come after this window is gone, hence the QPointer. An empty path
            // leaves the file page as it is.
            ports_.files.choose_file("Speech Text|*.txt", ports_.files.last_folder(false),
                                     [w = QPointer<SpeechWindow>(this)](const std::string& path) {
                                         if (w && !path.empty()) w->show_text_file(path);
                                     });
        });
    });
}

// The path put in file_label_ is more than display: speech_window_buttons takes it from there as
// the text of a command given on the file page. Registering the path with the job also lets
// load_element show the preview when an element naming this file is loaded later.
void SpeechWindow::show_text_file(const std::string& path) {
    ports_.files.set_last_folder(false, path_folder(path));
    job_.allow_text_file(path);  // the operator chose it
    file_label_->setText(to_qstring(path));
    preview_->setText(to_qstring(read_text_file(path)));
}

// Keeps the phrase within the limit and shows how many characters are left. The count uses the
// trimmed text: 200 characters show 56 left, and an empty phrase shows the plain caption.
void SpeechWindow::text_changed() {
    const std::string t(trim_blanks(from_qstring(text_->toPlainText())));
    if (static_cast<int>(t.size()) > kMaxText) {
        // Setting the text raises textChanged again. The nested call finds a text that fits and
        // writes the caption, so this call has nothing more to do.
        text_->setPlainText(to_qstring(t.substr(0, kMaxText)));  // the box holds at most 256 characters
        return;
    }
    std::string caption = cut_and_trim(texts_.text(443));
    if (!t.empty())
        caption += " (" + std::to_string(kMaxText - static_cast<int>(t.size())) + " " +
                   cut_and_trim(texts_.text(1534)) + ")";
    text_label_->setText(to_qstring(caption));
}

// Row 0 is the entry without a particular voice, which fill_lists adds first. The genre can be
// chosen only there; picking a specific voice disables the genre list and its label.
void SpeechWindow::voice_changed() {
    const bool random = voices_->currentIndex() == 0;
    genre_label_->setEnabled(random);
    genres_->setEnabled(random);
}

// Rebuilds the lists from the job's current voice table and puts voice and style back on their
// first rows. It must run before load_element, which selects rows in the filled lists.
void SpeechWindow::fill_lists() {
    voices_->clear();
    voices_->addItem(to_qstring(cut_and_trim(texts_.text(1502))), 0);
    genres_->clear();
    genres_->addItem(to_qstring(cut_and_trim(texts_.text(128))));
    std::set<std::string> seen;
    const auto& table = job_.voices();
    // Slot 0 is not offered, because the value 0 already belongs to the first list entry.
    for (std::size_t i = 1; i < table.size(); ++i) {
        const voice_record& r = table[i];
        if (read_field(r.voice_id).empty()) continue;
        // The row carries the table index as its data, since skipped slots make row and index
        // differ. With only slots 1 and 3 filled, rows 1 and 2 carry 1 and 3.
        voices_->addItem(
            to_qstring(std::to_string(i) + " - " + read_field(r.language_code) + " - " + read_field(r.name)),
            static_cast<int>(i));
        // A genre code shared by several voices is listed once, where it first appears in the
        // table.
        for (const auto& g : r.genre_codes)
            if (const std::string code = read_field(g); !code.empty() && seen.insert(code).second)
                genres_->addItem(to_qstring(code));
    }
    styles_->clear();
    // Style numbers are also text numbers, and the rows follow them without gaps: row 0 is 1504
    // and row 29 is 1533. load_element relies on this when it subtracts 1504.
    for (int s = 1504; s <= 1533; ++s) styles_->addItem(to_qstring(cut_and_trim(texts_.text(s))), s);
    styles_->setCurrentIndex(0);
    voices_->setCurrentIndex(0);
    // Called directly because setCurrentIndex raises no signal when row 0 is already current, as
    // it is after the first entry goes into an empty list.
    voice_changed();
}

// Reads back what speech_element stored: the two halves are joined again, then shown on the file
// page if they form a speech text path, or on the phrase page if not. The page not used is
// cleared. An element without text leaves both pages as they were.
void SpeechWindow::load_element(const playout_element& e) {
    const std::string t = read_field(e.second_text) + read_field(e.file_name);
    if (!t.empty()) {
        if (is_speech_text_path(t)) {
            file_label_->setText(to_qstring(t));
            // Only a file the operator chose is read; the element may come from anywhere.
            preview_->setText(job_.text_file_allowed(t) ? to_qstring(read_text_file(t)) : QString());
            text_->clear();
            tabs_->setCurrentIndex(1);
        } else {
            text_->setPlainText(to_qstring(t));
            file_label_->clear();
            preview_->clear();
            tabs_->setCurrentIndex(0);
        }
    }
    // The search goes by table index, not by row. If the voice is no longer listed, the first row
    // set by fill_lists stays selected.
    const int v = voices_->findData(e.voice_index);
    if (v >= 0) voices_->setCurrentIndex(v);
    if (const std::string g = read_field(e.code_a1); !g.empty()) genres_->setEditText(to_qstring(g));
    // A style outside the list's range leaves the first style selected.
    if (e.speech_style >= 1504 && e.speech_style <= 1533) styles_->setCurrentIndex(e.speech_style - 1504);
}

void SpeechWindow::build_formspeech_window() {
    if (!form_) build();
    fill_lists();
    const playout_element w = ports_.target.working_element();
    // For a working element of another kind the lists stay at their defaults, and the pages keep
    // the text from the last time the window was shown.
    if (w.kind == element_kind::speech) load_element(w);
    if (owner_) {
        const QRect o = owner_->geometry();
        // Centres the form over the owner horizontally and keeps its height on the screen: an
        // owner at x 100 and 1000 wide puts a form 700 wide at x 250.
        form_->move(o.x() + (o.width() - form_->width()) / 2, form_->y());
    }
    form_->show();
    form_->raise();
}

// Collects the choices into one element, then saves it as a file (180), pre-listens to it (181) or
// hands it to the editor (182). All three are ignored while a job is under way, because pending_
// then belongs to that job, and before the window has been built.
void SpeechWindow::speech_window_buttons(int number) {
    if (!form_ || voices_->currentIndex() < 0 || busy_) return;
    SpeechChoices c;
    c.voice_index = voices_->currentData().toInt();
    c.voice_text = from_qstring(voices_->currentText());
    c.genre = genres_->currentIndex() > 0 ? from_qstring(genres_->currentText()) : std::string();
    c.style = styles_->currentData().toInt();
    // On the file page the text is the file's path, not its contents.
    c.text =
        tabs_->currentIndex() == 0 ? from_qstring(text_->toPlainText()) : from_qstring(file_label_->text());
    if (trim_blanks(c.text).empty()) return;
    const bool replacing = ports_.target.replacing();
    playout_element working{};
    // Only Insert needs the real working element. For the other buttons speech_element ignores the
    // empty one passed here.
    if (number == 182 && replacing) working = ports_.target.working_element();
    playout_element e = speech_element(c, number, replacing ? &working : nullptr, !replacing);
    // A phrase is spoken as typed, even one that reads like a path: only a file the operator chose on
    // the file page has its text read (and sent to the service).
    typed_ = tabs_->currentIndex() == 0;
    const float volume = ports_.studio.default_volume;
    // This and refused use the window itself, so the continuations below check their QPointer
    // before calling either.
    auto message = [this](const std::string& text, int kind) {
        ports_.messages.show_message(cut_and_trim(texts_.text(437)), text, kind);
    };
    // A speech the job refused to start: what went wrong and, where the job knows it, why.
    auto refused = [this, message](const std::string& before) {
        std::string text = before + cut_and_trim(texts_.text(327));
        if (!job_.refusal().empty()) text += "\r\n" + job_.refusal();
        message(text, kMessageError);
    };
    if (number == 180) {
        // The chooser does not block, so the element and the volume travel as copies: what is
        // saved is what was chosen when the button was pressed.
        ports_.files.choose_file(
            "Audio|*.mp3", ports_.files.last_folder(true),
            [w = QPointer<SpeechWindow>(this), e, volume, message, refused](const std::string& path) mutable {
                if (!w || path.empty()) return;
                w->ports_.files.set_last_folder(true, path_folder(path));
                std::string base = path;
                // A four-character extension such as .mp3 is cut off. The title keeps the folder,
                // so /a/news.mp3 gives /a/news.
                if (path_extension(base).size() == 4) base.resize(base.size() - 4);
                write_field(e.title, base);
                // The element moves into the window because the continuation finishes it there,
                // when the local copies are gone.
                w->pending_ = e;
                if (w->typed_) w->job_.speak_as_typed_next();
                const bool started =
                    w->job_.generate_speech(w->pending_, -1, [w, path, volume, message](bool written) {
                        if (!w) return;
                        w->busy_ = false;
                        finish_speech_element(w->pending_, written, volume);
                        message(path + "\r\n" + cut_and_trim(w->texts_.text(written ? 328 : 327)),
                                written ? kMessageSuccess : kMessageError);
                    });
                w->busy_ = started;
                if (!started) refused(path + "\r\n");
            });
    } else if (number == 181) {
        // This flag is set for pre-listening only; saved and inserted elements do not get it here.
        e.element_properties.flags |= 0x2000u;
        pending_ = e;
        if (typed_) job_.speak_as_typed_next();
        busy_ = job_.generate_speech(pending_, -1, [w = QPointer<SpeechWindow>(this), volume](bool written) {
            if (!w) return;
            w->busy_ = false;
            finish_speech_element(w->pending_, written, volume);
            // speech_element made this a speech element, so pre-listening opens only if the job or
            // its finishing step has turned it into a media file.
            if (w->pending_.kind == element_kind::media_file && w->ports_.prelisten)
                w->ports_.prelisten(w->pending_);
        });
        if (!busy_) refused("");
    } else if (number == 182) {
        // Insert starts no job: the editor receives the element still as speech, with its text and
        // voice. Without a target position nothing is put, but the window is hidden all the same.
        if (ports_.target.target_position() > 0) ports_.target.put_element(e, replacing);
        form_->hide();
    }
}

bool SpeechWindow::eventFilter(QObject* watched, QEvent* event) {
    // formspeech_Close: hidden, never destroyed.
    if (watched == form_ && event->type() == QEvent::Close) {
        // Ignoring the event and returning true keeps the close from reaching the form. The
        // widgets, the pointers to them and the typed text therefore last until the next showing.
        event->ignore();
        form_->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vorna

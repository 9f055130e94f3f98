// The song import window and its start button.
#include "remote/songs/song_import_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstddef>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/ole_date.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/file_choosers.h"
#include "remote/songs/song_rotation_tests.h"

namespace vorna {

namespace {

// The choosers' remembered folders of the folder import (+5596) and of the file import (+5856).
constexpr std::size_t kFolderImportFolder = 13;
constexpr std::size_t kFileImportFolder = 14;
// Pins the record's byte layout at compile time: slots are 260 bytes, so slot 13 starts 3380 bytes
// into last_folder and slot 14 at 3640, which puts last_folder itself at 2216. A field inserted
// before it stops the build instead of silently shifting the remembered folders.
static_assert(offsetof(settings_record, last_folder) + kFolderImportFolder * 260 == 5596);
static_assert(offsetof(settings_record, last_folder) + kFileImportFolder * 260 == 5856);

constexpr const char* kCrLf = "\r\n";
// One label and pattern list joined by "|": the adjacent literals concatenate, so the label reads
// "AUDIO/VIDEO" and the patterns after it are separated by ";". A stray space or a missing ";" at
// a literal's edge would end up in a pattern.
constexpr const char* kImportFilter =
    "AUDIO/"
    "VIDEO|*.mp*;*.m4*;*.wav;*.wma;*.o*;*.vornas;*.aac;*.flac;*.aif;*.wmv;*.avi;*.mkv;*.mov;*.web*;*.jpg;"
    "*.png";
constexpr std::uint32_t kImportFileFlags = 0x81204;  // explorer, several files, must exist, no read-only box

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

void colour_caption(QLabel* label, bool on) {
    if (label) set_text_colour(label, on ? check_caption_set_colour : check_caption_clear_colour);
}

Label* green_label(QWidget* parent, std::string_view name, const QString& text, int index = no_index) {
    auto* label = make_control_at<Label>(parent, name, index, text);
    set_colours(label, colour_dark_back, colour_green);
    return label;
}

QLabel* picture_label(QWidget* parent, std::string_view name, int index, std::string_view picture_name) {
    auto* image = make_control_at<QLabel>(parent, name, index);
    set_picture(image, picture_name, 32);
    return image;
}

// Hands back two things: the frame as the result and, through `inner`, the layout the caller fills
// below the caption. Callers that need the frame as a parent for controls get it again with
// inner->parentWidget().
QFrame* titled_frame(QWidget* parent, std::string_view name, std::string_view caption_name,
                     const QString& caption, QVBoxLayout*& inner) {
    auto* frame = make_control<QFrame>(parent, name);
    frame->setFrameShape(QFrame::StyledPanel);
    inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 4, 8, 6);
    inner->addWidget(green_label(frame, caption_name, caption));
    return frame;
}

// Gives the folder the trailing separator SongImportJob::folder requires: "/home/a" becomes
// "/home/a/", while a path ending in either kind of slash stays as it is. Empty stays empty,
// because "/" would name the root folder.
std::string with_separator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

}  // namespace

// Only stores references and the owner; no control exists until build_song_import_window is first
// called. The referenced objects must outlive this window.
SongImportWindow::SongImportWindow(SettingsState& config, SongTables& archive, QWidget* owner,
                                   SongImporter& importer, OperatorMessages& messages,
                                   ChooserRequests& choosers)
    : config_(config),
      archive_(archive),
      owner_(owner),
      importer_(importer),
      messages_(messages),
      choosers_(choosers) {}

// The form is deleted here even though owner_ is its Qt parent, since its handlers capture `this`.
// A window that was never opened has a null form, and deleting null does nothing.
SongImportWindow::~SongImportWindow() { delete form_.data(); }

// Like the accessors below, gives null until the form is built, so callers must test the result
// before using it.
QRadioButton* SongImportWindow::source_option(int i) const {
    return form_ ? options_.at(static_cast<std::size_t>(i)) : nullptr;
}
QCheckBox* SongImportWindow::tag_option(int i) const {
    return form_ ? tag_options_.at(static_cast<std::size_t>(i)) : nullptr;
}
QComboBox* SongImportWindow::tag_combo(int i) const {
    return form_ ? tag_combos_.at(static_cast<std::size_t>(i)) : nullptr;
}
QCheckBox* SongImportWindow::subfolders() const { return form_ ? subfolders_ : nullptr; }
QLineEdit* SongImportWindow::address_box() const { return form_ ? address_ : nullptr; }
QCheckBox* SongImportWindow::audio_only() const { return form_ ? audio_only_ : nullptr; }
QPushButton* SongImportWindow::start_button() const { return form_ ? start_ : nullptr; }

// Builds the form on the first call only; later calls show the same form, so its choices survive
// between openings. The genres are refilled and the address emptied each time. An exception is
// logged here and does not reach the caller.
void SongImportWindow::build_song_import_window() {
    try {
        if (!form_) build();
        fill_genre_combo();
        address_->clear();
        form_->show();
        form_->raise();
    } catch (...) {
        log_procedure_error("build_song_import_window");
    }
}

void SongImportWindow::build() {
    const LanguageTexts& t = config_.texts;
    form_ = new Form("importacanzoni", owner_);
    form_->setWindowFlag(Qt::Tool);
    form_->setWindowTitle(ui(t, 400));
    form_->setWindowIcon(picture_icon(":canzoni-icona", 32));
    set_colours(form_, colour_dark_back, colour_white);
    form_->setAutoFillBackground(true);
    // Closing is routed to importacanzoni_Close, which cancels it and hides the form, so the
    // control pointers kept in the members stay usable.
    form_->set_close_handler([this](bool& cancel) { importacanzoni_Close(cancel); });
    auto* layout = new QVBoxLayout(form_);

    layout->addWidget(green_label(form_, "lbavvisoimportasolocanzoni", ui(t, 1001)));

    // The source.
    QVBoxLayout* source = nullptr;
    layout->addWidget(titled_frame(form_, "frsorgenteimporta", "lbfrsorgenteimporta", ui(t, 704), source));
    const char* pictures[3] = {":aggiungicanzonicartella", ":aggiungicanzonidafiles", ":youtube32"};
    // Runs parallel to `pictures`: the position i links picture, caption text, radio button and
    // the bit 1 << i in import_source. Reordering one array alone would make a button select
    // another source than the one it shows.
    const int captions[3] = {71, 226, 744};
    QWidget* source_frame = source->parentWidget();
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(picture_label(source_frame, "imgimporta", i, pictures[i]));
        options_[static_cast<std::size_t>(i)] = make_control_at<QRadioButton>(source_frame, "optimporta", i);
        row->addWidget(options_[static_cast<std::size_t>(i)]);
        Label* caption = green_label(source_frame, "lboptimporta", ui(t, captions[i]), i);
        option_labels_[static_cast<std::size_t>(i)] = caption;
        row->addWidget(caption, 1);
        source->addLayout(row);
        // QRadioButton::clicked comes from the user's click and not from setChecked, so code that
        // sets an option itself has to call optimporta_Click as well.
        connect(options_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { guarded("optimporta_Click", [&] { optimporta_Click(i); }); });
        connect(caption, &Label::clicked, this,
                [this, i] { guarded("lboptimporta_Click", [&] { lboptimporta_Click(i); }); });
    }
    subfolders_ = make_control<QCheckBox>(source_frame, "chkimportasottocartellecanzoni");
    auto* subfolder_caption = make_control<Label>(source_frame, "lbimportasottocartellecanzoni", ui(t, 1401));
    link_check_caption(subfolders_, subfolder_caption);
    auto* subfolder_row = new QHBoxLayout;
    subfolder_row->addSpacing(40);
    subfolder_row->addWidget(subfolders_);
    subfolder_row->addWidget(subfolder_caption, 1);
    source->addLayout(subfolder_row);

    // The video-site address.
    QVBoxLayout* video = nullptr;
    video_frame_ =
        titled_frame(form_, "frimportayoutube", "lbfrimportayoutube", QStringLiteral("URL"), video);
    address_ = make_control<QLineEdit>(video_frame_, "tbimportacanzoneyoutube");
    address_->setMaxLength(512);
    video->addWidget(address_);
    // The box's state lives in bit 0 of video_site_song_import_options; the click handler writes
    // it and start reads it from the settings, not from the box.
    const CheckWithCaption audio = make_check_box(video_frame_, "chkimportacanzoneyoutube", ui(t, 831), 0);
    audio_only_ = audio.box;
    auto* audio_row = new QHBoxLayout;
    audio_row->addWidget(audio.box);
    audio_row->addWidget(audio.caption, 1);
    video->addLayout(audio_row);
    connect(audio.box, &QCheckBox::clicked, this,
            [this] { guarded("chkimportacanzoneyoutube_Click", [&] { chkimportacanzoneyoutube_Click(); }); });
    layout->addWidget(video_frame_);

    // The tag options and the values for the new songs.
    QVBoxLayout* tags = nullptr;
    layout->addWidget(titled_frame(form_, "froperazioneimporta", "lbfroperazioneimporta", ui(t, 68), tags));
    QWidget* tag_frame = tags->parentWidget();
    const char* tag_pictures[2] = {":vietato", ":heart_new"};
    const int tag_captions[2] = {623, 762};
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(picture_label(tag_frame, "imgoperazione", i, tag_pictures[i]));
        const CheckWithCaption made = make_check_box(tag_frame, "chkoperazione", ui(t, tag_captions[i]), i);
        tag_options_[static_cast<std::size_t>(i)] = made.box;
        row->addWidget(made.box);
        row->addWidget(made.caption, 1);
        tags->addLayout(row);
        connect(made.box, &QCheckBox::clicked, this,
                [this, i] { guarded("chkoperazione_Click", [&] { chkoperazione_Click(i); }); });
    }
    auto* grid = new QGridLayout;
    const int value_captions[4] = {166, 37, 35, 211};
    for (int i = 0; i < 4; ++i) {
        auto* label = make_control_at<QLabel>(tag_frame, "lbtagimporta", i, ui(t, value_captions[i]) + ":");
        set_colours(label, colour_dark_back, colour_white);
        tag_labels_[static_cast<std::size_t>(i)] = label;
        tag_combos_[static_cast<std::size_t>(i)] = make_control_at<QComboBox>(tag_frame, "cbtagimporta", i);
        grid->addWidget(label, i, 0);
        grid->addWidget(tag_combos_[static_cast<std::size_t>(i)], i, 1);
    }
    tags->addLayout(grid);
    // 0 the language, 1 the year, 2 a genre of the songs in use, 3 the rating.
    for (int n = 0; n <= 254; ++n) {
        const std::string& name = config_.language_list.name(n);
        if (!name.empty()) tag_combos_[0]->addItem(to_qstring(name), n);
    }
    // findData gives -1 when language 0 has no name; nothing is then selected, and tag_values
    // still reads 0 from the empty data.
    tag_combos_[0]->setCurrentIndex(tag_combos_[0]->findData(0));
    // Newest first: the first item added becomes the current one, so the present year is
    // preselected.
    for (int year = civil_from_ole(today()).year; year >= 1950; --year)
        tag_combos_[1]->addItem(QString::number(year), year);
    // Editable, so a genre no song uses yet can be typed; tag_values therefore reads this combo's
    // text, not item data.
    tag_combos_[2]->setEditable(true);
    tag_combos_[3]->addItem(QStringLiteral("---"), 0);
    for (int rate = 1; rate <= 10; ++rate) tag_combos_[3]->addItem(QString::number(rate), rate);

    start_ = make_control<QPushButton>(form_, "cmdokaggiungicanzoni", ui(t, 400));
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this,
            [this] { guarded("cmdokaggiungicanzoni_Click", [&] { cmdokaggiungicanzoni_Click(); }); });
    layout->addWidget(start_, 0, Qt::AlignHCenter);

    // The remembered options.
    const settings_record& s = *config_.settings;
    int source_choice = 0;
    // The highest of the three bits wins, and no bit at all means the folder source: 0 gives 0, 4
    // gives 2.
    for (int i = 0; i < 3; ++i)
        if (s.import_source & (1 << i)) source_choice = i;
    options_[static_cast<std::size_t>(source_choice)]->setChecked(true);
    // setChecked does not run the click handler, so it is called by hand to colour the captions
    // and show or hide the address frame, which must exist by now. It also writes the choice back
    // as a single bit.
    optimporta_Click(source_choice);
    audio_only_->setChecked((s.video_site_song_import_options & 1) != 0);
    for (int i = 0; i < 2; ++i)
        tag_options_[static_cast<std::size_t>(i)]->setChecked((s.song_import_options & (1 << i)) != 0);
    show_tag_values(tag_options_[1]->isChecked());
    form_->adjustSize();
}

// Refills the list from the songs in use without losing what the operator typed. clear() empties
// the edit text and the first addItem would select that genre, so the text is saved before and
// restored last; on the first opening this leaves the genre empty.
void SongImportWindow::fill_genre_combo() {
    QComboBox* combo = tag_combos_[2];
    const QString shown = combo->currentText();
    CanzoneContaGeneri(archive_);
    combo->clear();
    for (const std::string& name : archive_.song_genre_names.all())
        if (!name.empty()) combo->addItem(to_qstring(name));
    combo->setCurrentText(shown);
}

// The labels stay visible but greyed, while the combos disappear altogether.
void SongImportWindow::show_tag_values(bool shown) {
    for (QLabel* label : tag_labels_) label->setEnabled(shown);
    for (QComboBox* combo : tag_combos_) combo->setVisible(shown);
}

// ---- events
// --------------------------------------------------------------------------------------------------

void SongImportWindow::optimporta_Click(int i) {
    if (i < 0 || i > 2 || !form_) return;
    config_.settings->import_source = 1 << i;
    for (int k = 0; k < 3; ++k) {
        if (k != i) options_[static_cast<std::size_t>(k)]->setChecked(false);
        colour_caption(option_labels_[static_cast<std::size_t>(k)], k == i);
    }
    options_[static_cast<std::size_t>(i)]->setChecked(true);
    video_frame_->setVisible(i == 2);
}

// A click on the caption acts like one on its button, including the button's disabled state, which
// the label does not know of.
void SongImportWindow::lboptimporta_Click(int i) {
    QRadioButton* option = source_option(i);
    if (!option || !option->isEnabled()) return;
    option->setChecked(true);
    optimporta_Click(i);
}

// Keeps the two tag options mutually exclusive while allowing neither. Ticking 1 while 0 is set
// turns the bits from 1 to 3; box 0 is then unticked and the nested call clears its bit, leaving
// 2. The nested call finds its box unticked and takes the else branch, so the recursion ends after
// one level.
void SongImportWindow::chkoperazione_Click(int i) {
    QCheckBox* box = tag_option(i);
    if (!box) return;
    std::int32_t& options = config_.settings->song_import_options;
    if (box->isChecked()) {
        options |= 1 << i;
        QCheckBox* other = tag_option(1 - i);
        if (other->isChecked()) {
            other->setChecked(false);
            chkoperazione_Click(1 - i);
        }
    } else {
        options &= ~(1 << i);
    }
    show_tag_values(tag_options_[1]->isChecked());
}

void SongImportWindow::chkimportacanzoneyoutube_Click() {
    std::int32_t& options = config_.settings->video_site_song_import_options;
    options = audio_only_->isChecked() ? (options | 1) : (options & ~1);
}

void SongImportWindow::importacanzoni_Close(bool& cancel) {
    cancel = true;
    if (form_) form_->hide();
}

// Reads the values at the moment of the call, so later changes in the window do not reach a job
// already filled. Without a form the defaults are returned.
ImportTagValues SongImportWindow::tag_values() const {
    ImportTagValues v;
    if (!form_) return v;
    v.language = tag_combos_[0]->currentData().toInt();
    v.year = tag_combos_[1]->currentData().toInt();
    v.genre = cut_and_trim(from_qstring(tag_combos_[2]->currentText()));
    v.rate = tag_combos_[3]->currentData().toInt();
    return v;
}

// Completes a job whose mode and source the caller has set, then gives it away to the importer.
// Options are copied from the settings and controls here, on the user-interface thread, so the
// worker never has to touch them. Tag values are attached only with bit 1, otherwise the optional
// stays empty.
void SongImportWindow::start(SongImportJob job) {
    const settings_record& s = *config_.settings;
    job.include_subfolders = subfolders_->isChecked();
    job.audio_only = (s.video_site_song_import_options & 1) != 0;
    job.tag_options = static_cast<std::uint32_t>(s.song_import_options);
    if (job.tag_options & 2) job.tag_values = tag_values();
    importer_.songprocess(std::move(job));
}

// Serves two passes. The first click checks the songs folder, hides the form and opens a chooser,
// or starts a video-site job directly. The chooser's answer arrives in the button's tag, and the
// next click turns it into a job.
void SongImportWindow::cmdokaggiungicanzoni_Click() {
    if (!form_) return;
    const LanguageTexts& t = config_.texts;
    settings_record& s = *config_.settings;
    // The second click: the chooser's answer is in the button's tag.
    if (const std::string chosen = tag(start_); !chosen.empty()) {
        // Emptied before the job is built; a tag left behind would make the next click import the
        // same choice again instead of opening a chooser.
        set_tag(start_, "");
        SongImportJob job;
        if (s.import_source & 2) {
            job.mode = import_mode::files;
            // The chooser's paths are ANSI and the job needs UTF-8, so each is converted; the
            // remembered folder below is written from the unconverted path.
            for (const std::string& path : chosen_file_paths(chosen)) job.files.push_back(ansi_to_utf8(path));
            // front() needs at least one path, so an answer that yields none leaves the remembered
            // folder unchanged.
            if (!job.files.empty())
                write_field(s.last_folder[kFileImportFolder], path_folder(chosen_file_paths(chosen).front()));
        } else {
            job.mode = import_mode::folder;
            const std::string folder = cut_and_trim(chosen);
            write_field(s.last_folder[kFolderImportFolder], folder);
            job.folder = with_separator(ansi_to_utf8(folder));
        }
        start(std::move(job));
        return;
    }

    const std::string songs = app_path("Download\\Songs\\");
    std::error_code ec;
    // The error_code form does not throw: a missing or unreadable folder counts as absent, and the
    // operator gets the message while the window is still open.
    if (!std::filesystem::is_directory(songs, ec)) {
        messages_.show_message(t.text(400), t.text(739) + kCrLf + t.text(497) + kCrLf + songs, 0);
        return;
    }
    const std::string address = cut_and_trim(from_qstring(address_->text()));
    int mode = import_mode::none;
    if (s.import_source & 1)
        mode = import_mode::folder;
    else if (s.import_source & 2)
        mode = import_mode::files;
    else if ((s.import_source & 4) && !address.empty())
        mode = import_mode::video_site;
    form_->hide();
    if (importer_.running()) {
        write_debug_log("cmdokaggiungicanzoni_Click: the song import is running already");
        return;
    }
    // The chooser is given the start button's handle, the same control whose tag the next pass
    // reads.
    const std::intptr_t handle = window_handle(start_);
    if (mode == import_mode::folder) {
        choosers_.choose_folder(handle, read_field(s.last_folder[kFolderImportFolder]), t.text(86));
        return;
    }
    if (mode == import_mode::files) {
        choosers_.choose_files(handle, kImportFilter, read_field(s.last_folder[kFileImportFolder]), "",
                               t.text(226), kImportFileFlags);
        return;
    }
    // Folder and files have returned above, so the mode here is video_site, or none when no
    // address was typed.
    SongImportJob job;
    job.mode = mode;
    job.address = address;
    start(std::move(job));
}

}  // namespace vorna

// The two video-site windows: an address into the playlist, and a download into a folder.
#include "remote/songs/video_site_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/core/messages.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/hub/message_hub.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"

namespace vorna {

namespace {

// Runs two small tool windows for video-site addresses, and the worker download behind one of
// them. Each window is built on its first call, hidden rather than closed, and shown again with an
// emptied address box. Option ticks go straight into the settings record, and the download reads
// its option from there, not from the box. The playlist window only collects input, because its
// confirm button belongs to the shared command bars. The download window checks folder, tool and
// address in turn, then hands the job to VideoDownloads, whose tool class runs it on a worker that
// reports by posted messages.
constexpr const char* kCrLf = "\r\n";
constexpr int kAddressLength = 512;
constexpr int kShowMessageError = 0;
constexpr int kTextDownloadFolder = 1225;  // the download folder's own label, titling its chooser

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// Both windows start from this frame, so a change of colour, icon or title here reaches both.
// Qt::Tool makes the form a tool window that stays above its parent window.
Form* make_form(const char* name, QWidget* owner) {
    auto* form = new Form(name, owner);
    form->setWindowFlag(Qt::Tool);
    form->setWindowTitle(QStringLiteral("YouTube"));
    form->setWindowIcon(picture_icon(":youtube24", 24));
    set_colours(form, colour_dark_back, colour_white);
    form->setAutoFillBackground(true);
    return form;
}

// The "URL" caption and the address box of either window.
QLineEdit* address_row(Form* form, QVBoxLayout* layout, const char* caption_name, const char* box_name) {
    auto* caption = make_control<Label>(form, caption_name, QStringLiteral("URL"));
    set_colours(caption, colour_dark_back, colour_green);
    auto* box = make_control<QLineEdit>(form, box_name);
    box->setMaxLength(kAddressLength);
    box->setMinimumWidth(420);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    // The stretch of 1 gives the box all the extra width when the form grows; the caption keeps
    // its own.
    row->addWidget(box, 1);
    layout->addLayout(row);
    return box;
}

// The index tells apart boxes that share one control name, and control<QCheckBox>(name, index)
// finds them by it later. The tick is set before the caller connects its handler, so showing the
// stored value never counts as a click.
QCheckBox* option_row(Form* form, QVBoxLayout* layout, const char* name, const QString& caption, int index,
                      bool on) {
    const CheckWithCaption made = make_check_box(form, name, caption, index);
    made.box->setChecked(on);
    auto* row = new QHBoxLayout;
    row->addWidget(made.box);
    row->addWidget(made.caption, 1);
    layout->addLayout(row);
    return made.box;
}

}  // namespace

VideoSiteWindows::VideoSiteWindows(SettingsState& config, QWidget* main_window, CommandButtonBars& bars,
                                   OperatorMessages& messages, ChooserRequests* choosers,
                                   VideoDownloads* downloads)
    : config_(config),
      main_(main_window),
      bars_(bars),
      messages_(messages),
      choosers_(choosers),
      downloads_(downloads) {}

// The forms hold handlers that capture this object, so they must not outlive it. A QPointer turns
// null when its form has already been destroyed elsewhere, and deleting null does nothing, so
// either order of destruction works.
VideoSiteWindows::~VideoSiteWindows() {
    delete playlist_.data();
    delete download_.data();
}

// Gives nullptr until the playlist window has been built, so callers test the result. The
// accessors of the download window below follow the same rule with download_.
QCheckBox* VideoSiteWindows::playlist_option(int i) const {
    return playlist_ ? playlist_->control<QCheckBox>("chkimportaplaylistyoutube", i) : nullptr;
}
QLineEdit* VideoSiteWindows::download_address() const {
    return download_ ? download_->control<QLineEdit>("tbimportamenuyoutube") : nullptr;
}
QCheckBox* VideoSiteWindows::download_audio_only() const {
    return download_ ? download_->control<QCheckBox>("chkimportamenuyoutube", 0) : nullptr;
}
QLabel* VideoSiteWindows::download_folder() const {
    return download_ ? download_->control<QLabel>("lbcartellamenuyoutube2") : nullptr;
}
QPushButton* VideoSiteWindows::folder_button() const {
    return download_ ? download_->control<QPushButton>("cmdcartellamenuyoutube") : nullptr;
}
QPushButton* VideoSiteWindows::download_button() const {
    return download_ ? download_->control<QPushButton>("cmdscaricamenuyoutube") : nullptr;
}

// Sizes the form to its contents first, because the horizontal position is worked out from the
// final width. Without a main window the form is sized but not moved.
void VideoSiteWindows::centre(Form* form) {
    form->adjustSize();
    if (!main_) return;
    const QRect frame = main_->frameGeometry();
    // With the main window at left 100 and 1200 wide, a form 500 wide goes to 100 + (1200 - 500) /
    // 2 = 450. A form that already has a y above 0 keeps it, so a window the user has moved down
    // stays at that height; otherwise it goes 80 below the top of the main window.
    form->move(frame.left() + (frame.width() - form->width()) / 2,
               form->y() > 0 ? form->y() : frame.top() + 80);
}

void VideoSiteWindows::build_youtube_playlist_window() {
    try {
        if (!playlist_) build_playlist_window();
        playlist_->control<QLineEdit>("tbimportaplaylistyoutube")->clear();
        centre(playlist_);
        playlist_->show();
        playlist_->raise();
    } catch (...) {
        log_procedure_error("build_youtube_playlist_window");
    }
}

void VideoSiteWindows::build_youtube_download_window() {
    try {
        if (!download_) build_download_window();
        download_address()->clear();
        // The folder is filled in before centring, since a longer path can widen the form and
        // adjustSize must see it.
        show_folder();
        centre(download_);
        download_->show();
        download_->raise();
    } catch (...) {
        log_procedure_error("build_youtube_download_window");
    }
}

void VideoSiteWindows::build_playlist_window() {
    const LanguageTexts& t = config_.texts;
    playlist_ = make_form("importaplaylistyoutube", main_);
    // Closing is turned into hiding, so the form, its controls and their connections stay alive
    // for the next call, which then skips the building.
    playlist_->set_close_handler([this](bool& cancel) {
        cancel = true;
        playlist_->hide();
    });
    auto* layout = new QVBoxLayout(playlist_);
    address_row(playlist_, layout, "lbimportaplaylistyoutube", "tbimportaplaylistyoutube");
    const std::int32_t options = config_.settings->video_site_playlist_import_options;
    const int captions[2] = {831, 981};
    // The box index is also the bit number in the options: a stored value of 2 leaves box 0 clear
    // and ticks box 1. Captions, boxes and bits must therefore keep the same order.
    for (int i = 0; i < 2; ++i) {
        QCheckBox* box = option_row(playlist_, layout, "chkimportaplaylistyoutube", ui(t, captions[i]), i,
                                    (options & (1 << i)) != 0);
        // clicked comes from the user's action and not from setChecked, so ticks set by the
        // program are not written back to the settings.
        connect(box, &QCheckBox::clicked, this, [this, i] {
            guarded("chkimportaplaylistyoutube_Click", [&] { chkimportaplaylistyoutube_Click(i); });
        });
    }
    // The confirm button is button 290 of the command bars, whose handler inserts the element.
    auto* bar = new QWidget(playlist_);
    auto* button = new CommandButton(290, bar);
    set_picture(button->icon(), ":check2", 32);
    button->set_caption_text(ui(t, 767));
    place_command_button(button, 4, 4, 0);
    bars_.add_command_button(button);
    // The bar has no layout of its own, so its size is fixed by hand from the button's face and
    // caption, with a margin for the offset of 4 at which the button is placed.
    bar->setFixedSize(CommandButton::kFaceWidth + 12,
                      CommandButton::kFaceHeight + CommandButton::kCaptionHeight + 10);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
}

void VideoSiteWindows::build_download_window() {
    const LanguageTexts& t = config_.texts;
    download_ = make_form("importamenuyoutube", main_);
    download_->set_close_handler([this](bool& cancel) {
        cancel = true;
        download_->hide();
    });
    auto* layout = new QVBoxLayout(download_);
    address_row(download_, layout, "lbimportamenuyoutube", "tbimportamenuyoutube");
    // Bit 0 of the menu import setting is the audio-only choice; the click handler writes the same
    // bit and the start of a download reads it.
    QCheckBox* audio = option_row(download_, layout, "chkimportamenuyoutube", ui(t, 831), 0,
                                  (config_.settings->video_site_menu_import & 1) != 0);
    connect(audio, &QCheckBox::clicked, this,
            [this] { guarded("chkimportamenuyoutube_Click", [&] { chkimportamenuyoutube_Click(); }); });

    auto* folder_row = new QHBoxLayout;
    auto* caption = make_control<QLabel>(download_, "lbcartellamenuyoutube", ui(t, 1225) + ":");
    set_colours(caption, colour_dark_back, colour_white);
    auto* folder = make_control<QLabel>(download_, "lbcartellamenuyoutube2");
    set_colours(folder, colour_dark_back, colour_green);
    auto* choose = make_control<QPushButton>(download_, "cmdcartellamenuyoutube");
    set_picture(choose, ":cartella", 24);
    folder_row->addWidget(caption);
    folder_row->addWidget(folder, 1);
    folder_row->addWidget(choose);
    layout->addLayout(folder_row);
    connect(choose, &QPushButton::clicked, this,
            [this] { guarded("cmdcartellamenuyoutube_Click", [&] { cmdcartellamenuyoutube_Click(); }); });

    auto* start = make_control<QPushButton>(download_, "cmdscaricamenuyoutube", ui(t, 957));
    connect(start, &QPushButton::clicked, this,
            [this] { guarded("cmdscaricamenuyoutube_Click", [&] { cmdscaricamenuyoutube_Click(); }); });
    layout->addWidget(start, 0, Qt::AlignHCenter);
}

// Does nothing while the download window is not built. The tooltip repeats the whole path for when
// the label is too narrow to show it.
void VideoSiteWindows::show_folder() {
    if (QLabel* label = download_folder()) {
        const QString folder = to_qstring(read_field(config_.settings->video_site_download_folder));
        label->setText(folder);
        label->setToolTip(folder);
    }
}

// ---- events
// --------------------------------------------------------------------------------------------------

void VideoSiteWindows::chkimportaplaylistyoutube_Click(int i) {
    if (QCheckBox* box = playlist_option(i)) {
        std::int32_t& options = config_.settings->video_site_playlist_import_options;
        // Changes bit i alone and keeps the other option: with options at 3, clearing box 1 leaves
        // 1.
        options = set_bit(options, i, box->isChecked());
    }
}

void VideoSiteWindows::chkimportamenuyoutube_Click() {
    if (QCheckBox* box = download_audio_only()) {
        std::int32_t& options = config_.settings->video_site_menu_import;
        options = set_bit(options, 0, box->isChecked());
    }
}

// Works in two passes told apart by the button's tag. With an empty tag the click asks for the
// folder chooser, passing the button's handle, and returns at once. With a filled tag the click
// takes that text as the chosen folder and stores it.
void VideoSiteWindows::cmdcartellamenuyoutube_Click() {
    QPushButton* button = folder_button();
    if (!button) return;
    const std::string chosen = tag(button);
    if (chosen.empty()) {
        if (choosers_)
            choosers_->choose_folder(window_handle(button),
                                     read_field(config_.settings->video_site_download_folder),
                                     config_.texts.text(kTextDownloadFolder));
        return;
    }
    // The tag is emptied before the folder is checked, so that a folder refused below is not taken
    // again and the next click opens the chooser.
    set_tag(button, "");
    std::string folder = cut_and_trim(chosen);
    if (folder.empty()) return;
    // The stored folder ends in a separator of the kind it already uses: "D:\Video" becomes
    // "D:\Video\", while "/home/video" gets a slash. A path without a backslash gets a slash as
    // well.
    if (folder.back() != '\\' && folder.back() != '/')
        folder += folder.find('\\') != std::string::npos ? '\\' : '/';
    // The comparison comes after the separator is added, so that it counts too. A field of N bytes
    // accepts at most N - 1 characters; a longer folder is logged and the earlier setting stays.
    if (folder.size() >= sizeof config_.settings->video_site_download_folder) {
        write_debug_log("cmdcartellamenuyoutube_Click: the folder is longer than the setting holds: " +
                        folder);
        return;
    }
    write_field(config_.settings->video_site_download_folder, folder);
    show_folder();
}

// Each failed check returns with the window still open, so the user can correct the input and
// press again. An empty address ends quietly; the other refusals show a message.
void VideoSiteWindows::cmdscaricamenuyoutube_Click() {
    QLineEdit* box = download_address();
    if (!box) return;
    const LanguageTexts& t = config_.texts;
    const std::string address = cut_and_trim(from_qstring(box->text()));
    if (address.empty()) return;
    const std::string stored = read_field(config_.settings->video_site_download_folder);
    // The setting may not be spelled as this machine's path, so the local form is used for the
    // check and the download, while the message shows the stored text. No stored folder gives an
    // empty local path, which is refused below.
    std::string local = stored.empty() ? std::string() : existing_local_path(stored);
    std::error_code ec;
    // The overload with an error code reports an unreachable folder as false instead of throwing.
    if (local.empty() || !std::filesystem::is_directory(local, ec)) {
        messages_.show_message(t.text(957), stored + kCrLf + t.text(1199), kShowMessageError);
        return;
    }
    // Without a download tool object nothing counts as missing here; the start below is then
    // skipped and the window is just hidden.
    if (const std::string missing = downloads_ ? downloads_->missing_video_tool() : std::string();
        !missing.empty()) {
        messages_.show_message("Youtube", missing_video_tool_text(t, missing), kShowMessageError);
        return;
    }
    // The address is judged before the job is built, so a refused one never reaches the tool; the
    // returned text is both the log entry and the explanation shown.
    if (const std::string problem = video_address_problem(address); !problem.empty()) {
        write_debug_log("cmdscaricamenuyoutube_Click: the address is refused (" + problem + "): " + address);
        messages_.show_message(t.text(957), address + kCrLf + problem, kShowMessageError);
        return;
    }
    // The local path cannot be empty here because the folder check has returned for that case, so
    // back() is valid.
    if (local.back() != '/') local += '/';
    YtdlpDownload d;
    d.output_folder = local;
    d.address = address;
    d.audio_only = (config_.settings->video_site_menu_import & 1) != 0;
    if (downloads_) downloads_->start_video_download(d);
    download_->hide();
}

// Returns as soon as the worker is started. The job is captured by value because the caller's
// object is gone by the time the worker reads it, whereas the programs and texts are captured by
// reference.
void VideoDownloadTool::start_video_download(const YtdlpDownload& download) {
    const int slot = threads_.take_thread_slot();
    threads_.store(slot, start_worker(
                             "downloadvideo",
                             [&programs = programs_, &texts = texts_, download](std::int32_t) {
                                 // The worker reaches the progress window only through posted
                                 // messages, as widgets belong to the user-interface thread. The
                                 // order matters: the heading first, then a label for each line of
                                 // the tool, and the end message after the tool has returned.
                                 post_message(WM_APP_PROGRESS_TEXT, 0, 0,
                                              text_pair("YouTube", download.address + "\r\n   -->    " +
                                                                       download.output_folder));
                                 const int code = programs.run_ytdlp_download(
                                     texts, download, [](const std::string& line) {
                                         post_message(WM_APP_PROGRESS_LABEL, 0, 0, line);
                                     });
                                 // The exit code goes only to the download log; the end message is
                                 // posted whatever its value.
                                 write_download_log("downloadvideo = " + std::to_string(code));
                                 post_message(WM_APP_PROGRESS_END);
                             },
                             0));
}

// Runs the tool on the calling thread and returns its exit code, so on_line is handed to a call
// that ends before this one does. An empty language is replaced here by the user's code before the
// tool sees it.
int VideoDownloadTool::download_into_temp(const std::string& address, bool audio_only, bool plain,
                                          const std::string& language,
                                          const std::function<void(const std::string& line)>& on_line) {
    return programs_.run_ytdlp(texts_, address, 1, audio_only, plain,
                               language.empty() ? user_language_code() : language, on_line);
}

}  // namespace vorna

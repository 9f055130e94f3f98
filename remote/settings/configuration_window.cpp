// The configuration window: building, the tab strip, confirming and closing, and page 1 (pre-listen
// output device, audio editor, video option).
#include "remote/settings/configuration_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/settings/configuration_pages_window.h"
#include "remote/settings/file_dialog_window.h"
#include "remote/settings/message_window.h"

namespace vorna {

namespace {

constexpr colorref kWindowBack = 0x252525;
constexpr colorref kTabBack = 0x3C323C;  // the tab strip
constexpr std::size_t kAudioEditorWidth = sizeof(settings_record::audio_editor_path);

void default_open_file(QWidget* parent, const std::string& title, const std::string& filter,
                       const std::string& start_folder,
                       std::function<void(std::optional<std::string>)> answer) {
    open_file_dialog(parent, title, filter, start_folder, false, std::move(answer));
}

// open() returns at once and the result comes later through a signal: fileSelected delivers the
// folder, rejected delivers nullopt. The dialog lives on the heap and deletes itself on closing,
// so nobody has to keep a pointer to it.
void default_choose_folder(QWidget* parent, const std::string& title, const std::string& start_folder,
                           std::function<void(std::optional<std::string>)> answer) {
    // Window-modal: while it is open the configuration window takes no second request.
    auto* dialog = new QFileDialog(parent, to_qstring(title), to_qstring(start_folder));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& folder) {
        std::string f = from_qstring(folder);
        // Callers get a folder they can append a file name to: "/home/a" becomes "/home/a/", while
        // the root "/" is left as it is.
        if (!f.empty() && f.back() != '/') f += '/';
        answer(f);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}

void default_choose_font(QWidget* parent, const FontChoice& initial,
                         std::function<void(std::optional<FontChoice>)> answer) {
    QFont start(to_qstring(initial.name));
    // Qt rejects point sizes of 0 or below, so such an entry opens the dialog with the default
    // size.
    if (initial.size > 0) start.setPointSizeF(initial.size);
    start.setBold(initial.bold);
    start.setItalic(initial.italic);
    // The dialog finds only installed families and styles: a name the system replaced (a Windows font
    // of the table) opens on the family that the samples show in its place, and on the entry's style
    // when that family has it, else on the style the system gives (a style the dialog does not find
    // would select the family's first, an italic one for some).
    const QFontInfo shown(start);
    start.setFamily(shown.family());
    const QString style = to_qstring(initial.style);
    start.setStyleName(QFontDatabase::styles(shown.family()).contains(style) ? style : shown.styleName());
    auto* dialog = new QFontDialog(start, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    dialog->setOption(QFontDialog::ScalableFonts);
    // The colour and character set are copied because the answer arrives after this function has
    // returned, when the referenced initial may no longer exist.
    const std::int32_t colour = initial.colour;
    const std::int32_t charset = initial.charset;
    QObject::connect(dialog, &QFontDialog::fontSelected, dialog, [answer, colour, charset](const QFont& f) {
        FontChoice c;
        c.name = from_qstring(f.family());
        c.style = from_qstring(QFontDatabase::styleString(f));
        c.bold = f.bold();
        c.italic = f.italic();
        c.size = static_cast<float>(f.pointSizeF());
        c.colour = colour;    // Qt's font dialog offers no colour: the entry keeps its own
        c.charset = charset;  // Qt's fonts have no character set: the entry keeps its own
        answer(c);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}

void default_ask_yes_no_cancel(QWidget* parent, const std::string& title, const std::string& text,
                               std::function<void(int)> answer) {
    auto* box = new QMessageBox(QMessageBox::Question, to_qstring(title), to_qstring(text),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted for every button and also for Escape, so one connection covers all ways
    // of ending the question. The result is turned into the numbers the callers expect: Yes gives
    // 6, No gives 7 and anything else gives 2, the cancel answer.
    QObject::connect(box, &QMessageBox::finished, box, [answer](int button) {
        answer(button == QMessageBox::Yes ? 6 : button == QMessageBox::No ? 7 : 2);
    });
    box->open();
}

}  // namespace

void style_input(QWidget* w) { set_colours(w, colour_black, colour_green); }

QGroupBox* make_page_frame(QWidget* parent, std::string_view name, const std::string& title) {
    auto* frame = make_control<QGroupBox>(parent, name);
    frame->setTitle(to_qstring(title));
    set_colours(frame, kTabBack, colour_white);
    frame->setAutoFillBackground(true);
    return frame;
}

QToolButton* make_picture_button(QWidget* parent, std::string_view name, int index,
                                 std::string_view picture_name, int size) {
    auto* b = make_control_at<QToolButton>(parent, name, index);
    set_picture(b, picture_name, size);
    b->setAutoRaise(true);
    return b;
}

// Only empty members are filled, so dialogs supplied by the caller stay in use. After this call
// all four members can be called without a test, which cmdaudioeditor_Click relies on.
void fill_default_choosers(ConfigurationChoosers& choosers) {
    if (!choosers.open_file) choosers.open_file = default_open_file;
    if (!choosers.choose_folder) choosers.choose_folder = default_choose_folder;
    if (!choosers.choose_font) choosers.choose_font = default_choose_font;
    if (!choosers.ask_yes_no_cancel) choosers.ask_yes_no_cancel = default_ask_yes_no_cancel;
}

ConfigurationWindow::ConfigurationWindow(ConfigurationContext context) : c_(std::move(context)) {
    // The sizes must be checked here because shortcut_table() and font_table() later build
    // fixed-size views from the bare data pointers. A shorter table would let those views reach
    // past its end. The other services are not required at this point; devices and save_settings,
    // for example, are tested where they are used.
    if (!c_.texts || !c_.settings || c_.fonts.size() != kFontTableEntries ||
        c_.shortcuts.size() != kShortcutEntries)
        throw std::invalid_argument(
            "ConfigurationWindow: texts, settings, 21 fonts and 351 shortcuts are needed");
    fill_default_choosers(c_.choosers);
    // File names can then be appended directly: "/opt/x" becomes "/opt/x/". An empty folder stays
    // empty, so it does not turn into the root.
    if (!c_.app_folder.empty() && c_.app_folder.back() != '/') c_.app_folder += '/';
}

// form_ is a QPointer, so it is already null when the main window, its parent, has destroyed the
// form first; the delete then does nothing instead of freeing it twice.
ConfigurationWindow::~ConfigurationWindow() {
    // The window's handlers call this object: the window goes with it (its owner may outlive it).
    delete form_.data();
}

// Runs when build_config_window finds no form. It creates the frame, the four pages and the
// confirm button, then fills the shortcut list; the contents of the other pages are refreshed by
// cfgtab_Click.
void ConfigurationWindow::build() {
    form_ = new Form("configurazione", c_.main_window);
    form_->setWindowTitle(to_qstring(texts().text(19)));
    form_->setWindowIcon(picture_icon(":configura"));
    set_colours(form_, kWindowBack, colour_white);
    form_->setAutoFillBackground(true);
    form_->set_close_handler([this](bool& cancel) { configurazione_Close(cancel); });

    auto* layout = new QVBoxLayout(form_);
    cfgtab_ = make_control<QTabWidget>(form_, "cfgtab");
    set_colours(cfgtab_, kTabBack, colour_white);
    layout->addWidget(cfgtab_, 1);

    // The pages in the order 1, 2, 3, 4; each frame fills its tab and carries the tab's title.
    struct Page {
        int title;
        QWidget* (ConfigurationWindow::*build)(QWidget*);
    };
    // The position in this array fixes the page number: selected_page returns the tab index plus
    // one, and cfgtab_Click and holds_back_shortcut compare against those numbers. Reordering the
    // entries means changing them too.
    const Page pages[] = {{68, &ConfigurationWindow::build_page_1},
                          {650, &ConfigurationWindow::build_page_2},
                          {438, &ConfigurationWindow::build_page_3},
                          {140, &ConfigurationWindow::build_page_4}};
    for (const Page& p : pages) {
        auto* holder = new QWidget(cfgtab_);
        set_colours(holder, kTabBack, colour_white);
        holder->setAutoFillBackground(true);
        auto* holder_layout = new QVBoxLayout(holder);
        holder_layout->setContentsMargins(4, 4, 4, 4);
        holder_layout->addWidget((this->*p.build)(holder));
        cfgtab_->addTab(holder, to_qstring(texts().text(p.title)));
    }
    // Connected only after the tabs are added, because adding the first tab already emits
    // currentChanged and would start a page refresh in the middle of building. build_config_window
    // does the first refresh itself.
    QObject::connect(cfgtab_, &QTabWidget::currentChanged, form_,
                     [this](int) { guarded("cfgtab_Click", [&] { cfgtab_Click(); }); });

    auto* ok = make_control<QPushButton>(form_, "configok");
    ok->setText(to_qstring(texts().text(2)));
    ok->setDefault(true);
    ok->setMinimumWidth(96);
    auto* ok_row = new QHBoxLayout;
    ok_row->addStretch(1);
    ok_row->addWidget(ok);
    ok_row->addStretch(1);
    layout->addLayout(ok_row);
    QObject::connect(ok, &QPushButton::clicked, form_,
                     [this] { guarded("configok_Click", [&] { configok_Click(); }); });

    form_->resize(760, 560);
    // Must come after the page loop, since build_page_3 creates the list control that this fills.
    listatastieraaggiorna();
}

QWidget* ConfigurationWindow::build_page_1(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "configvarie", texts().text(68));
    auto* grid = new QGridLayout(page);

    auto* lbaudio = make_control_at<QLabel>(page, "lbconfigaudio", 3);
    lbaudio->setText(to_qstring(texts().text(850) + ":"));
    grid->addWidget(lbaudio, 0, 0);
    // Without the device service the combo, button and card label are left out, and the rest of
    // the page is still built.
    if (c_.devices) {
        QComboBox* combo = c_.devices->create_combo(card_index::prelisten_output, page);
        style_input(combo);
        grid->addWidget(combo, 0, 1);
        QPushButton* card_button =
            c_.devices->create_card_button(card_index::prelisten_output, page, texts().text(897));
        grid->addWidget(card_button, 0, 2);
        QLabel* card_label = c_.devices->create_card_label(card_index::prelisten_output, page);
        grid->addWidget(card_label, 1, 1, 1, 2);
    }

    // The audio editor.
    auto* editor = make_page_frame(page, "configaudioeditor", "");
    auto* editor_layout = new QGridLayout(editor);
    auto* lbeditor = make_control<QLabel>(editor, "lbconfigaudioeditor");
    lbeditor->setText(to_qstring(texts().text(631)));
    editor_layout->addWidget(lbeditor, 0, 0, 1, 3);
    tbconfigaudioeditor_ = make_control<QLineEdit>(editor, "tbconfigaudioeditor");
    style_input(tbconfigaudioeditor_);
    tbconfigaudioeditor_->setText(to_qstring(read_field(c_.settings->audio_editor_path)));
    editor_layout->addWidget(tbconfigaudioeditor_, 1, 0);
    const char* pictures[2] = {":document", ":rimuovi32blu-icona"};
    // The button's index selects the action in cmdaudioeditor_Click: 0 opens the chooser, 1 clears
    // the path. The lambda captures i by value because the loop variable is gone when the click
    // comes.
    for (int i = 0; i < 2; ++i) {
        QToolButton* b = make_picture_button(editor, "cmdaudioeditor", i, pictures[i], 24);
        editor_layout->addWidget(b, 1, 1 + i);
        QObject::connect(b, &QToolButton::clicked, form_,
                         [this, i] { guarded("cmdaudioeditor_Click", [&] { cmdaudioeditor_Click(i); }); });
    }
    grid->addWidget(editor, 2, 0, 1, 3);

    // The video option.
    auto* video = make_page_frame(page, "configopzionivideo", "");
    auto* video_layout = new QGridLayout(video);
    auto* lbvideo = make_control<QLabel>(video, "lbconfigopzionivideo");
    lbvideo->setText(QStringLiteral("Video"));
    video_layout->addWidget(lbvideo, 0, 0, 1, 2);
    const CheckWithCaption check =
        make_check_box(video, "softwaredecoders", QStringLiteral("Software decoders"));
    name_control(check.box, "chksoftwaredecoders");
    chksoftwaredecoders_ = check.box;
    lbsoftwaredecoders_ = check.caption;
    // setChecked does not emit clicked, so loading the stored value cannot write back to the
    // settings. For the same reason the caption's colour has to be set by hand just below.
    chksoftwaredecoders_->setChecked(c_.settings->software_decoding != 0);
    set_text_colour(lbsoftwaredecoders_,
                    chksoftwaredecoders_->isChecked() ? colour_green : colour_grey_caption);
    QObject::connect(chksoftwaredecoders_, &QCheckBox::clicked, form_,
                     [this] { guarded("chksoftwaredecoders_Click", [&] { chksoftwaredecoders_Click(); }); });
    video_layout->addWidget(chksoftwaredecoders_, 1, 0);
    video_layout->addWidget(lbsoftwaredecoders_, 1, 1);
    video_layout->setColumnStretch(1, 1);
    grid->addWidget(video, 3, 0, 1, 3);

    grid->setColumnStretch(1, 1);
    // Row 4 holds no control; it takes the spare height and keeps the rows above it together at
    // the top.
    grid->setRowStretch(4, 1);
    return page;
}

// Converts Qt's tab index, counted from 0, to the page number counted from 1. The result 0 means
// that there is no page, as before building.
int ConfigurationWindow::selected_page() const { return cfgtab_ ? cfgtab_->currentIndex() + 1 : 0; }

// Pages outside 1 to the tab count are ignored, as is a call before the window is built.
void ConfigurationWindow::select_page(int page) {
    if (!cfgtab_ || page < 1 || page > cfgtab_->count()) return;
    // setCurrentIndex emits nothing when the tab is already current, so the refresh is called
    // directly in that case. Otherwise the currentChanged connection runs it, and a direct call as
    // well would refresh the page twice.
    if (cfgtab_->currentIndex() == page - 1)
        cfgtab_Click();
    else
        cfgtab_->setCurrentIndex(page - 1);
}

bool ConfigurationWindow::holds_back_shortcut(int key) const {
    // The visibility test matters because closing only hides the form: page 2 can remain the
    // selected page of a hidden window, and keys must not be held back then.
    return form_ && form_->isVisible() && selected_page() == 2 && key != 0x08;
}

void ConfigurationWindow::build_config_window() {
    write_debug_log("------------------ Open configuration window --------------------------");
    if (!form_) build();
    // Opening the window again does not change the tab, so no signal would refresh the page. The
    // direct call brings the selected page up to date before it is shown.
    cfgtab_Click();
    form_->show();
    form_->raise();
    form_->activateWindow();
}

// Refreshes the page that is now selected. It runs on a tab change, on opening the window and when
// select_page picks the current page again, so the refresh methods must tolerate repeated calls.
void ConfigurationWindow::cfgtab_Click() {
    switch (selected_page()) {
        case 1:
            refresh_device_page();
            break;
        case 2:
            refresh_font_page();
            break;
        case 4:
            refresh_folder_page();
            break;
        default:
            break;  // page 3: the shortcut list is filled when the window is built
    }
}

// The combo is refilled on each visit to page 1 instead of keeping its items from building, and
// the card's label is then updated. Without the device service, build_page_1 made no such controls
// and there is nothing to do.
void ConfigurationWindow::refresh_device_page() {
    if (!c_.devices) return;
    c_.devices->riempicbaudioout(card_index::prelisten_output, false);
    c_.devices->relabel_card(card_index::prelisten_output);
}

// Nothing is collected from the controls here, because their handlers have already changed the
// tables; this only has the files written and puts the windows away. configurazione_Close calls it
// too, so closing the window saves just as confirming does and there is no way to discard changes.
void ConfigurationWindow::configok_Click() {
    if (c_.save_settings) c_.save_settings();
    if (form_) form_->hide();
    if (c_.devices) c_.devices->engine().hide_card_properties_window();
    if (c_.main_window) c_.main_window->activateWindow();
    write_debug_log("------------------Close configuration window --------------------------");
}

void ConfigurationWindow::configurazione_Close(bool& cancel) {
    configok_Click();
    cancel = true;  // the window stays built and is only hidden
}

// Button 1 clears both the stored path and the box at once. Button 0 only opens the chooser, and
// the path changes later in audio_editor_chosen. Other indexes do nothing.
void ConfigurationWindow::cmdaudioeditor_Click(int index) {
    if (index == 1) {
        write_field(c_.settings->audio_editor_path, "");
        tbconfigaudioeditor_->clear();
        return;
    }
    if (index != 0) return;
    // The weak pointer tells the later answer whether this object still exists: alive_ is released
    // with the object, so the copy in the lambda then reports expired. Capturing the shared
    // pointer itself would keep the count above zero and defeat the test.
    std::weak_ptr<int> alive = alive_;
    c_.choosers.open_file(form_, texts().text(631), "All files|*", "/usr/bin",
                          [this, alive](std::optional<std::string> chosen) {
                              // expired() has to be tested first, before anything is reached
                              // through this, which would be dangling once the window object is
                              // gone.
                              if (alive.expired() || !chosen || chosen->empty())
                                  return;  // cancelled: no change
                              guarded("cmdaudioeditor_Click", [&] { audio_editor_chosen(*chosen); });
                          });
}

void ConfigurationWindow::audio_editor_chosen(const std::string& chosen) {
    // A path that fills the field exactly is accepted: with a width of 128, a size of 128 is
    // stored and 129 is refused. After a refusal both the settings and the box keep the previous
    // path.
    if (chosen.size() > kAudioEditorWidth) {
        // The settings field holds 128 characters: a cut path would name another file.
        write_debug_log("Error on cmdaudioeditor_Click - path longer than 128 characters, not stored: " +
                        chosen);
        show_message(texts().text(631), chosen, kMessageError);
        return;
    }
    write_field(c_.settings->audio_editor_path, chosen);
    // The box is filled from the record, not from chosen, so it shows what was really stored. The
    // test allows a call before page 1 exists, in which case build_page_1 reads the stored path
    // later.
    if (tbconfigaudioeditor_)
        tbconfigaudioeditor_->setText(to_qstring(read_field(c_.settings->audio_editor_path)));
}

void ConfigurationWindow::chksoftwaredecoders_Click() {
    // clicked is emitted after the box has changed, so isChecked() already gives the new state. It
    // is stored as 1 or 0, and the caption turns green for 1 and grey for 0.
    c_.settings->software_decoding = chksoftwaredecoders_->isChecked() ? 1 : 0;
    set_text_colour(lbsoftwaredecoders_,
                    c_.settings->software_decoding != 0 ? colour_green : colour_grey_caption);
}

// click() toggles the box and emits clicked, which runs chksoftwaredecoders_Click through its
// connection. Calling that handler directly would store the unchanged state.
void ConfigurationWindow::lbsoftwaredecoders_Click() {
    // The label is linked to the box: a click on it is a click on the box.
    if (chksoftwaredecoders_) chksoftwaredecoders_->click();
}

ConfigurationWindow& show_configuration_window(std::unique_ptr<ConfigurationWindow>& window,
                                               const ConfigurationContext& context) {
    // The context is used only when the object is first made; on later calls the argument is
    // ignored and the existing window keeps its own copy. The caller's unique_ptr owns the object,
    // so the returned reference is valid only as long as that pointer holds it.
    if (!window) window = std::make_unique<ConfigurationWindow>(context);
    window->build_config_window();
    return *window;
}

}  // namespace vorna

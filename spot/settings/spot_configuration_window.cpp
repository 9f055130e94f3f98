// The spot program's configuration window: building, the four pages and their buttons.
#include "spot/settings/spot_configuration_window.h"

#include "spot/main/spot_globals.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/records/vb_format.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "remote/settings/configuration_pages_window.h"
#include "remote/settings/display_fonts.h"
#include "remote/settings/list_look.h"
#include "remote/settings/list_look_window.h"
#include "spot/main/spot_globals.h"

namespace vorna {

namespace {
constexpr colorref kWindowBack = 0x252525;
constexpr colorref kTabBack = 0x3C323C;
constexpr colorref kTicked = 0x00FF00;
constexpr colorref kUnticked = 0xAAAAAA;
constexpr colorref kHolidayText = 0x0000B4;
// The answers ask_yes_no_cancel hands back, with the values of IDYES and IDCANCEL in Windows; a No
// falls under neither constant.
constexpr int kAnswerYes = 6, kAnswerCancel = 2;
constexpr int kAddFolderChooser = 4;  // settings +3256
// Entries of the font table with a sample on the page. Index 0 is left out because in the control
// arrays it stands for the reset button.
constexpr int kFontRows[2] = {1, 2};
// Caption texts indexed by control: 0 for the reset button, 1 and 2 for the rows in kFontRows.
constexpr int kFontCaptions[3] = {383, 127, 1015};

// Turns a calendar date into the day number the holiday table holds, counted from 30 December 1899
// as day 0; 1 January 1900 is therefore day 2.
std::int32_t day_of(const QDate& date) { return static_cast<std::int32_t>(QDate(1899, 12, 30).daysTo(date)); }
}  // namespace

SpotConfigurationWindow::SpotConfigurationWindow(SpotConfigurationContext context) : c_(std::move(context)) {
    // These three are used without a further check. The devices, the main window and the save and
    // apply call-backs are optional and are tested where they are used.
    if (!c_.state || !c_.model || !c_.folders)
        throw std::invalid_argument("SpotConfigurationWindow: state, model and folder list are needed");
    fill_default_choosers(c_.choosers);
}

// The main window is the form's parent and may have deleted it already; the pointer is then null
// and the delete does nothing.
SpotConfigurationWindow::~SpotConfigurationWindow() { delete form_.data(); }

const LanguageTexts& SpotConfigurationWindow::texts() const { return c_.state->config.texts; }
settings_record& SpotConfigurationWindow::settings() const { return *c_.state->config.settings; }

// Builds the form at the first opening and shows the same one again later, since closing merely
// hides it.
void SpotConfigurationWindow::build_config_window() {
    write_debug_log("------------------ Open configuration window --------------------------");
    if (!form_) build();
    // Called by hand because opening the window again does not change the tab, so currentChanged
    // does not come and the page shown would keep its old contents.
    cfgtab_Click();
    form_->show();
    form_->raise();
}

// Makes the form with its four pages. The order of the addTab calls fixes the page numbers 1 to 4
// that selected_page returns and cfgtab_Click switches on.
void SpotConfigurationWindow::build() {
    form_ = new Form("configurazione", c_.main_window);
    form_->setWindowTitle(to_qstring(texts().text(19)));
    form_->setWindowIcon(picture_icon(":configura"));
    set_colours(form_, kWindowBack, colour_white);
    form_->setAutoFillBackground(true);
    form_->resize(446, 380);
    auto* layout = new QVBoxLayout(form_);
    cfgtab_ = make_control<QTabWidget>(form_, "cfgtab");
    set_colours(cfgtab_, kTabBack, colour_white);
    cfgtab_->addTab(build_general(cfgtab_), to_qstring(texts().text(68)));
    cfgtab_->addTab(build_fonts(cfgtab_), to_qstring(texts().text(650)));
    cfgtab_->addTab(build_folders(cfgtab_), to_qstring(texts().text(140)));
    cfgtab_->addTab(build_holidays(cfgtab_), to_qstring(texts().text(399)));
    layout->addWidget(cfgtab_, 1);
    auto* ok = make_control<QPushButton>(form_, "configok");
    ok->setText(to_qstring(texts().text(2)));
    ok->setFixedSize(64, 24);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    QObject::connect(ok, &QPushButton::clicked, form_,
                     [this] { guarded("configok_Click", [&] { configok_Click(); }); });
    // Connected after the pages are added: the first addTab moves the current index from -1 to 0
    // and would otherwise run cfgtab_Click during the build.
    QObject::connect(cfgtab_, &QTabWidget::currentChanged, form_,
                     [this](int) { guarded("cfgtab_Click", [&] { cfgtab_Click(); }); });
    // Closing by the title bar does the same as the OK button. Cancelling the close keeps the form
    // and its controls for the next opening.
    form_->set_close_handler([this](bool& cancel) {
        guarded("configurazione_Close", [&] { configok_Click(); });
        cancel = true;
    });
}

// Fills the editor path, the grid tick and the purge period from the settings once, while the page
// is built. From then on their handlers change the control and the record together; cfgtab_Click
// renews just the device controls.
QWidget* SpotConfigurationWindow::build_general(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "configvarie", texts().text(68));
    auto* grid = new QGridLayout(page);
    auto* device_label = make_control_at<QLabel>(page, "lbconfigaudio", 3);
    device_label->setText(to_qstring(texts().text(850) + ":"));
    grid->addWidget(device_label, 0, 0, 1, 4);
    if (c_.devices) {
        grid->addWidget(c_.devices->create_combo(kPrelistenCard, page), 1, 0, 1, 4);
        QLabel* card = c_.devices->create_card_label(kPrelistenCard, page);
        card->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(card, 2, 0, 1, 3);
        grid->addWidget(c_.devices->create_card_button(kPrelistenCard, page, texts().text(897)), 2, 3);
    }
    auto* editor = make_control<QGroupBox>(page, "configaudioeditor");
    editor->setTitle(to_qstring(texts().text(631)));
    auto* editor_row = new QGridLayout(editor);
    tbconfigaudioeditor_ = make_control<QLabel>(editor, "tbconfigaudioeditor");
    editor_row->addWidget(tbconfigaudioeditor_, 0, 0);
    const char* pictures[2] = {":document", ":rimuovi32blu-icona"};
    // Button 0 picks the editor and button 1 clears it; they take columns 1 and 2, beside the path
    // label that stretches in column 0.
    for (int i = 0; i < 2; ++i) {
        QToolButton* b = make_picture_button(editor, "cmdaudioeditor", i, pictures[i], 24);
        editor_row->addWidget(b, 0, i + 1);
        QObject::connect(b, &QToolButton::clicked, editor,
                         [this, i] { guarded("cmdaudioeditor_Click", [&] { cmdaudioeditor_Click(i); }); });
    }
    editor_row->setColumnStretch(0, 1);
    grid->addWidget(editor, 3, 0, 1, 4);
    const std::string editor_path = read_field(settings().audio_editor_path);
    tbconfigaudioeditor_->setText(to_qstring(editor_path));
    tbconfigaudioeditor_->setToolTip(to_qstring(editor_path));

    chkmostragriglia_ = make_control<QCheckBox>(page, "chkmostragriglia");
    chkmostragriglia_->setChecked(settings().remote_list_grid_lines != 0);
    lbchkmostragriglia_ = make_control<QLabel>(page, "lbchkmostragriglia");
    lbchkmostragriglia_->setText(to_qstring(texts().text(380)));
    set_text_colour(lbchkmostragriglia_, chkmostragriglia_->isChecked() ? kTicked : kUnticked);
    grid->addWidget(chkmostragriglia_, 4, 0);
    grid->addWidget(lbchkmostragriglia_, 4, 1, 1, 3);
    // QCheckBox emits clicked for the user's action and not for setChecked, so filling the tick
    // above does not count as a change.
    QObject::connect(chkmostragriglia_, &QCheckBox::clicked, page,
                     [this] { guarded("chkmostragriglia_Click", [&] { chkmostragriglia_Click(); }); });

    auto* purge = make_control<QGroupBox>(page, "frautocancella");
    purge->setTitle(to_qstring(texts().text(1232)));
    auto* purge_row = new QVBoxLayout(purge);
    sclautocancella_ = make_control<QScrollBar>(purge, "sclautocancella", Qt::Horizontal);
    sclautocancella_->setRange(kSpotPurgeMonthsMin, kSpotPurgeMonthsMax);
    sclautocancella_->setSingleStep(1);
    sclautocancella_->setPageStep(2);
    // Holds the stored value to the scroll bar's range first, so that the record, the bar and the
    // label agree: a stored 0 becomes 1 in the settings too, not just on the bar.
    c_.model->set_purge_months(settings().spot_purge_months);
    sclautocancella_->setValue(settings().spot_purge_months);
    lbsclautocancella_ = make_control<QLabel>(purge, "lbsclautocancella");
    lbsclautocancella_->setText(to_qstring(c_.model->purge_text()));
    purge_row->addWidget(sclautocancella_);
    purge_row->addWidget(lbsclautocancella_);
    grid->addWidget(purge, 5, 0, 1, 4);
    // Connected last, because the handler writes to the label, which does not exist yet when
    // setValue runs above.
    QObject::connect(sclautocancella_, &QScrollBar::valueChanged, page,
                     [this](int) { guarded("sclautocancella_Change", [&] { sclautocancella_Change(); }); });
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* SpotConfigurationWindow::build_fonts(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "configcaratteri", texts().text(650));
    auto* grid = new QGridLayout(page);
    int line = 0;
    for (int row : kFontRows) {
        grid->addWidget(lbcarattere_.create(row, page), line, 0, 1, 2);
        QLabel* sample = mostracarattere_.create(row, page);
        sample->setAutoFillBackground(true);
        sample->setMinimumSize(370, 34);
        // A sample in a large font does not widen the window: it is elided, whole in its tooltip.
        sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        keep_size_elide_text(sample);
        grid->addWidget(sample, line + 1, 0);
        cmdcambiacarattere_.add(row, make_picture_button(page, "cmdcambiacarattere", row, ":font", 32));
        grid->addWidget(cmdcambiacarattere_(row), line + 1, 1);
        line += 2;
    }
    QLabel* reset = lbcarattere_.create(0, page);
    reset->setText(to_qstring(texts().text(kFontCaptions[0])));
    grid->addWidget(reset, line, 0, Qt::AlignRight);
    cmdcambiacarattere_.add(0, make_picture_button(page, "cmdcambiacarattere", 0, ":lifebelt", 32));
    grid->addWidget(cmdcambiacarattere_(0), line, 1);
    grid->setRowStretch(line + 1, 1);
    // One handler serves the three buttons; the index it gets is the font table's entry, or 0 for
    // the reset.
    cmdcambiacarattere_.bind(&QToolButton::clicked, "cmdcambiacarattere_Click",
                             [this](int i) { cmdcambiacarattere_Click(i); });
    return page;
}

// make_folder_page hands back the list and the buttons through percorsi_ and cmdpercorsi_. The
// rows are brought up to date by refresh_folder_list each time the page is shown.
QWidget* SpotConfigurationWindow::build_folders(QWidget* parent) {
    QGroupBox* page = make_folder_page(parent, texts(), percorsi_, cmdpercorsi_);
    cmdpercorsi_.bind(&QToolButton::clicked, "cmdpercorsi_Click", [this](int b) { cmdpercorsi_Click(b); });
    return page;
}

// Unlike the font and folder pages this one is filled here, as cfgtab_Click does nothing for page
// 4; later refreshes come from its own two buttons.
QWidget* SpotConfigurationWindow::build_holidays(QWidget* parent) {
    QGroupBox* page = make_page_frame(parent, "frfestivi", texts().text(399));
    auto* grid = new QGridLayout(page);
    lbfestivi_ = make_control<QListWidget>(page, "lbfestivi");
    set_colours(lbfestivi_, colour_white, kHolidayText);
    grid->addWidget(lbfestivi_, 0, 0, 2, 1);
    regolafestivi_ = make_control<QCalendarWidget>(page, "regolafestivi");
    grid->addWidget(regolafestivi_, 0, 1, 1, 2);
    const char* pictures[2] = {":piuverde24", ":menorosso24"};
    for (int b = 0; b < 2; ++b) {
        cmdfestivi_.add(b, make_picture_button(page, "cmdfestivi", b, pictures[b], 24));
        grid->addWidget(cmdfestivi_(b), 1, b + 1, Qt::AlignHCenter);
    }
    cmdfestivi_.bind(&QToolButton::clicked, "cmdfestivi_Click", [this](int b) { cmdfestivi_Click(b); });
    // Needs lbfestivi_ to exist: without the list refresh_holidays returns at once and the page
    // would open empty.
    refresh_holidays();
    return page;
}

// Pages count from 1, the tab widget from 0. The result is 0 before the window is built, a value
// cfgtab_Click has no case for.
int SpotConfigurationWindow::selected_page() const { return cfgtab_ ? cfgtab_->currentIndex() + 1 : 0; }

// Page 3 selects tab index 2. A number outside the tabs, or a call before the build, is ignored. A
// real change of page runs cfgtab_Click through currentChanged; choosing the page already shown
// does not.
void SpotConfigurationWindow::select_page(int page) {
    if (cfgtab_ && page >= 1 && page <= cfgtab_->count()) cfgtab_->setCurrentIndex(page - 1);
}

// Brings the page now shown up to date. It runs at each opening and at each change of tab, so it
// must be harmless to repeat.
void SpotConfigurationWindow::cfgtab_Click() {
    switch (selected_page()) {
        case 1:
            if (c_.devices) {
                c_.devices->riempicbaudioout(kPrelistenCard, false);
                c_.devices->relabel_card(kPrelistenCard);
            }
            break;
        case 2:
            refresh_fonts();
            break;
        case 3:
            refresh_folder_list();
            break;
        default:
            break;
    }
}

// Serves the OK button and the close handler. The edits were applied when they were made, so there
// is nothing to take back here: the settings are saved and the form is hidden. The main window is
// activated after the hiding, so that the focus goes back to it.
void SpotConfigurationWindow::configok_Click() {
    if (c_.save_settings) c_.save_settings();
    if (form_) form_->hide();
    if (c_.main_window) c_.main_window->activateWindow();
}

// Stores the option through the model, recolours the caption to match the tick and then lets the
// call-back redraw the lists with or without lines.
void SpotConfigurationWindow::chkmostragriglia_Click() {
    const bool on = chkmostragriglia_->isChecked();
    c_.model->set_grid_lines(on);
    set_text_colour(lbchkmostragriglia_, on ? kTicked : kUnticked);
    if (c_.apply_grid_lines) c_.apply_grid_lines(on);
}

// The label is made from the settings after the write, so it shows the stored period and not the
// bar's own value.
void SpotConfigurationWindow::sclautocancella_Change() {
    c_.model->set_purge_months(sclautocancella_->value());
    lbsclautocancella_->setText(to_qstring(c_.model->purge_text()));
}

void SpotConfigurationWindow::cmdaudioeditor_Click(int index) {
    // Clearing needs no question or dialog: record, label and tooltip are emptied together.
    if (index == 1) {
        write_field(settings().audio_editor_path, "");
        tbconfigaudioeditor_->clear();
        tbconfigaudioeditor_->setToolTip({});
        return;
    }
    // The chooser answers later, when this window may be gone. The weak pointer tells the
    // call-back so, and it must be tested before a member is touched; the other choosers below do
    // the same.
    std::weak_ptr<int> alive = alive_;
    c_.choosers.open_file(form_, texts().text(631), "All files|*", "/usr/bin/",
                          [this, alive](std::optional<std::string> file) {
                              // A cancelled dialog and an empty file name both leave the stored
                              // path as it is.
                              if (alive.expired() || !file || file->empty()) return;
                              write_field(settings().audio_editor_path, *file);
                              // Read back from the record, so that a path cut to the field's
                              // length is shown as it was stored.
                              const std::string shown = read_field(settings().audio_editor_path);
                              tbconfigaudioeditor_->setText(to_qstring(shown));
                              tbconfigaudioeditor_->setToolTip(to_qstring(shown));
                          });
}

// Shows both fonts as the table holds them now: the sample carries today's date and the time in
// the entry's font and colour, the caption names the font in use.
void SpotConfigurationWindow::refresh_fonts() {
    auto& fonts = c_.state->config.font_table;
    for (int row : kFontRows) {
        QLabel* sample = mostracarattere_(row);
        if (!sample) continue;
        const font_record& entry = fonts[static_cast<std::size_t>(row)];
        set_colours(sample, colour_black, static_cast<colorref>(entry.colour));
        const std::string name = read_field(entry.name);
        // A font that is not installed is logged and the sample keeps the font it had; the caption
        // below then describes that one.
        if (font_installed(name)) {
            sample->setFont(font_of_entry(entry));
        } else {
            write_debug_log("Error setting Font " + name + " - " +
                            error_report_text(ErrorInfo{380, "Invalid property value", "Font"}));
        }
        sample->setText(to_qstring(vb_format_date(app_clock().now(), "dddd mmmm yyyy - hh:nn")));
        // QFontInfo tells the font Qt really draws with, which can differ from the one asked for.
        const QFontInfo shown(sample->font());
        lbcarattere_(row)->setText(to_qstring(font_row_caption(
            texts().text(kFontCaptions[row]), from_qstring(shown.family()), shown.pointSizeF())));
    }
}

// Index 0 puts the default fonts back, 1 and 2 let the user choose one. Both ways keep one order:
// change the table, apply the font to the program, redraw the samples, save the table.
void SpotConfigurationWindow::cmdcambiacarattere_Click(int index) {
    auto& fonts = c_.state->config.font_table;
    if (index == 0) {
        // The spot program's own defaults (the main program's table differs).
        spot_default_fonts(std::span<font_record>(&fonts[0], kSpotFonts));
        if (c_.apply_font)
            for (int row : kFontRows) c_.apply_font(row);
        refresh_fonts();
        if (c_.save_fonts) c_.save_fonts();
        return;
    }
    // The index goes straight into the font table below, so other values stop here.
    if (index != 1 && index != 2) return;
    std::weak_ptr<int> alive = alive_;
    c_.choosers.choose_font(
        form_, font_choice_of(fonts[static_cast<std::size_t>(index)]),
        [this, alive, index](std::optional<FontChoice> choice) {
            // Comes before the log line and the table, since the answer may arrive after the
            // window was destroyed.
            if (alive.expired()) return;
            if (!choice) {  // a cancelled dialog leaves the table and its file as they are
                write_debug_log("Error on cmdcambiacarattere_Click  cancelled");
                return;
            }
            // The answer arrives outside the button's own guarded call, so the work is guarded
            // again under the same name.
            guarded("cmdcambiacarattere_Click", [&] {
                store_font_choice(c_.state->config.font_table[static_cast<std::size_t>(index)], *choice);
                // Applies just the font that was chosen; the reset above applies both.
                if (c_.apply_font) c_.apply_font(index);
                refresh_fonts();
                if (c_.save_fonts) c_.save_fonts();
            });
        });
}

// Does nothing until the folder page was built.
void SpotConfigurationWindow::refresh_folder_list() {
    if (percorsi_) show_folder_rows(percorsi_, *c_.folders);
}

// Button 0 adds a folder with its sub-folders, 1 runs the clean-up and 2 removes the selected
// rows. Adding and removing go on in call-backs, so this method returns before they are finished.
void SpotConfigurationWindow::cmdpercorsi_Click(int index) {
    if (index == 1) {
        // The list of dropped folders is not needed here; the refreshed page shows what is left.
        c_.model->optimise_folders();
        refresh_folder_list();
        return;
    }
    if (index == 2) {
        std::vector<std::pair<int, std::string>> rows;
        // Goes from the last row up and keeps each row's text, because the questions are answered
        // later, when the rows may have moved.
        for (int i = percorsi_->count() - 1; i >= 0; --i)
            if (percorsi_->item(i)->isSelected())
                rows.emplace_back(i, from_qstring(percorsi_->item(i)->text()));
        ask_remove(std::move(rows), 0);
        return;
    }
    if (index != 0) return;
    std::weak_ptr<int> alive = alive_;
    // Starts in the folder added last, which the call-back stores in the same settings entry.
    c_.choosers.choose_folder(form_, texts().text(140), read_field(settings().last_folder[kAddFolderChooser]),
                              [this, alive](std::optional<std::string> chosen) {
                                  if (alive.expired() || !chosen || chosen->empty()) return;
                                  guarded("cmdpercorsi_Click", [&] {
                                      std::string folder = *chosen;
                                      // The folder list works with a closing "/": "/audio/spots"
                                      // is stored as "/audio/spots/".
                                      if (folder.back() != '/') folder += '/';
                                      // Keeps a second walk from starting while the sub-folder
                                      // questions are open; ask_subfolders enables the button
                                      // again when they end.
                                      cmdpercorsi_(0)->setEnabled(false);
                                      c_.folders->aggiorna_percorsi(folder, false);
                                      write_field(settings().last_folder[kAddFolderChooser], folder);
                                      // Walked after the chosen folder was added. Each sub-folder
                                      // the list does not hold yet gets its own question.
                                      ask_subfolders(c_.model->new_subfolders(folder), 0);
                                  });
                              });
}

// One question per new sub-folder, each asked when the one before is answered; Cancel ends them.
void SpotConfigurationWindow::ask_subfolders(std::vector<std::string> paths, std::size_t next) {
    // The single way out: after the last answer, after Cancel, and at once when there are no new
    // sub-folders. Ending elsewhere would leave the add button disabled.
    if (next >= paths.size()) {
        if (cmdpercorsi_(0)) cmdpercorsi_(0)->setEnabled(true);
        refresh_folder_list();
        return;
    }
    // Takes the last part of the path for the question: "/audio/spots/jingles/" loses its closing
    // "/" and then gives "jingles".
    std::string name = paths[next].substr(0, paths[next].size() - 1);
    name = name.substr(name.find_last_of('/') + 1);
    std::weak_ptr<int> alive = alive_;
    c_.choosers.ask_yes_no_cancel(form_, "", name + "\r\n" + texts().text(583),
                                  [this, alive, paths = std::move(paths), next](int answer) mutable {
                                      if (alive.expired()) return;
                                      guarded("cmdpercorsi_Click", [&] {
                                          // Cancel moves to the last path, so that the next call
                                          // finds no more and finishes the usual way: of 5 paths,
                                          // next becomes 4 and the call gets 5. Folders accepted
                                          // before stay in the list.
                                          if (answer == kAnswerCancel)
                                              next = paths.size() - 1;
                                          else if (answer == kAnswerYes)
                                              c_.folders->aggiorna_percorsi(paths[next], false);
                                          // A No comes straight here: the folder is skipped and
                                          // the next one is asked about.
                                          ask_subfolders(std::move(paths), next + 1);
                                      });
                                  });
}

// The selected rows from the last up; No or Cancel ends the questions.
void SpotConfigurationWindow::ask_remove(std::vector<std::pair<int, std::string>> rows, std::size_t next) {
    // Also reached at once when no row was selected; the list is then just refreshed.
    if (next >= rows.size()) {
        refresh_folder_list();
        return;
    }
    // The question's text before the rows move into the answer's call-back.
    const std::string question = texts().text(152) + " " + rows[next].second + " ?";
    std::weak_ptr<int> alive = alive_;
    c_.choosers.ask_yes_no_cancel(
        form_, texts().text(44), question, [this, alive, rows = std::move(rows), next](int answer) mutable {
            if (alive.expired()) return;
            guarded("cmdpercorsi_Click", [&] {
                // Rows confirmed earlier are already removed, so the list is refreshed before the
                // chain ends.
                if (answer != kAnswerYes) {
                    refresh_folder_list();
                    return;
                }
                // Row r was entry r + 1 at the last refresh; only the entry holding the row's folder goes.
                for (int e = 1; e <= kLastFolderEntry; ++e)
                    if (c_.folders->folder(e) == rows[next].second) {
                        write_debug_log("Folder " + rows[next].second + " removed by user");
                        // The entry is found by its text, not by the row number. The search starts
                        // at 1, so entry 0 cannot be removed here, and when no entry holds the
                        // text nothing goes.
                        c_.folders->remove_folder_entry(e);
                        break;
                    }
                ask_remove(std::move(rows), next + 1);
            });
        });
}

// Empties the list and builds it anew from the model, which also zeroes table entries whose date
// cannot be shown.
void SpotConfigurationWindow::refresh_holidays() {
    if (!lbfestivi_) return;
    lbfestivi_->clear();
    for (const HolidayRow& row : c_.model->holiday_rows()) {
        auto* item = new QListWidgetItem(to_qstring(row.text), lbfestivi_);
        // Keeps the table entry with the row, as free entries have no row: with entries 0 and 2 in
        // use, row 1 belongs to entry 2.
        item->setData(Qt::UserRole, row.entry);
    }
}

void SpotConfigurationWindow::cmdfestivi_Click(int index) {
    if (index == 0) {
        // A result of -1 means a duplicate or a full table; the list is then unchanged and keeps
        // its selection.
        if (c_.model->add_holiday(day_of(regolafestivi_->selectedDate())) >= 0) refresh_holidays();
        return;
    }
    // Null when the list has no current row, for instance after a refresh; the remove button then
    // does nothing.
    QListWidgetItem* row = lbfestivi_->currentItem();
    if (index != 1 || !row) return;
    // Passes the entry stored with the row and not the row's number, which would clear the wrong
    // holiday once the table has gaps.
    c_.model->remove_holiday(row->data(Qt::UserRole).toInt());
    refresh_holidays();
}

}  // namespace vorna

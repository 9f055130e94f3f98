// The random-file chooser dialog.
#include "remote/rotation/random_file_chooser_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/main/main_pages.h"
#include "remote/playlists/properties_description.h"
#include "remote/rotation/random_file_choices.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/program_window.h"
#include "remote/studiolink/remote_search_windows.h"

namespace vorna {

namespace {

// Shows the random-file chooser and turns its controls into RandomFileChooserValues and back.
// build_sceltacasuali_window creates the form once, then on each opening refreshes the code lists,
// presets the values from an element, shows them and counts the matching entries. Any later change
// to a request combo counts again. The filling_ flag is shared by the methods that write to the
// combos, so that their own writes do not set off a count each time.
constexpr colorref kBack = rgb(37, 37, 37);
// The numbers are both the control indices and the positions in requests_: 2 to 4 are wanted
// codes, 5 to 7 excluded ones, and 16 says how the wanted ones combine.
constexpr int kRequestCombos[] = {2, 3, 4, 5, 6, 7, 16};

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// no_index asks for a control with a name alone; any other value makes it a numbered member of a
// group sharing that name.
QLabel* label(QWidget* parent, const char* name, int index, const QString& text) {
    auto* l = index == no_index ? make_control<QLabel>(parent, name, text)
                                : make_control_at<QLabel>(parent, name, index, text);
    set_colours(l, kBack, colour_white);
    return l;
}

}  // namespace

// play_mode is kept as a reference: choosing a mode in the dialog writes straight into the
// caller's variable, which must outlive this window.
RandomFileChooserWindow::RandomFileChooserWindow(const RandomTables& random, const ElementListTables& lists,
                                                 const LanguageTexts& texts, std::uint8_t& play_mode,
                                                 RandomFileChooserPorts ports)
    : random_(random), lists_(lists), texts_(texts), play_mode_(play_mode), ports_(ports) {}

// The QPointer reads null if the form was already destroyed elsewhere, so it is not deleted twice.
RandomFileChooserWindow::~RandomFileChooserWindow() {
    if (form_) delete form_.data();
}

Form* RandomFileChooserWindow::sceltacasuali() const { return form_.data(); }

QComboBox* RandomFileChooserWindow::request(int i) const {
    return i >= 0 && i < static_cast<int>(requests_.size()) ? requests_[static_cast<std::size_t>(i)]
                                                            : nullptr;
}

void RandomFileChooserWindow::build() {
    const LanguageTexts& t = texts_;
    auto* form = new Form("sceltacasuali", ports_.window.owner_window());
    form_ = form;
    form->setWindowTitle(ui(t, 5));
    form->setWindowFlag(Qt::Dialog);
    set_colours(form, kBack, colour_white);
    form->setAutoFillBackground(true);
    set_font_size(form, 10);
    form->set_close_handler([this](bool& cancel) { sceltacasuali_Close(cancel); });
    auto* layout = new QVBoxLayout(form);

    tabs_ = make_control<QTabWidget>(form, "tbsceltacasuali");
    tabs_->setStyleSheet("QTabBar::tab { height: 24px; min-width: 160px; }");
    layout->addWidget(tabs_);

    // Page 1: the categories.
    auto* categories = make_control<QWidget>(tabs_, "framelistafilescasuali");
    auto* grid = new QGridLayout(categories);
    grid->addWidget(label(categories, "labelrichiestacasuale", 2, ui(t, 35) + ":"), 0, 0);
    grid->addWidget(label(categories, "labelrichiestacasuale", 5, ui(t, 483) + ":"), 1, 0);
    for (int i = 2; i <= 7; ++i) {
        auto* c = make_control_at<QComboBox>(categories, "cbrichiestacasuale", i);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        set_colours(c, colour_black, colour_green);
        c->setMinimumWidth(i == 2 ? 150 : 110);
        requests_[static_cast<std::size_t>(i)] = c;
        // Codes 2 to 4 go in row 0 and 5 to 7 in row 1, in columns 1 to 3. Combo 6, for example,
        // lands in row 1, column 1 + 4 % 3 = 2.
        grid->addWidget(c, i <= 4 ? 0 : 1, 1 + (i - 2) % 3);
    }
    grid->addWidget(label(categories, "labelrichiestacasuale", 16, ui(t, 143) + ":"), 2, 0);
    auto* combine = make_control_at<QComboBox>(categories, "cbrichiestacasuale", 16);
    const std::string g = t.text(35), o = t.text(791);
    // The order of these two items carries meaning: index 0 is any of the codes, index 1 all of
    // them, and count_chooser_matches tests for index 1.
    combine->addItem(to_qstring(g + "1 " + o + " " + g + "2 " + o + " " + g + "3"));
    combine->addItem(to_qstring(g + "1 + " + g + "2 + " + g + "3"));
    combine->setCurrentIndex(0);
    set_colours(combine, colour_black, colour_green);
    requests_[16] = combine;
    grid->addWidget(combine, 2, 1, 1, 3);
    grid->addWidget(label(categories, "lbcasuale", 1, ui(t, 446) + ":"), 3, 0);
    count_ = label(categories, "lbcasuale", 2, "0");
    set_text_colour(count_, colour_green);
    grid->addWidget(count_, 3, 1);
    open_list_ = make_control<QPushButton>(categories, "cmdaprilistacasuali", ui(t, 1025));
    grid->addWidget(open_list_, 3, 2, 1, 2);
    tabs_->addTab(categories, ui(t, 1025));

    // Page 2: a folder of the studio computer.
    auto* folder = make_control<QWidget>(tabs_, "framecasualedacartella");
    auto* fgrid = new QGridLayout(folder);
    fgrid->addWidget(label(folder, "lbcasuale", 4, ui(t, 517) + ":"), 0, 0);
    folder_ = make_control<QLineEdit>(folder, "tbcasualedacartella");
    folder_->setMaxLength(128);
    set_colours(folder_, colour_black, colour_white);
    fgrid->addWidget(folder_, 0, 1);
    choose_folder_ = make_control<QPushButton>(folder, "cmdcasualedacartella");
    set_picture(choose_folder_, ":cartella", 24);
    fgrid->addWidget(choose_folder_, 0, 2);
    fgrid->addWidget(label(folder, "lbfilerecente", no_index, ui(t, 1307) + ":"), 1, 0);
    recent_ = make_control<QComboBox>(folder, "cbfilerecente");
    // The position in this list is the value of recent_index, so the order must stay that of
    // chooser_pick_modes.
    for (const std::string& m : chooser_pick_modes(t)) recent_->addItem(to_qstring(m));
    recent_->setCurrentIndex(0);
    set_colours(recent_, colour_black, colour_green);
    fgrid->addWidget(recent_, 1, 1, 1, 2);
    fgrid->setRowStretch(2, 1);
    tabs_->addTab(folder, ui(t, 1128));

    // The play mode and the confirm button.
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(form, "lbcasuale", 3, ui(t, 472) + ":"));
    mode_ = make_control<QComboBox>(form, "cbmodocasuale");
    // Items are added in mode order, so the list index is the play mode itself, 0 to 8.
    for (int m = 0; m <= 8; ++m) mode_->addItem(to_qstring(play_mode_caption(texts_, m)));
    mode_->setCurrentIndex(std::clamp<int>(play_mode_, 0, 8));
    set_colours(mode_, colour_black, colour_green);
    bottom->addWidget(mode_, 1);
    auto* bar = new QWidget(form);
    bar->setFixedSize(80, 68);
    confirm_ = new CommandButton(165, bar);
    set_picture(confirm_->icon(), ":check2", 32);
    confirm_->set_caption_text(ui(t, 767));
    // No click handler is connected here; the button is registered with the command bars, and the
    // outcome comes back through chooser_confirmed.
    ports_.bars.add_command_button(confirm_);
    place_command_button(confirm_, 4, 4, 0);
    bottom->addWidget(bar);
    layout->addLayout(bottom);

    // Connected only after the combos have their first contents, so building the form starts no
    // count. currentTextChanged also reports typed text and changes made from code, hence the
    // filling_ test.
    for (int i : kRequestCombos) {
        QComboBox* c = requests_[static_cast<std::size_t>(i)];
        connect(c, &QComboBox::currentTextChanged, this, [this] {
            if (!filling_) guarded("cbrichiestacasuale_Click", [&] { cbrichiestacasuale_Click(); });
        });
    }
    // activated fires only when the user picks an item, so setting the index from code does not
    // write back to play_mode_.
    connect(mode_, &QComboBox::activated, this, [this](int) { cbmodocasuale_Click(); });
    connect(open_list_, &QPushButton::clicked, this,
            [this] { guarded("cmdaprilistacasuali_Click", [&] { cmdaprilistacasuali_Click(); }); });
    connect(choose_folder_, &QPushButton::clicked, this,
            [this] { guarded("cmdcasualedacartella_Click", [&] { cmdcasualedacartella_Click(); }); });
}

void RandomFileChooserWindow::build_sceltacasuali_window() {
    guarded("build_sceltacasuali_window", [&] {
        if (!form_) build();
        // The mode may have changed elsewhere since the last opening, so the combo is set again
        // each time.
        mode_->setCurrentIndex(std::clamp<int>(play_mode_, 0, 8));
        aggiorna_cbrichiestacasuale();
        // Starting from the present control values lets whatever preset_chooser leaves alone
        // survive: a folder element keeps the category texts, and an element of another kind
        // changes nothing.
        RandomFileChooserValues v = chooser_values();
        preset_chooser(v, lists_.element_template[3], texts_);
        show_values(v);
        // show_values suppresses the change signals, so the count is made once here, when all the
        // fields are in place.
        cbrichiestacasuale_Click();
        form_->adjustSize();
        show_centred_over(form_, ports_.window.owner_window());
    });
}

// Renews the lists of codes without losing what the operator typed. It returns quietly when the
// dialog has not been built, and errors go to the debug log instead of the caller.
void RandomFileChooserWindow::aggiorna_cbrichiestacasuale() {
    try {
        if (!form_) return;
        const std::vector<std::string> codes = chooser_category_codes(random_);
        // Each clear, addItem and setEditText below can change the text of a combo; without the
        // flag each change would run through the whole table again.
        filling_ = true;
        for (int i = 2; i <= 7; ++i) {
            QComboBox* c = requests_[static_cast<std::size_t>(i)];
            // clear() empties the edit text as well as the list, so the text is saved first and
            // put back after the filling.
            const QString kept = c->currentText();
            c->clear();
            // The first item is the way to ask for nothing: text 128 in combo 2, a blank line in
            // the others.
            c->addItem(i == 2 ? ui(texts_, 128) : QString());
            for (const std::string& code : codes) c->addItem(to_qstring(code));
            c->setEditText(kept.isEmpty() && i == 2 ? ui(texts_, 128) : kept);
        }
        filling_ = false;
    } catch (...) {
        // The flag must be lowered on failure too, or later changes by the operator would no
        // longer update the count.
        filling_ = false;
        write_debug_log("Error on aggiorna_cbrichiestacasuale - " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
}

// count_ is null until build() has run, so a call before then does nothing.
void RandomFileChooserWindow::cbrichiestacasuale_Click() {
    if (!count_) return;
    count_->setText(QString::number(count_chooser_matches(random_, chooser_values(), texts_)));
}

void RandomFileChooserWindow::cbmodocasuale_Click() {
    // An index of -1 (no item) is left out, since the cast would store it as 255.
    if (mode_ && mode_->currentIndex() >= 0) play_mode_ = static_cast<std::uint8_t>(mode_->currentIndex());
}

void RandomFileChooserWindow::cmdcasualedacartella_Click() {
    // Nothing is returned here; the folder field is filled by remote_folder_chosen.
    ports_.folders.show_remote_folders_window(2, {});
}

void RandomFileChooserWindow::cmdaprilistacasuali_Click() {
    if (form_) form_->hide();
    ports_.pages.show_page(3);
}

void RandomFileChooserWindow::sceltacasuali_Close(bool& cancel) {
    // The close is cancelled and the form only hidden, which keeps its texts and lists for the
    // next opening. Activating the owner then brings the user back to the program's window.
    cancel = true;
    if (form_) form_->hide();
    if (QWidget* owner = ports_.window.owner_window()) owner->activateWindow();
}

void RandomFileChooserWindow::remote_folder_chosen(const std::string& folder) {
    if (folder_) folder_->setText(to_qstring(folder));
}

// Before the form is built this gives the default values: tab 1, empty texts and no list
// selections.
RandomFileChooserValues RandomFileChooserWindow::chooser_values() const {
    RandomFileChooserValues v;
    if (!form_) return v;
    // QTabWidget counts pages from 0 and the values count from 1, so the folder page, index 1, is
    // reported as 2. show_values makes the reverse step.
    v.tab = tabs_->currentIndex() + 1;
    v.folder_text = from_qstring(folder_->text());
    v.recent_index = recent_->currentIndex();
    for (int i = 2; i <= 7; ++i)
        v.request_text[static_cast<std::size_t>(i)] =
            from_qstring(requests_[static_cast<std::size_t>(i)]->currentText());
    v.request_16_index = requests_[16]->currentIndex();
    return v;
}

void RandomFileChooserWindow::show_values(const RandomFileChooserValues& v) {
    if (!form_) return;
    filling_ = true;
    tabs_->setCurrentIndex(v.tab == 2 ? 1 : 0);
    folder_->setText(to_qstring(v.folder_text));
    // A recent_index of -1 selects the first item, and one past the end selects the last, so the
    // combo always has a choice after this.
    recent_->setCurrentIndex(std::clamp(v.recent_index, 0, recent_->count() - 1));
    for (int i = 2; i <= 7; ++i)
        requests_[static_cast<std::size_t>(i)]->setEditText(
            to_qstring(v.request_text[static_cast<std::size_t>(i)]));
    requests_[16]->setCurrentIndex(std::clamp(v.request_16_index, 0, 1));
    filling_ = false;
}

// Only an emptied field 3 or 4 is carried back to the dialog; the other values are not read, so
// everything else stays as the operator left it.
void RandomFileChooserWindow::chooser_confirmed(const RandomFileChooserValues& v, bool hide) {
    if (!form_) return;
    filling_ = true;
    for (int i : {3, 4})
        if (v.request_text[static_cast<std::size_t>(i)].empty())
            requests_[static_cast<std::size_t>(i)]->setEditText(QString());
    filling_ = false;
    if (hide) form_->hide();
}

}  // namespace vorna

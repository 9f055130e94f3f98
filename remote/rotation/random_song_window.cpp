// The random-song window.
#include "remote/rotation/random_song_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/records/date_value.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/rotation/random_file_choices.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/program_window.h"
#include "remote/studiolink/remote_search_windows.h"

namespace vorna {

namespace {

// Keeps one dialog's controls and the value form_ in step. A user action reads the controls into
// form_, lets the free rule functions work on it and writes it back, after which recount turns
// form_ into request_, passes it to the target and shows the matching number. The control pointers
// stay null until build has run, so the entry points test window_ or the pointer first. The order
// read, rules, show matters, because each later read overwrites form_ with what the controls hold.
constexpr colorref kBack = rgb(37, 37, 37);
constexpr colorref kTicked = rgb(0, 255, 0);
constexpr colorref kUnticked = rgb(170, 170, 170);
constexpr colorref kInfo = rgb(150, 150, 150);

// The text comes back cut and trimmed, so callers add the colon or separating space themselves.
QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

// The index matches the combo or text box the label stands beside, or the first of a group: label
// 2 covers combos 2 to 4, label 20 box 20. Labels 17 and 18 are the count's caption and its
// number.
QLabel* white_label(QWidget* parent, int index, const QString& text) {
    auto* l = make_control_at<QLabel>(parent, "labelrichiestagenere", index, text);
    set_colours(l, kBack, colour_white);
    return l;
}

// A date value that cannot be split gives 2000, so the lists can still be filled.
int this_year(double now) {
    const std::optional<CivilDateTime> c = split_date_value(now);
    return c ? c->year : 2000;
}

}  // namespace

RandomSongWindow::RandomSongWindow(SettingsState& config, RandomSongWindowPorts ports, RandomSongRules rules)
    : config_(config), ports_(ports), rules_(rules) {}

RandomSongWindow::~RandomSongWindow() {
    // The form has the owner window as parent, so Qt may already have destroyed it. The QPointer
    // is then null and nothing is deleted twice. Deleting the form also deletes the controls
    // inside it.
    if (window_) delete window_.data();
}

Form* RandomSongWindow::frmcanzonecasuale() const { return window_.data(); }

// Gives nullptr for an index out of range, before the build, and for index 14, which build leaves
// without a control. Loops over all combos therefore have to test each pointer.
QComboBox* RandomSongWindow::combo(int index) const {
    return index >= 0 && index < song_combo::count ? combos_[static_cast<std::size_t>(index)] : nullptr;
}
// Slot 0 of the array stays empty, since the check boxes are numbered from 1.
QCheckBox* RandomSongWindow::check(int index) const {
    return index >= 1 && index < kSongRequestChecks ? checks_[static_cast<std::size_t>(index)] : nullptr;
}
Label* RandomSongWindow::check_label(int index) const {
    return index >= 1 && index < kSongRequestChecks ? check_labels_[static_cast<std::size_t>(index)]
                                                    : nullptr;
}
// Boxes carry their control number, not their slot: 20 is slot 0 and 23 is slot 3.
QLineEdit* RandomSongWindow::box(int index) const {
    const int i = index - kFirstSongRequestBox;
    return i >= 0 && i < kSongRequestBoxes ? boxes_[static_cast<std::size_t>(i)] : nullptr;
}
CommandButton* RandomSongWindow::button(int number) const {
    return number == 160 || number == 161 ? buttons_[static_cast<std::size_t>(number - 160)] : nullptr;
}

// Makes every control and connects it, then fills the lists in form_ and shows them. The controls
// must all exist before the closing show_form, which uses most of them without a null test.
void RandomSongWindow::build() {
    const LanguageTexts& t = config_.texts;
    auto* form = new Form("frmcanzonecasuale", ports_.window.owner_window());
    window_ = form;
    form->setWindowTitle(ui(t, 877));
    form->setWindowFlag(Qt::Dialog);
    form->resize(640, 430);
    set_colours(form, kBack, colour_white);
    form->setAutoFillBackground(true);
    form->set_close_handler([this](bool& cancel) { frmcanzonecasuale_Close(cancel); });
    auto* layout = new QVBoxLayout(form);
    tabs_ = make_control<QTabWidget>(form, "tabcanzonecasuale");
    layout->addWidget(tabs_, 1);

    // Page 1: the request.
    auto* request = make_control<QWidget>(tabs_, "framelistacanzonicasuali");
    auto* grid = new QGridLayout(request);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    auto make_combo = [&](int i) {
        auto* c = make_control_at<QComboBox>(request, "cbrichiestagenere", i);
        set_colours(c, colour_black, colour_green);
        set_font_size(c, 10);
        combos_[static_cast<std::size_t>(i)] = c;
        // Qt emits activated only when the user picks an entry, even the same one again, and not
        // on setCurrentIndex. Setting a combo from show_combo therefore does not start the rules
        // again.
        connect(c, &QComboBox::activated, this,
                [this, i](int) { guarded("cbrichiestagenere_Click", [&] { cbrichiestagenere_Click(i); }); });
        return c;
    };
    grid->addWidget(white_label(request, 0, ui(t, 166) + ":"), 0, 0);
    grid->addWidget(make_combo(0), 0, 1);
    grid->addWidget(white_label(request, 1, ui(t, 483) + ":"), 0, 2);
    grid->addWidget(make_combo(1), 0, 3);
    grid->addWidget(white_label(request, 2, ui(t, 35) + ":"), 1, 0);
    auto* wanted = new QHBoxLayout;
    for (int i = 2; i <= 4; ++i) wanted->addWidget(make_combo(i));
    grid->addLayout(wanted, 1, 1, 1, 3);
    grid->addWidget(white_label(request, 5, ui(t, 483) + ":"), 2, 0);
    auto* excluded = new QHBoxLayout;
    for (int i = 5; i <= 7; ++i) excluded->addWidget(make_combo(i));
    grid->addLayout(excluded, 2, 1, 1, 3);
    grid->addWidget(white_label(request, 16, ui(t, 143) + ":"), 3, 0);
    grid->addWidget(make_combo(16), 3, 1, 1, 3);
    const QString from = ui(t, 360) + ":", to = ui(t, 361) + ":";
    const QString pairs[3] = {ui(t, 37) + " ", ui(t, 211) + " ", QStringLiteral("BPM ")};
    // Each pair takes two neighbouring combos and one grid row: p = 0 gives combos 8 and 9 in row
    // 4, p = 2 gives 12 and 13 in row 6.
    for (int p = 0; p < 3; ++p) {
        const int low = 8 + 2 * p;
        grid->addWidget(white_label(request, low, pairs[p] + from), 4 + p, 0);
        grid->addWidget(make_combo(low), 4 + p, 1);
        grid->addWidget(white_label(request, low + 1, to), 4 + p, 2);
        grid->addWidget(make_combo(low + 1), 4 + p, 3);
    }
    grid->addWidget(white_label(request, 15, ui(t, 178)), 7, 0);
    grid->addWidget(make_combo(15), 7, 1, 1, 3);
    const QString box_captions[4] = {ui(t, 193) + ":", ui(t, 66) + ":", ui(t, 67) + ":",
                                     QStringLiteral("Custom:")};
    // Two boxes share a row, each with its label to the left: i = 1 lands in row 8, columns 2 and
    // 3, and i = 2 in row 9, columns 0 and 1.
    for (int i = 0; i < kSongRequestBoxes; ++i) {
        const int n = kFirstSongRequestBox + i;
        grid->addWidget(white_label(request, n, box_captions[i]), 8 + i / 2, (i % 2) * 2);
        auto* b = make_control_at<QLineEdit>(request, "tbrichiestagenere", n);
        b->setMaxLength(60);
        set_colours(b, colour_black, colour_green);
        boxes_[static_cast<std::size_t>(i)] = b;
        grid->addWidget(b, 8 + i / 2, (i % 2) * 2 + 1);
        // Only the Enter key starts a count. Text typed without it is still used, because every
        // build of the request reads the boxes anew.
        connect(b, &QLineEdit::returnPressed, this,
                [this, n] { guarded("tbrichiestagenere_KeyUp", [&] { tbrichiestagenere_KeyUp(n, 13); }); });
    }
    auto* options = new QGridLayout;
    const QString check_captions[8] = {QString(),
                                       ui(t, 228),
                                       ui(t, 373),
                                       ui(t, 369),
                                       QStringLiteral("Video"),
                                       QStringLiteral("Opener"),
                                       QStringLiteral("Closer"),
                                       ui(t, 1488)};
    for (int i = 1; i < kSongRequestChecks; ++i) {
        auto* c = make_control_at<QCheckBox>(request, "chkrichiestagenere", i);
        auto* l = make_control_at<Label>(request, "lbchkrichiestagenere", i, check_captions[i]);
        set_colours(l, kBack, kUnticked);
        checks_[static_cast<std::size_t>(i)] = c;
        check_labels_[static_cast<std::size_t>(i)] = l;
        auto* pair = new QHBoxLayout;
        pair->addWidget(c);
        pair->addWidget(l, 1);
        // Four options to a row: checks 1 to 4 fill row 0 and checks 5 to 7 row 1.
        options->addLayout(pair, (i - 1) / 4, (i - 1) % 4);
        // When clicked arrives, Qt has already switched the box, so the handler only reads the
        // state. The label has no state of its own, and its handler must switch the box itself.
        connect(c, &QCheckBox::clicked, this,
                [this, i] { guarded("chkrichiestagenere_Click", [&] { chkrichiestagenere_Click(i); }); });
        connect(l, &Label::clicked, this,
                [this, i] { guarded("lbchkrichiestagenere_Click", [&] { lbchkrichiestagenere_Click(i); }); });
    }
    grid->addLayout(options, 10, 0, 1, 4);
    auto* counted = new QHBoxLayout;
    QLabel* count_caption = white_label(request, 17, ui(t, 688) + ":");
    counted->addWidget(count_caption);
    count_ = white_label(request, 18, QStringLiteral("0"));
    set_text_colour(count_, colour_green);
    counted->addWidget(count_, 1);
    // A program without a song archive has nothing to count.
    if (!ports_.count) {
        count_caption->hide();
        count_->hide();
    }
    grid->addLayout(counted, 11, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    tabs_->addTab(request, ui(t, 1014));

    // Page 2: a song from a folder of the studio computer.
    auto* folder = make_control<QWidget>(tabs_, "framecanzonedacartella");
    auto* fgrid = new QGridLayout(folder);
    auto* folder_caption = make_control<QLabel>(folder, "lbcanzonedacartella", ui(t, 517) + ":");
    set_colours(folder_caption, kBack, colour_white);
    fgrid->addWidget(folder_caption, 0, 0);
    folder_ = make_control<QLineEdit>(folder, "tbcanzonedacartella");
    folder_->setMaxLength(128);
    set_colours(folder_, colour_black, colour_white);
    folder_->setText(to_qstring(read_field(config_.settings->last_folder[42])));
    fgrid->addWidget(folder_, 0, 1);
    choose_folder_ = make_control<QPushButton>(folder, "cmdcanzonedacartella");
    set_picture(choose_folder_, ":cartella", 24);
    fgrid->addWidget(choose_folder_, 0, 2);
    auto* recent_caption = make_control<QLabel>(folder, "lbcanzonerecente", ui(t, 1307) + ":");
    set_colours(recent_caption, kBack, colour_white);
    fgrid->addWidget(recent_caption, 1, 0);
    recent_ = make_control<QComboBox>(folder, "cbcanzonerecente");
    for (const std::string& m : chooser_pick_modes(t)) recent_->addItem(to_qstring(m));
    recent_->setCurrentIndex(0);
    set_colours(recent_, colour_black, colour_green);
    fgrid->addWidget(recent_, 1, 1, 1, 2);
    auto* info = make_control<QLabel>(folder, "lbinfocanzonedacartella", ui(t, 1129) + "\r\n" + ui(t, 1001));
    info->setWordWrap(true);
    set_colours(info, kBack, kInfo);
    fgrid->addWidget(info, 2, 0, 1, 3);
    fgrid->setRowStretch(3, 1);
    tabs_->addTab(folder, ui(t, 30));
    connect(choose_folder_, &QPushButton::clicked, this,
            [this] { guarded("cmdcanzonedacartella_Click", [&] { cmdcanzonedacartella_Click(); }); });

    // The command bar.
    auto* bar = new QWidget(form);
    bar->setFixedHeight(68);
    const char* pictures[2] = {":lifebelt", ":check2"};
    const int captions[2] = {383, 767};
    for (int i = 0; i < 2; ++i) {
        auto* b = new CommandButton(160 + i, bar);
        set_picture(b->icon(), pictures[i], 32);
        b->set_caption_text(ui(t, captions[i]));
        // No signal is connected here. The bars take the buttons, and random_song_buttons acts on
        // their numbers.
        ports_.bars.add_command_button(b);
        place_command_button(b, 4 + i * 90, 4, 0);
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    layout->addWidget(bar);

    // Must come before show_form, which copies the lists from form_ into the combos. It runs at
    // the build only, so the year passed is that of the first opening.
    fill_random_song_lists(form_, t, config_.language_list, this_year(ports_.clock.now()));
    show_form();
    count_->setText(QString::number(ports_.count ? ports_.count->listed_songs() : 0));
}

// On a later opening the controls are read first, so that what the user left in them survives the
// refresh of the genres. A working element's request is laid over that afterwards, and the result
// is shown.
void RandomSongWindow::build_frmcanzonecasuale_window() {
    guarded("build_frmcanzonecasuale_window", [&] {
        if (!window_) build();
        read_form();
        set_song_genres(form_, ports_.genres.song_genres(), config_.texts);
        if (const playout_element* working = ports_.target.working_element())
            preset_from_request(form_, *working, config_.texts, config_.language_list);
        show_form();
        // show_form sets the ticks without a clicked signal, so label colours and the enabled
        // state of check 3 are brought up to date here. While the window is still hidden these
        // calls do not count.
        for (int i = 1; i < kSongRequestChecks; ++i) chkrichiestagenere_Click(i);
        // Applies the language's genre rules to the lists just shown and, on the first page, makes
        // the count for this opening.
        cbrichiestagenere_Click(song_combo::language);
        show_centred_over(window_, ports_.window.owner_window());
    });
}

void RandomSongWindow::read_form() {
    if (!window_) return;
    for (int i = 0; i < song_combo::count; ++i)
        if (QComboBox* c = combos_[static_cast<std::size_t>(i)])
            form_.chosen[static_cast<std::size_t>(i)] = c->currentIndex();
    for (int i = 1; i < kSongRequestChecks; ++i)
        form_.checks[static_cast<std::size_t>(i)] = checks_[static_cast<std::size_t>(i)]->isChecked();
    for (int i = 0; i < kSongRequestBoxes; ++i)
        form_.boxes[static_cast<std::size_t>(i)] = from_qstring(boxes_[static_cast<std::size_t>(i)]->text());
    // form_.page counts from 1 and the tab index from 0: the folder page is tab 1 and page 2.
    form_.page = tabs_->currentIndex() + 1;
    form_.folder = from_qstring(folder_->text());
    // A combo without a selection reports -1, which is stored as the first way of choosing.
    form_.pick_mode = std::max(0, recent_->currentIndex());
}

void RandomSongWindow::show_combo(int index) {
    QComboBox* c = combos_[static_cast<std::size_t>(index)];
    if (!c) return;
    const std::vector<ComboEntry>& entries = form_.lists[static_cast<std::size_t>(index)];
    // The list is rebuilt only if its length, a caption or an item number differs. The number is
    // compared too, since equal captions may stand for another item.
    bool same = c->count() == static_cast<int>(entries.size());
    for (int k = 0; same && k < c->count(); ++k)
        same = c->itemText(k) == to_qstring(entries[static_cast<std::size_t>(k)].caption) &&
               c->itemData(k).toInt() == entries[static_cast<std::size_t>(k)].item;
    if (!same) {
        c->clear();
        for (const ComboEntry& e : entries) c->addItem(to_qstring(e.caption), e.item);
    }
    // Needed even when the list was kept, and after a rebuild because clear drops the selection.
    c->setCurrentIndex(form_.chosen[static_cast<std::size_t>(index)]);
}

void RandomSongWindow::show_form() {
    if (!window_) return;
    // While this is set, cbrichiestagenere_Click returns at once, so writing the controls cannot
    // start another round of read, rules and show.
    showing_ = true;
    for (int i = 0; i < song_combo::count; ++i) {
        if (!combos_[static_cast<std::size_t>(i)]) continue;
        const QSignalBlocker block(combos_[static_cast<std::size_t>(i)]);
        show_combo(i);
    }
    // Used without a null test, so build must go on making the combo of this index.
    combos_[song_combo::excluded_language]->setEnabled(form_.excluded_language_enabled);
    for (int i = 1; i < kSongRequestChecks; ++i)
        checks_[static_cast<std::size_t>(i)]->setChecked(form_.checks[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kSongRequestBoxes; ++i) {
        const QString text = to_qstring(form_.boxes[static_cast<std::size_t>(i)]);
        // setText moves the cursor to the end and clears the undo history, so a box that already
        // holds the text is left alone.
        if (boxes_[static_cast<std::size_t>(i)]->text() != text)
            boxes_[static_cast<std::size_t>(i)]->setText(text);
    }
    tabs_->setCurrentIndex(form_.page == 2 ? 1 : 0);
    if (folder_->text() != to_qstring(form_.folder)) folder_->setText(to_qstring(form_.folder));
    recent_->setCurrentIndex(std::clamp(form_.pick_mode, 0, recent_->count() - 1));
    showing_ = false;
}

// Without a window, read_form and show_form do nothing and the request is made from form_ as it
// stands. The returned reference points to request_, which the next build overwrites, so copy it
// to keep it.
const playout_element& RandomSongWindow::build_random_song_request() {
    read_form();
    // The qualifier is required: inside the class the plain name finds this method, not the free
    // function.
    request_ = vorna::build_random_song_request(
        form_, ports_.target.request_base(), config_.texts,
        static_cast<float>(config_.studio_settings->default_item_duration), rules_);
    show_form();
    ports_.target.request_built(request_);
    return request_;
}

void RandomSongWindow::recount() {
    // On the folder page no request is built or reported here, and the number shown stays as it
    // was.
    if (!window_ || tabs_->currentIndex() != 0) return;
    build_random_song_request();
    // Without a counter the request has still been built and given to the target; only the number
    // falls back to 0.
    const std::int32_t n = ports_.count ? ports_.count->count_request(request_) : 0;
    count_->setText(QString::number(n));
}

void RandomSongWindow::cbrichiestagenere_Click(int index) {
    if (!window_ || showing_) return;
    read_form();
    apply_genre_rules(form_, index, config_.texts);
    // Must precede recount, which reads the controls again and would otherwise replace the result
    // of the rules with the old choices.
    show_form();
    recount();
}

// Check 3 can be used only while check 2 is ticked; unticking 2 disables 3 but leaves its tick. A
// change of 2 or 3 alone starts no count, and the others count only while the window is visible.
void RandomSongWindow::chkrichiestagenere_Click(int index) {
    QCheckBox* c = check(index);
    if (!c) return;
    set_text_colour(check_labels_[static_cast<std::size_t>(index)], c->isChecked() ? kTicked : kUnticked);
    if (index == 2 || index == 3) checks_[3]->setEnabled(checks_[2]->isChecked());
    if ((index == 1 || index >= 4) && window_->isVisible()) recount();
}

void RandomSongWindow::lbchkrichiestagenere_Click(int index) {
    QCheckBox* c = check(index);
    if (!c || !c->isEnabled()) return;
    // setChecked does not emit clicked, hence the direct call of the handler below. A label beside
    // a disabled box does nothing, as with check 3 while 2 is unticked.
    c->setChecked(!c->isChecked());
    chkrichiestagenere_Click(index);
}

void RandomSongWindow::tbrichiestagenere_KeyUp(int, int key) {
    if (key == 13) recount();
}

void RandomSongWindow::cmdcanzonedacartella_Click() {
    // The typed folder is passed on only if the rules ask for it; otherwise the text is empty.
    const std::string typed =
        folder_ && rules_.list_typed_folder ? from_qstring(folder_->text()) : std::string();
    ports_.folders.show_remote_folders_window(1, typed);
}

void RandomSongWindow::remote_folder_chosen(const std::string& folder) {
    // Goes into the control only; form_ receives it at the next read_form. Before the build the
    // folder is dropped.
    if (folder_) folder_->setText(to_qstring(folder));
}

void RandomSongWindow::random_song_buttons(int button) {
    if (!window_) return;
    if (button == 160) {
        // Reading first keeps the current content of whatever the reset does not touch.
        read_form();
        reset_random_song_form(form_, rules_.last_reset_check);
        show_form();
        for (int i = 1; i < kSongRequestChecks; ++i) chkrichiestagenere_Click(i);
        recount();
    } else if (button == 161) {
        // A copy, because request_ changes with any build that runs while the target places the
        // request. The target has already had the same request through request_built.
        const playout_element request = build_random_song_request();
        ports_.target.place_request(request);
        window_->hide();
        focus_owner();
    }
}

void RandomSongWindow::frmcanzonecasuale_Close(bool& cancel) {
    // Cancelling the close keeps the form alive, so the control pointers stay valid and the
    // content remains for the next opening.
    cancel = true;
    if (window_) window_->hide();
    focus_owner();
}

void RandomSongWindow::focus_owner() {
    if (QWidget* owner = ports_.window.owner_window()) {
        // raise only changes the stacking order; activateWindow asks for the keyboard focus.
        // Without an owner window neither happens.
        owner->raise();
        owner->activateWindow();
    }
}

}  // namespace vorna

// The category editor dialog.
#include "remote/rotation/random_category_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/program_window.h"

namespace vorna {

namespace {

// Lets the operator edit the three category codes and the remove-duplicate option of the selected
// entries. edit_categories notes the names the rows show, then edita_genere_casuale builds the
// form on first use and fills it from one entry of the random table. OK reads the controls back
// through values(), pairs the rows selected at that moment with the noted names and hands both to
// apply_category_edit. The form is hidden rather than destroyed between uses, so each opening has
// to refill every control.
constexpr colorref kBack = rgb(37, 37, 37);
constexpr colorref kOptionOn = rgb(0, 255, 0);
constexpr colorref kOptionOff = rgb(170, 170, 170);

QString ui(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

RandomCategoryWindow::RandomCategoryWindow(RandomTables& random, const LanguageTexts& texts,
                                           RandomFilesSelection& rows, RandomCategoryWindowPorts ports,
                                           std::string random_folder)
    : random_(random), texts_(texts), rows_(rows), ports_(ports), random_folder_(std::move(random_folder)) {}

// form_ is a QPointer, so it reads null when the form has already been destroyed elsewhere, and
// the delete cannot happen twice.
RandomCategoryWindow::~RandomCategoryWindow() {
    if (form_) delete form_.data();
}

Form* RandomCategoryWindow::freditacasuale() const { return form_.data(); }

QComboBox* RandomCategoryWindow::code_box(int i) const {
    return i >= 0 && i < 3 ? codes_[static_cast<std::size_t>(i)] : nullptr;
}

// The entry number travels as decimal text in the form's tag: "17" gives 17. 0 means no form or no
// tag, and cannot be mistaken for an entry because edita_genere_casuale accepts only 1 to 5000.
std::int32_t RandomCategoryWindow::opened_for() const {
    if (!form_) return 0;
    const std::string t = tag(form_);
    return t.empty() ? 0 : static_cast<std::int32_t>(std::strtol(t.c_str(), nullptr, 10));
}

void RandomCategoryWindow::build() {
    const LanguageTexts& t = texts_;
    auto* form = new Form("freditacasuale", ports_.window.owner_window());
    form_ = form;
    form->setWindowTitle(ui(t, 136));
    form->setWindowFlag(Qt::Dialog);
    set_colours(form, kBack, colour_white);
    form->setAutoFillBackground(true);
    set_font_size(form, 9);
    // Setting cancel and hiding keeps the form and its controls alive, so the next opening can
    // reuse them without build().
    form->set_close_handler([form](bool& cancel) {
        cancel = true;
        form->hide();
    });
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(make_control<QLabel>(form, "lbeditagenerecasuale", ui(t, 457)));
    layout->addWidget(make_control<QLabel>(form, "lbcbgenerecasuale", ui(t, 35) + ":"));
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* c = make_control_at<QComboBox>(form, "cbgenerecasuale", i);
        c->setEditable(true);
        // Without NoInsert, pressing Enter in a combo would add the typed text to its list of
        // codes.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(static_cast<int>(kCategoryCodeWidth));
        set_colours(c, colour_black, colour_green);
        set_font_size(c, 10);
        c->setMinimumWidth(110);
        codes_[static_cast<std::size_t>(i)] = c;
        row->addWidget(c);
    }
    layout->addLayout(row);
    auto* option = new QHBoxLayout;
    check_ = make_control<QCheckBox>(form, "chkrimuovidoppio");
    option->addWidget(check_);
    check_caption_ = make_control<Label>(form, "lbchkrimuovidoppio", ui(t, 53));
    set_colours(check_caption_, kBack, kOptionOff);
    option->addWidget(check_caption_, 1);
    layout->addLayout(option);
    ok_ = make_control<QPushButton>(form, "okeditagenerecasuale", ui(t, 767));
    ok_->setDefault(true);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);

    connect(check_, &QCheckBox::clicked, this, [this] { chkrimuovidoppio_Click(); });
    connect(check_caption_, &Label::clicked, this, [this] { lbchkrimuovidoppio_Click(); });
    connect(ok_, &QPushButton::clicked, this,
            [this] { guarded("okeditagenerecasuale_Click", [&] { okeditagenerecasuale_Click(); }); });
}

// The names are taken before the dialog appears, and the old map is emptied first so that no name
// from an earlier opening is paired with a row now.
void RandomCategoryWindow::edit_categories(std::int32_t index) {
    opened_names_.clear();
    for (const std::int32_t i : rows_.selected_entries()) opened_names_[i] = rows_.shown_name(i);
    edita_genere_casuale(index);
}

std::vector<CategoryTarget> RandomCategoryWindow::selected_targets() const {
    std::vector<CategoryTarget> targets;
    for (const std::int32_t i : rows_.selected_entries()) {
        // If row 12 showed "a" at opening and shows "b" now, the target still carries "a". A row
        // selected only after the opening has no noted name and takes the one it shows now.
        const auto opened = opened_names_.find(i);
        targets.push_back({i, opened != opened_names_.end() ? opened->second : rows_.shown_name(i)});
    }
    return targets;
}

void RandomCategoryWindow::edita_genere_casuale(std::int32_t index) {
    try {
        // Table entries are numbered from 1 and used directly as the index. A number outside the
        // range returns before anything is built or changed.
        if (index < 1 || index > 5000) return;
        if (!form_) build();
        for (QComboBox* c : codes_) c->clear();
        const random_category_record& r = random_.random_table[static_cast<std::size_t>(index)];
        check_->setChecked(r.remove_duplicate != 0);
        // setChecked does not emit clicked, so the caption colour has to be brought into line by
        // hand.
        chkrimuovidoppio_Click();
        const std::int32_t n = ports_.catalogue.CasualeContaGeneri();
        // The second limit keeps the index within 0 to 512 whatever count comes back: with n =
        // 600, codes 513 to 599 are not offered.
        for (std::int32_t i = 0; i < n && i < 513; ++i) {
            const std::string& code = random_.random_category_codes[static_cast<std::size_t>(i)];
            if (code.empty()) continue;
            for (QComboBox* c : codes_) c->addItem(to_qstring(code));
        }
        // This must follow the filling of the lists: the first item added to an empty combo
        // becomes its current text and would overwrite the entry's own code.
        for (std::size_t i = 0; i < 3; ++i)
            codes_[i]->setEditText(to_qstring(read_field(r.category_codes[i])));
        set_tag(form_, std::to_string(index));
        form_->adjustSize();
        form_->show();
        form_->raise();
    } catch (...) {
        write_debug_log("Error on edita_genere_casuale " + std::to_string(index) + " " +
                        error_report_text(error_info_of(std::current_exception()), std::string_view{}));
    }
}

CategoryEdit RandomCategoryWindow::values() const {
    CategoryEdit e;
    for (std::size_t i = 0; i < 3; ++i)
        if (codes_[i]) e.codes[i] = from_qstring(codes_[i]->currentText());
    e.remove_duplicate = check_ && check_->isChecked();
    return e;
}

// The selection is read at the click, not at the opening. With no row selected nothing is applied,
// but the dialog still closes and the list is shown again.
void RandomCategoryWindow::okeditagenerecasuale_Click() {
    if (!form_) return;
    const std::vector<CategoryTarget> targets = selected_targets();
    if (!targets.empty()) {
        const CategoryEditPorts edit{ports_.catalogue, ports_.trailers, ports_.messages};
        const CategoryEditResult result =
            apply_category_edit(random_, values(), targets, random_folder_, texts_, edit);
        // Codes that cannot be saved keep the dialog open for the operator to mend them.
        if (result.refused) return;
    }
    form_->hide();
    ports_.list.casuali_display(false);
}

void RandomCategoryWindow::chkrimuovidoppio_Click() {
    if (check_caption_) set_text_colour(check_caption_, check_->isChecked() ? kOptionOn : kOptionOff);
}

// Makes the caption act as part of the check box, including its disabled state. The colour is
// updated explicitly because a checked state set from code emits no clicked signal.
void RandomCategoryWindow::lbchkrimuovidoppio_Click() {
    if (!check_ || !check_->isEnabled()) return;
    check_->setChecked(!check_->isChecked());
    chkrimuovidoppio_Click();
}

}  // namespace vorna

// The spot program's element properties and band copy windows.
#include "spot/elements/spot_element_windows_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/colours.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/records/time_helpers.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_properties_ops.h"
#include "remote/prelisten/prelisten_window.h"
#include "remote/records/command_codes.h"
#include "remote/settings/cover_pictures.h"
#include "remote/settings/label_picture_window.h"
#include "remote/settings/message_window.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/operator_progress.h"
#include "remote/settings/operator_questions.h"
#include "remote/settings/picture_helpers.h"
#include "remote/studiolink/studio_file_offers.h"
#include "remote/studiolink/studio_sender.h"
#include "spot/studiolink/spot_studio.h"
#include "spot/elements/break_properties.h"

// The records have a member named like Qt's "slots" keyword; this file declares no Qt slots.
#undef slots

namespace vorna {

namespace {

// Runs four windows: the element properties, the break properties, the tail files of a customer's
// spot and the copying of a band. The last three are built at their first opening, then hidden
// instead of closed and filled again, so their control structures stay valid between openings.
// Element edits go to a working copy until confirm hands them to apply_; break edits stay in the
// controls until the apply button writes them to the records. The tails window changes no record:
// it sends commands to the studio and redraws its list from the replies. File choices and yes/no
// questions answer through callbacks, which therefore carry their own copies of what they need.
constexpr int kTemplateWorking = 3;  // element_template 3: the properties window's working element

QString caption(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

// The widget pointers belong to the form's Qt tree and are valid only as long as the form is. The
// form itself is held in a QPointer, which turns null when Qt deletes it, so methods test the form
// before touching the rest.
struct SpotElementWindowSet::BandCopyControls {
    QPointer<Form> form;
    std::array<QCheckBox*, 2> chkincolla{};
    std::array<Label*, 2> lbchkincolla{};
    // Three boxes for each of three times, hour, minute, second: 0 to 2 the first time, 3 to 5 the
    // interval, 6 to 8 the end.
    std::array<QComboBox*, 9> cbincolla{};
    std::array<QFrame*, 3> frames{};
    QPushButton* okincolla = nullptr;
    std::int32_t source = -1;
};

struct SpotElementWindowSet::BreakControls {
    QPointer<Form> form;
    // Boxes 0 to 2 are hour, minute and second of the break's time; 3 and 4 are minute and second
    // of its second time.
    std::array<QComboBox*, 5> cborariosequenza{};
    std::array<QCheckBox*, 2> chkforzatura{};
    QComboBox* cbvirgole = nullptr;
    QLineEdit* tbfasciaregistro = nullptr;
    QComboBox* boxfasciaregistro = nullptr;
    QComboBox* boxfasciatipologia = nullptr;
    std::map<std::string, QCheckBox*> checks;  // chknometadata, chkrotazione, chkintegrita, chkdisabilita
    QSlider* slidemaxdurata = nullptr;
    QLabel* lbmaxdurata = nullptr;
    QLabel* immaginesequenza = nullptr;
    // The edit field only displays the chosen colour; this value is what the apply button stores.
    std::int32_t colour = kDefaultBandColour;
    // The liner set found at opening. Apply compares it with the chosen one to tell whether the
    // user changed it.
    std::int32_t loaded_liner = 0;
    // Indices into the sequence table of the breaks that apply writes to, copied at opening and
    // never left empty there.
    std::vector<std::int32_t> selected;
};

namespace {

// The mouse releases of a list's viewport, with their horizontal position.
class ReleaseFilter final : public QObject {
public:
    // Being a child of the given parent, the filter is deleted with it and needs no other owner.
    ReleaseFilter(QObject* parent, std::function<void(int x)> released)
        : QObject(parent), released_(std::move(released)) {}
    // The event is passed on after the callback, so the watched widget still handles the release
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            released_(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int x)> released_;
};

}  // namespace

struct SpotElementWindowSet::TailControls {
    QPointer<Form> form;
    QListWidget* listacodini = nullptr;
    QLineEdit* tbcodini = nullptr;
    std::string tb_path;  // tbcodini's tag: the studio path of the chosen row
    std::int32_t customer = 0, slot = 0;
};

// Only the properties window is created here, and it gets this object as its host, through which
// it asks for texts, descriptions and the confirm step. The other three start with empty control
// structures whose form is null, which is how their build methods know there is work to do.
SpotElementWindowSet::SpotElementWindowSet(SpotState& state, const SpotElementDescriber& describer,
                                           BreakSchedule& schedule, QWidget* main_window,
                                           std::string app_folder, SpotElementWindowPorts ports,
                                           SpotElementWindowHooks hooks)
    : state_(state),
      describer_(describer),
      schedule_(schedule),
      main_(main_window),
      app_folder_(std::move(app_folder)),
      ports_(ports),
      hooks_(std::move(hooks)),
      apply_(state.breaks, state.spot, schedule, describer, state.config.texts, ports.questions),
      band_copy_(state.breaks, state.config.texts,
                 BandCopyPorts{.writes = schedule,
                               .messages = ports.messages,
                               .questions = ports.questions,
                               .steps = steps_,
                               .progress = ports.progress},
                 [this] {
                     // The schedule tab is optional, so it is looked up when the callback runs and
                     // skipped when absent.
                     if (ports_.schedule_tab) ports_.schedule_tab->refresh_break_lists();
                 }),
      properties_(std::make_unique<PropertiesWindow>(static_cast<PropertiesWindowHost&>(*this), main_window)),
      band_(std::make_unique<BandCopyControls>()),
      break_window_(std::make_unique<BreakControls>()),
      tails_window_(std::make_unique<TailControls>()) {}

void SpotElementWindowSet::warn(const std::string& text) { ports_.messages.show_message("", text, kMessageError); }

// The forms are created with the main window as parent. If that window has gone first, the
// QPointers are null and deleting null does nothing; otherwise the forms must go now, because
// their signal handlers hold a pointer to this object.
SpotElementWindowSet::~SpotElementWindowSet() {
    delete band_->form.data();
    delete tails_window_->form.data();
    delete break_window_->form.data();
}

// ---- the element properties window -----------------------------------------------------------------

const LanguageTexts& SpotElementWindowSet::texts() const { return state_.config.texts; }
const font_record& SpotElementWindowSet::display_font() const { return state_.config.font_table[1]; }
float SpotElementWindowSet::default_volume() const { return state_.config.studio_settings->default_volume; }

ElementDescription SpotElementWindowSet::describe(const playout_element& element) {
    // Date 0 stands for today.
    return describer_.describe(element, 0);
}

// The apply-to choice lives in the settings record (+19280), so it survives a restart.
int SpotElementWindowSet::apply_to_choice() const {
    // Any stored value other than "current only" reads as "same spots", so an unset or odd number
    // still gives a valid choice.
    return state_.config.settings->spot_card_choices[7] == kApplyToCurrentOnly ? kApplyToCurrentOnly
                                                                               : kApplyToSameSpots;
}

void SpotElementWindowSet::set_apply_to_choice(int choice) {
    state_.config.settings->spot_card_choices[7] = choice;
}

// Needs a current target from apply_; without one it logs and opens nothing. The target is copied
// before the window opens, so the edit no longer depends on the pointer.
void SpotElementWindowSet::open_properties_window(std::span<const SelectedItemRow> rows) {
    const playout_element* target = apply_.current_target();
    if (!target) {
        write_debug_log("open_properties_window: no current item");
        return;
    }
    // Copied because confirm uses the rows later, when the caller's list behind the span may be
    // gone.
    rows_.assign(rows.begin(), rows.end());
    // The colour buttons change this template copy, so leaving the window without confirming
    // leaves the real item as it was.
    state_.spot.element_template[kTemplateWorking] = *target;
    opened_colour_ = target->colour;
    const std::string title = cut_and_trim(read_field(target->title));
    properties_->open_properties_window(title, *target);
    properties_->set_apply_to_caption(cut_and_trim(state_.config.texts.text(666)) + " " + title);
}

// Button 7 opens the colour dialog, 8 brings back the colour the item had at opening, and 9 sets
// 0, meaning no colour of its own. Only the working element is changed; confirm picks its colour
// up from there.
void SpotElementWindowSet::change_colour(int button) {
    playout_element& w = state_.spot.element_template[kTemplateWorking];
    if (button == 8) w.colour = opened_colour_;
    if (button == 9) w.colour = 0;
    if (button != 7) {
        show_working_colour();
        return;
    }
    // The dialog starts from the background as described, not from the stored colour, which may be
    // 0 while the item is still painted by its kind or timer mode.
    const ElementDescription d = describer_.describe(w, 0);
    auto* dialog =
        new QColorDialog(to_qcolor(static_cast<colorref>(d.back_colour)), properties_->proprieta());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QColorDialog::colorSelected, dialog, [this](const QColor& q) {
        guarded("cmdcambiacolore_Click", [&] {
            state_.spot.element_template[kTemplateWorking].colour = static_cast<std::int32_t>(to_colorref(q));
            show_working_colour();
        });
    });
    // open returns at once. The choice arrives through colorSelected, and the dialog deletes
    // itself when closed, so nothing here may rely on an answer yet.
    dialog->open();
}

void SpotElementWindowSet::show_working_colour() {
    QLabel* sample = properties_->lbmostracolori();
    if (!sample) return;
    // The sample is painted from a full description, so it follows the list's own rules: an
    // expired item shows the expired colours whatever colour is picked.
    const ElementDescription d = describer_.describe(state_.spot.element_template[kTemplateWorking], 0);
    set_colours(sample, static_cast<colorref>(d.back_colour), static_cast<colorref>(d.text_colour));
}

// Gathers one edit from two places: the properties from working_, after collect has put the
// choices in, and colour and title from the working template. The result comes back through the
// callback, so done is not necessarily called before this method returns.
void SpotElementWindowSet::confirm(const PropertiesChoices& choices, bool /*duration_shown*/,
                                   std::function<void(bool)> done) {
    SpotPropertiesApply::collect(working_, choices);
    PropertiesEdit edit;
    edit.properties = working_;
    edit.colour = state_.spot.element_template[kTemplateWorking].colour;
    edit.apply_to = apply_to_choice();
    edit.title = cut_and_trim(read_field(state_.spot.element_template[kTemplateWorking].title));
    // The choices are captured by value, so the function stays usable after this call's reference
    // has ended.
    edit.set_duration = [this, choices](playout_element& e) {
        set_object_duration(e, choices.hours, choices.minutes, choices.seconds, *state_.config.settings);
    };
    apply_.confirm(edit, rows_, [this, done = std::move(done)](bool applied) {
        // The tab is refreshed only for an applied edit, and before done is told.
        if (applied) refresh_tab();
        done(applied);
    });
}

void SpotElementWindowSet::refresh_tab() {
    if (ScheduleTabRefresh* tab = ports_.schedule_tab)
        tab->refresh_current_tab();
}

// ---- the windows not built yet ------------------------------------------------------------------------

// ---- the break properties window ------------------------------------------------------------------------

Form* SpotElementWindowSet::frlistasequenze() const { return break_window_->form; }
// An index outside 0 to 4 gives null, and so does a valid one before the window is first built.
QComboBox* SpotElementWindowSet::cborariosequenza(int i) const {
    return i >= 0 && i < 5 ? break_window_->cborariosequenza[static_cast<std::size_t>(i)] : nullptr;
}
QComboBox* SpotElementWindowSet::cbvirgole() const { return break_window_->cbvirgole; }
QLineEdit* SpotElementWindowSet::tbfasciaregistro() const { return break_window_->tbfasciaregistro; }
QSlider* SpotElementWindowSet::slidemaxdurata() const { return break_window_->slidemaxdurata; }
QCheckBox* SpotElementWindowSet::break_check(const std::string& name) const {
    // Looked up with find, so an unknown name, or a call before the window is built, gives null
    // and adds no entry.
    const auto it = break_window_->checks.find(name);
    return it == break_window_->checks.end() ? nullptr : it->second;
}

// Creates the controls once. What depends on the data, such as liner sets, band names and types,
// is left for open_break_properties to fill each time.
void SpotElementWindowSet::build_break_window() {
    BreakControls& c = *break_window_;
    if (c.form) return;
    const LanguageTexts& t = state_.config.texts;
    Form* form = new Form("frlistasequenze", main_);
    c.form = form;
    form->setWindowTitle(caption(t, 136));
    form->setWindowIcon(picture_icon(":sequenze-icona", 24));
    // Closing is turned into hiding. The form and the pointers to its controls live on for the
    // next opening.
    form->set_close_handler([form](bool& cancel) {
        cancel = true;
        form->hide();
    });
    auto* outer = new QVBoxLayout(form);
    // Values are added from 0 upward, so a row's index equals its number. Opening and applying
    // rely on this and work with indices alone.
    const auto combo = [&](QWidget* parent, const QString& name, int count, bool two_digits) {
        auto* box = new QComboBox(parent);
        box->setObjectName(name);
        for (int v = 0; v < count; ++v)
            box->addItem(two_digits ? QString("%1").arg(v, 2, 10, QChar('0')) : QString::number(v));
        return box;
    };
    const auto check = [&](QLayout* layout, QWidget* parent, const std::string& name, const QString& text,
                           int index) {
        const CheckWithCaption pair = make_check_box(parent, name, text, index);
        auto* row = new QHBoxLayout;
        row->addWidget(pair.box);
        row->addWidget(pair.caption, 1);
        // The cast holds because the callers pass vertical box layouts; a grid layout must not be
        // passed here.
        static_cast<QBoxLayout*>(layout)->addLayout(row);
        return pair.box;
    };

    auto* frameorario = new QGroupBox(caption(t, 720), form);
    frameorario->setObjectName("frameorario");
    auto* time = new QVBoxLayout(frameorario);
    auto* hms = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        c.cborariosequenza[static_cast<std::size_t>(i)] =
            combo(frameorario, QString("cborariosequenza_%1").arg(i), i == 0 ? 24 : 60, i > 0);
        hms->addWidget(c.cborariosequenza[static_cast<std::size_t>(i)]);
    }
    time->addLayout(hms);
    // The position in chkforzatura is the bit number in the break's forcing bits: box 0 stands for
    // 1, box 1 for 2.
    c.chkforzatura[0] = check(time, frameorario, "chkforzatura", caption(t, 622), 0);
    c.chkforzatura[1] = check(time, frameorario, "chkforzatura", caption(t, 1145), 1);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(caption(t, 1412), frameorario));
    for (int i = 3; i < 5; ++i) {
        c.cborariosequenza[static_cast<std::size_t>(i)] =
            combo(frameorario, QString("cborariosequenza_%1").arg(i), 60, true);
        second->addWidget(c.cborariosequenza[static_cast<std::size_t>(i)]);
    }
    time->addLayout(second);
    outer->addWidget(frameorario);

    auto* frameopzioni = new QGroupBox(caption(t, 68), form);
    frameopzioni->setObjectName("frameopzioni");
    auto* options = new QGridLayout(frameopzioni);
    options->addWidget(new QLabel(caption(t, 866), frameopzioni), 0, 0);
    c.cbvirgole = new QComboBox(frameopzioni);
    c.cbvirgole->setObjectName("cbvirgole");
    options->addWidget(c.cbvirgole, 0, 1);
    options->addWidget(new QLabel(caption(t, 541), frameopzioni), 1, 0);
    c.tbfasciaregistro = new QLineEdit(frameopzioni);
    c.tbfasciaregistro->setObjectName("tbfasciaregistro");
    c.tbfasciaregistro->setMaxLength(32);
    options->addWidget(c.tbfasciaregistro, 1, 1);
    c.boxfasciaregistro = new QComboBox(frameopzioni);
    c.boxfasciaregistro->setObjectName("boxfasciaregistro");
    options->addWidget(c.boxfasciaregistro, 1, 2);
    options->addWidget(new QLabel(caption(t, 31), frameopzioni), 2, 0);
    c.boxfasciatipologia = new QComboBox(frameopzioni);
    c.boxfasciatipologia->setObjectName("boxfasciatipologia");
    // Editable, so a type that no break has yet can be typed in.
    c.boxfasciatipologia->setEditable(true);
    options->addWidget(c.boxfasciatipologia, 2, 1, 1, 2);
    auto* checks = new QVBoxLayout;
    // Opening and applying fetch these boxes by the same names with [], which would insert a null
    // pointer for a name not entered here. A renamed key must be changed in all three places.
    c.checks["chknometadata"] = check(checks, frameopzioni, "chknometadata", caption(t, 1369), no_index);
    c.checks["chkrotazione"] = check(checks, frameopzioni, "chkrotazione", caption(t, 630), no_index);
    c.checks["chkintegrita"] = check(checks, frameopzioni, "chkintegrita", caption(t, 799), no_index);
    c.checks["chkdisabilita"] =
        check(checks, frameopzioni, "chkdisabilita", caption(t, 155) + " " + caption(t, 546), no_index);
    options->addLayout(checks, 3, 0, 1, 3);
    auto* colours = new QHBoxLayout;
    // Button 0 opens the colour dialog; button 1 goes straight back to the default band colour
    // with white text.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(caption(t, i == 0 ? 624 : 383), frameopzioni);
        b->setObjectName(QString("cmdcambiacolore_%1").arg(i));
        QObject::connect(b, &QPushButton::clicked, form, [this, i] {
            guarded("cmdcambiacolore_Click", [&] {
                BreakControls& c = *break_window_;
                if (i == 1) {
                    c.colour = kDefaultBandColour;
                    set_colours(c.tbfasciaregistro, static_cast<colorref>(c.colour), colour_white);
                    return;
                }
                auto* dialog = new QColorDialog(to_qcolor(static_cast<colorref>(c.colour)), c.form);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                // The form is the receiver, so the connection ends with it. The controls are
                // fetched anew inside, since the dialog's answer comes long after this handler has
                // returned.
                QObject::connect(dialog, &QColorDialog::colorSelected, c.form, [this](const QColor& q) {
                    BreakControls& c = *break_window_;
                    c.colour = static_cast<std::int32_t>(to_colorref(q));
                    // White is the starting value; contrast_text gets it by reference and may
                    // replace it to suit the chosen background.
                    std::uint32_t text = colour_white;
                    contrast_text(static_cast<std::uint32_t>(c.colour), text);
                    set_colours(c.tbfasciaregistro, static_cast<colorref>(c.colour),
                                static_cast<colorref>(text));
                });
                dialog->open();
            });
        });
        colours->addWidget(b);
    }
    options->addLayout(colours, 4, 0, 1, 3);
    c.lbmaxdurata = new QLabel(frameopzioni);
    c.lbmaxdurata->setObjectName("lbmaxdurata");
    options->addWidget(c.lbmaxdurata, 5, 0, 1, 3);
    c.slidemaxdurata = new QSlider(Qt::Horizontal, frameopzioni);
    c.slidemaxdurata->setObjectName("slidemaxdurata");
    c.slidemaxdurata->setRange(0, static_cast<int>(kMaximumBreakSeconds));
    options->addWidget(c.slidemaxdurata, 6, 0, 1, 3);
    // Keeps the label in step with the slider. The signal comes only when the value really
    // changes, so opening sets the label itself as well.
    QObject::connect(c.slidemaxdurata, &QSlider::valueChanged, form, [this](int v) {
        break_window_->lbmaxdurata->setText(
            to_qstring(cut_and_trim(state_.config.texts.text(782)) + " " + sectotime(static_cast<float>(v))));
    });
    outer->addWidget(frameopzioni);

    auto* frimmagine = new QGroupBox(caption(t, 1201), form);
    frimmagine->setObjectName("frimmagine");
    auto* picture = new QVBoxLayout(frimmagine);
    c.immaginesequenza = new QLabel(frimmagine);
    c.immaginesequenza->setObjectName("immaginesequenza");
    c.immaginesequenza->setMinimumSize(96, 96);
    c.immaginesequenza->setScaledContents(true);
    picture->addWidget(c.immaginesequenza);
    // A QLabel has no click signal, so the mouse release is caught by a filter that the label
    // owns. The position does not matter here.
    c.immaginesequenza->installEventFilter(new ReleaseFilter(c.immaginesequenza, [this](int) {
        guarded("immaginesequenza_MouseUp", [&] { immaginesequenza_MouseUp(); });
    }));
    auto* picture_buttons = new QHBoxLayout;
    // Index 5 chooses a picture and 6 deletes it; picture_command tells them apart by these
    // numbers.
    for (const auto& [index, tip] : {std::pair{5, 98}, std::pair{6, 417}}) {
        auto* b = make_control_at<QPushButton>(frimmagine, "cmdimmagine", index, caption(t, tip));
        b->setToolTip(caption(t, tip));
        QObject::connect(b, &QPushButton::clicked, form, [this, index] { cmdimmagine_Click(index); });
        picture_buttons->addWidget(b);
    }
    picture->addLayout(picture_buttons);
    outer->addWidget(frimmagine);

    // activated fires only on a user's choice, so filling the box at opening does not overwrite
    // the band name.
    QObject::connect(c.boxfasciaregistro, &QComboBox::activated, form, [this](int i) {
        guarded("boxfasciaregistro_Click", [&] {
            BreakControls& c = *break_window_;
            c.tbfasciaregistro->setText(c.boxfasciaregistro->itemText(i));
            // The row carries the index of the first break with that name, from which the type is
            // taken. It is checked against the table, which may have changed while the window
            // stayed open.
            const int first = c.boxfasciaregistro->itemData(i).toInt();
            auto& table = state_.breaks.sequence_table;
            if (first >= 0 && static_cast<std::size_t>(first) < table.size())
                c.boxfasciatipologia->setEditText(to_qstring(cut_and_trim(read_field(
                    table[static_cast<std::size_t>(first)].slots[0].element_properties.log_comment))));
        });
    });
    auto* apply = new QPushButton(caption(t, 767), form);
    apply->setObjectName("cmdapplicaproprietasequenza");
    QObject::connect(apply, &QPushButton::clicked, form, [this] {
        guarded("cmdapplicaproprietasequenza_Click", [&] { cmdapplicaproprietasequenza_Click(); });
    });
    outer->addWidget(apply);
}

// Shows the values of the current break, while apply writes to all the given ones; with several
// selected, the others' own values are not shown. Without a valid current break nothing opens.
void SpotElementWindowSet::open_break_properties(std::span<const std::int32_t> breaks) {
    auto& table = state_.breaks.sequence_table;
    const std::int32_t b = state_.spot.current_break;
    if (b < 0 || static_cast<std::size_t>(b) >= table.size()) return;
    build_break_window();
    BreakControls& c = *break_window_;
    c.selected.assign(breaks.begin(), breaks.end());
    // An empty selection means the current break alone, so apply has at least one target.
    if (c.selected.empty()) c.selected.push_back(b);
    const BreakSettings v = break_settings_of(table[static_cast<std::size_t>(b)]);
    const LanguageTexts& t = state_.config.texts;
    // Several breaks cannot share one time: the time is set only for one.
    for (int i = 0; i < 3; ++i)
        c.cborariosequenza[static_cast<std::size_t>(i)]->setEnabled(c.selected.size() <= 1);
    // The time is split from seconds since midnight: 45296 gives 12, 34 and 56. Apply puts the
    // three back together.
    c.cborariosequenza[0]->setCurrentIndex(v.time_of_day / 3600 % 24);
    c.cborariosequenza[1]->setCurrentIndex(v.time_of_day / 60 % 60);
    c.cborariosequenza[2]->setCurrentIndex(v.time_of_day % 60);
    // The second time has only minutes and seconds: 150 shows as 02 and 30.
    c.cborariosequenza[3]->setCurrentIndex(v.second_time / 60 % 60);
    c.cborariosequenza[4]->setCurrentIndex(v.second_time % 60);
    for (int i = 0; i < 2; ++i)
        c.chkforzatura[static_cast<std::size_t>(i)]->setChecked((v.forcing_bits >> i) & 1);
    c.cbvirgole->clear();
    for (const LinerChoice& l : liner_choices(state_.breaks.liner_sets.all(), t, v.liner_set))
        c.cbvirgole->addItem(to_qstring(l.text), l.set);
    // findData answers -1 when the break's set is not in the list; the first row is chosen then.
    c.cbvirgole->setCurrentIndex(std::max(0, c.cbvirgole->findData(v.liner_set)));
    c.loaded_liner = v.liner_set;
    // The band names of the breaks (with the first break of each), and the types.
    c.boxfasciaregistro->clear();
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string name = cut_and_trim(read_field(table[i].slots[0].element_properties.log_title));
        // The insert stands last in the condition, so a break that is skipped does not use up its
        // name, and the first accepted one supplies the index stored with the row.
        if (table[i].time_of_day != 0 && !name.empty() && names.insert(name).second)
            c.boxfasciaregistro->addItem(to_qstring(name), static_cast<int>(i));
    }
    c.tbfasciaregistro->setText(to_qstring(v.band_name));
    c.boxfasciatipologia->clear();
    for (const std::string& type : band_types(table)) c.boxfasciatipologia->addItem(to_qstring(type));
    // Set after the rows are added, because adding the first row to an empty box makes it current
    // and would replace the text.
    c.boxfasciatipologia->setEditText(to_qstring(v.band_type));
    c.colour = v.colour;
    std::uint32_t text = colour_white;
    contrast_text(static_cast<std::uint32_t>(v.colour), text);
    set_colours(c.tbfasciaregistro, static_cast<colorref>(v.colour), static_cast<colorref>(text));
    c.checks["chknometadata"]->setChecked(v.name_in_metadata);
    c.checks["chkrotazione"]->setChecked(v.rotation);
    c.checks["chkintegrita"]->setChecked(v.integrity);
    c.checks["chkdisabilita"]->setChecked(v.disabled);
    c.slidemaxdurata->setValue(v.maximum_seconds);  // written by apply only
    // A value equal to the slider's present one sends no signal. On a first opening with 0 the
    // label would stay blank without this line.
    c.lbmaxdurata->setText(
        to_qstring(cut_and_trim(t.text(782)) + " " + sectotime(static_cast<float>(v.maximum_seconds))));
    show_band_picture(v.band_name);
    c.form->show();
    c.form->raise();
}

// The band picture: the cover folder's file named after the band (imposta_immagine).
void SpotElementWindowSet::show_band_picture(std::string band) {
    BreakControls& c = *break_window_;
    std::string file = std::move(band);
    // The name is cleaned the same way when a picture is stored, so both sides arrive at the same
    // file name.
    clean_file_name(file);
    const std::string folder = cut_and_trim(read_field(state_.config.studio_settings->cover_folder));
    std::string shown;
    // The endings are tried in this order and the first existing file wins, so a .jpg hides a .png
    // of the same band.
    for (const char* ext : {".jpg", ".jpeg", ".png"}) {
        const std::string path = existing_local_path(folder + file + ext);
        if (!folder.empty() && !file.empty() && std::filesystem::is_regular_file(path)) {
            shown = path;
            break;
        }
    }
    LabelPicture target(c.immaginesequenza);
    imposta_immagine(shown, &target, 0);
    // Without this, the picture of the band shown before would remain for a band that has none.
    if (shown.empty()) c.immaginesequenza->clear();
}

bool SpotElementWindowSet::break_properties_shown() const {
    // The form is null until the first opening, and hidden rather than gone after closing, so both
    // are tested.
    return break_window_ && break_window_->form && break_window_->form->isVisible();
}

void SpotElementWindowSet::refresh_band_picture() {
    if (break_properties_shown())
        show_band_picture(cut_and_trim(from_qstring(break_window_->tbfasciaregistro->text())));
}

QLabel* SpotElementWindowSet::immaginesequenza() const { return break_window_->immaginesequenza; }

void SpotElementWindowSet::immaginesequenza_MouseUp() {
    // Only a picture is opened with the system's program: the file comes from a folder the studio's
    // configuration names.
    const std::string path = tag(break_window_->immaginesequenza);
    // Lower-cased first, so "COVER.JPG" is accepted too. An empty tag has no extension and opens
    // nothing.
    const std::string ext = ansi_lower_case(path_extension(path));
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp")
        QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(path)));
}

void SpotElementWindowSet::cmdimmagine_Click(int index) {
    BreakControls& c = *break_window_;
    if (!c.form) return;
    // The new picture is named after the text now in the edit field, not after the name the break
    // had when the window opened.
    std::string band = cut_and_trim(from_qstring(c.tbfasciaregistro->text()));
    clean_file_name(band);
    picture_command(index, c.immaginesequenza, band);
}

void SpotElementWindowSet::customer_picture_command(int index, QLabel* picture, const std::string& name) {
    std::string base = cut_and_trim(name);
    clean_file_name(base);
    // The customer window's button numbers are translated: its 7 becomes 5, choose, and any other
    // becomes 6, delete.
    picture_command(index == 7 ? 5 : 6, picture, base);
}

// Shared by the break and customer windows: 5 asks for a file and 6 asks before deleting; other
// numbers do nothing. Both finish in a callback after this method has returned.
void SpotElementWindowSet::picture_command(int index, QLabel* picture, const std::string& base_name) {
    try {
        if (!picture) return;
        const LanguageTexts& t = state_.config.texts;
        // The label may be deleted before the user answers. The QPointer turns null then, and the
        // callbacks test it before touching the label.
        QPointer<QLabel> box(picture);
        if (index == 5) {
            if (!hooks_.choose_file) {
                write_debug_log("cmdimmagine 5: no file dialog");
                return;
            }
            hooks_.choose_file(cut_and_trim(t.text(98)),
                                  [this, box, base_name](const std::string& chosen) {
                                      // The try around this call has ended by the time a file is
                                      // chosen, so the callback needs its own guard.
                                      guarded("cmdimmagine 5", [&] {
                                          if (box) picture_chosen(chosen, box, base_name);
                                      });
                                  });
        } else if (index == 6) {
            const std::string path = tag(picture);
            std::error_code ec;
            // The label's tag names the file it shows. Without a tag, or when the file is no
            // longer there, no question is asked.
            if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
            ports_.questions.ask_yes_no(
                cut_and_trim(t.text(188)) + "\r\n" + path + " ?", t.text(44), [this, box, path](bool yes) {
                    if (!yes) return;
                    guarded("cmdimmagine 6", [&] {
                        remove_cover_picture(path, local_path(app_path("Temp\\")));
                        if (box) {
                            box->clear();
                            // The tag goes with the picture; otherwise a click or a second delete
                            // would still work with the removed file's path.
                            set_tag(box, "");
                        }
                        if (ports_.offers) {
                            // The studio is told the bare file name, as its folders differ from
                            // the local path. Without a link the local delete stands and is only
                            // logged.
                            ports_.offers->request_media_delete(path_file_name(path), 19, -1);
                        } else {
                            write_debug_log("cmdimmagine 6: no studio link for " + path_file_name(path));
                        }
                    });
                });
        }
    } catch (...) {
        write_debug_log("Error on cmdimmagine " + std::to_string(index) + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void SpotElementWindowSet::picture_chosen(const std::string& chosen, QLabel* picture,
                                          const std::string& base) {
    const std::string ext = ansi_lower_case(path_extension(chosen));
    // An empty choice is a cancelled dialog and passes silently; a file with another ending is
    // refused and logged.
    if (chosen.empty() || (ext != ".jpg" && ext != ".jpeg" && ext != ".png")) {
        if (!chosen.empty()) write_debug_log("cmdimmagine 5: " + chosen + " is no picture");
        return;
    }
    std::string covers = local_path(cut_and_trim(read_field(state_.config.studio_settings->cover_folder)));
    // The base name is joined to this folder, so a missing final slash is added; an empty folder
    // is left empty.
    if (!covers.empty() && covers.back() != '/') covers += '/';
    const CoverChoice placed = place_cover_picture(chosen, covers, base);
    if (!placed.error.empty()) warn(placed.error);
    // A reported error alone does not end the work; only a missing target does, because then there
    // is nothing to show or send.
    if (placed.target.empty()) return;
    // Fitted only when place_cover_picture reports that it made the file, so a picture that was
    // already in place is not altered.
    if (placed.made)
        fit_picture_to_cover_size(placed.target, read_field(state_.config.studio_settings->cover_size));
    // The picture box forgets its file and shows the new one.
    set_tag(picture, "");
    std::string shown = placed.target;
    LabelPicture target(picture);
    imposta_immagine(shown, &target, -1);
    if (ports_.offers) {
        // The upload list gets the path in its stored form, while the label and the resizing use
        // the local one.
        ports_.offers->upload_list_add(stored_path(placed.target), 19);
    } else {
        write_debug_log("cmdimmagine 5: no upload list for " + placed.target);
    }
}

void SpotElementWindowSet::hide_break_properties() {
    if (break_window_->form) break_window_->form->hide();
}

// Reads the controls back into one settings value, writes it to all selected breaks, then tells
// the schedule and refreshes the tab. The order matters: the tab must redraw from records already
// changed.
void SpotElementWindowSet::cmdapplicaproprietasequenza_Click() {
    BreakControls& c = *break_window_;
    if (!c.form) return;
    BreakSettings v;
    // The reverse of the split made at opening: 12, 34 and 56 give 43200 + 2040 + 56 = 45296.
    v.time_of_day = c.cborariosequenza[0]->currentIndex() * 3600 +
                    c.cborariosequenza[1]->currentIndex() * 60 + c.cborariosequenza[2]->currentIndex();
    v.second_time = c.cborariosequenza[3]->currentIndex() * 60 + c.cborariosequenza[4]->currentIndex();
    // Box 0 gives 1 and box 1 gives 2, so both together give 3.
    v.forcing_bits = static_cast<std::uint8_t>((c.chkforzatura[0]->isChecked() ? 1 : 0) |
                                               (c.chkforzatura[1]->isChecked() ? 2 : 0));
    v.liner_set = c.cbvirgole->currentData().toInt();
    v.rotation = c.checks["chkrotazione"]->isChecked();
    v.integrity = c.checks["chkintegrita"]->isChecked();
    v.disabled = c.checks["chkdisabilita"]->isChecked();
    v.name_in_metadata = c.checks["chknometadata"]->isChecked();
    v.maximum_seconds = c.slidemaxdurata->value();
    v.band_name = from_qstring(c.tbfasciaregistro->text());
    v.band_type = from_qstring(c.boxfasciatipologia->currentText());
    v.colour = c.colour;
    // The comparison with the set loaded at opening tells the call whether the liner set was
    // changed by the user or just shown.
    const bool is_new = apply_break_settings(state_.breaks, c.selected, v, v.liner_set != c.loaded_liner,
                                             state_.config.texts);
    schedule_.breaks_written(-1);
    c.form->hide();
    if (ScheduleTabRefresh* tab = ports_.schedule_tab) {
        tab->rename_shown_band(cut_and_trim(v.band_name));
        tab->refresh_break_lists();
        // Only a single new break has one clear set of contents to show. Its time is read from the
        // table after the settings were applied.
        if (is_new && c.selected.size() == 1)
            tab->show_break_contents(
                state_.breaks.sequence_table[static_cast<std::size_t>(c.selected[0])].time_of_day);
    }
}

// ---- the tails window ----------------------------------------------------------------------------------

Form* SpotElementWindowSet::frmcodini() const { return tails_window_->form; }
QListWidget* SpotElementWindowSet::listacodini() const { return tails_window_->listacodini; }
QLineEdit* SpotElementWindowSet::tbcodini() const { return tails_window_->tbcodini; }

// Without a studio link the command is logged and dropped; it is not kept for later.
void SpotElementWindowSet::send(std::string payload) {
    if (ports_.studio) {
        ports_.studio->send_to_studio(std::move(payload));
    } else {
        write_debug_log("Tail command not sent: no studio link");
    }
}

void SpotElementWindowSet::build_tails_window() {
    TailControls& c = *tails_window_;
    if (c.form) return;
    const LanguageTexts& t = state_.config.texts;
    Form* form = new Form("frmcodini", main_);
    c.form = form;
    form->setWindowIcon(picture_icon(":codini", 24));
    form->set_close_handler([form](bool& cancel) {
        cancel = true;
        form->hide();
    });
    auto* outer = new QVBoxLayout(form);
    c.listacodini = new QListWidget(form);
    c.listacodini->setObjectName("listacodini");
    outer->addWidget(c.listacodini, 1);
    c.tbcodini = new QLineEdit(caption(t, 346), form);
    c.tbcodini->setObjectName("tbcodini");
    outer->addWidget(c.tbcodini);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text, void (SpotElementWindowSet::*click)()) {
        auto* b = new QPushButton(text, form);
        b->setObjectName(name);
        // The name is captured as a bare pointer, which stays valid because the callers pass
        // string literals.
        QObject::connect(b, &QPushButton::clicked, form, [this, name, click] {
            guarded(std::string(name) + "_Click", [&] { (this->*click)(); });
        });
        buttons->addWidget(b);
    };
    button("cmdcodinirinomina", caption(t, 3), &SpotElementWindowSet::cmdcodinirinomina_Click);
    button("cmdcodiniaggiungi", caption(t, 417), &SpotElementWindowSet::cmdcodiniaggiungi_Click);
    button("cmdcodinielimina", caption(t, 188), &SpotElementWindowSet::cmdcodinielimina_Click);
    auto* close = new QPushButton(caption(t, 64), form);
    close->setObjectName("cmdcodinichiudi");
    QObject::connect(close, &QPushButton::clicked, form, [form] { form->hide(); });
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // This signal also comes from the keyboard, so moving through the list with the arrow keys
    // fills the name field too.
    QObject::connect(c.listacodini, &QListWidget::currentRowChanged, form, [this](int row) {
        guarded("listacodini_ItemClick", [&] { listacodini_ItemClick(row); });
    });
    // The filter sits on the viewport because a list's mouse events arrive there and not at the
    // list widget itself.
    c.listacodini->viewport()->installEventFilter(new ReleaseFilter(
        c.listacodini, [this](int x) { guarded("listacodini_Click", [&] { listacodini_Click(x); }); }));
}

// Customer 0 and slots outside the spot range are refused without a message. The window appears at
// once with an empty list; its rows come with the studio's reply to the request sent last.
void SpotElementWindowSet::open_tails_window(std::int32_t customer, std::int32_t slot) {
    auto& customers = state_.breaks.customer_table;
    if (customer < 1 || static_cast<std::size_t>(customer) >= customers.size() || slot < kFirstSpotSlot ||
        slot > kLastSpotSlot)
        return;
    build_tails_window();
    TailControls& c = *tails_window_;
    c.customer = customer;
    c.slot = slot;
    const playout_element& spot = customers[static_cast<std::size_t>(customer)].slots[slot];
    c.form->setWindowTitle(to_qstring(cut_and_trim(read_field(spot.file_name))));
    // Removes the rows of the spot shown before, which would otherwise stand under the new title
    // until the reply comes.
    tails_.clear();
    fill_tails();
    c.form->show();
    c.form->raise();
    send(SpotTails::list_payload(customer, slot));
}

void SpotElementWindowSet::on_tail_reply(std::uint8_t code, std::string_view parameters) {
    tails_.on_reply(code, parameters);
    // Only a complete list clears the name field and the chosen path. Other replies leave what the
    // user is typing, while the rows are redrawn in either case.
    if (code == CMD_TAIL_LIST && tails_window_->form) {
        tails_window_->tbcodini->clear();
        tails_window_->tb_path.clear();
    }
    fill_tails();
}

void SpotElementWindowSet::fill_tails() {
    TailControls& c = *tails_window_;
    if (!c.form) return;
    // Clearing the list changes its current row; with signals on, that would run
    // listacodini_ItemClick during the refill.
    QSignalBlocker quiet(c.listacodini);
    c.listacodini->clear();
    for (const TailRow& row : tails_.rows()) {
        // Giving the list as parent appends the item and hands it over to the list, so it is never
        // added or deleted here.
        auto* item =
            new QListWidgetItem(picture_icon(":preascolto32", 24), to_qstring(row.name), c.listacodini);
        item->setData(Qt::UserRole, to_qstring(row.path));
    }
}

void SpotElementWindowSet::listacodini_ItemClick(int row) {
    TailControls& c = *tails_window_;
    // Row -1 means no selection. The upper limit protects against a row number that no longer fits
    // the tails held.
    if (row < 0 || static_cast<std::size_t>(row) >= tails_.rows().size()) return;
    c.tbcodini->setText(to_qstring(tails_.rows()[static_cast<std::size_t>(row)].name));
    // Kept apart from the visible name because a rename needs the old path after the user has
    // typed over the text.
    c.tb_path = tails_.rows()[static_cast<std::size_t>(row)].path;
}

void SpotElementWindowSet::listacodini_Click(int x) {
    const int row = tails_window_->listacodini->currentRow();
    // Only a release from 1 to 49 pixels from the left, the side where the row's picture stands,
    // starts the pre-listening: 20 plays the tail, 80 merely selects it.
    if (x < 1 || x > 49 || row < 0 || static_cast<std::size_t>(row) >= tails_.rows().size()) return;
    const std::optional<playout_element> e =
        SpotTails::prelisten_element(tails_.rows()[static_cast<std::size_t>(row)].path);
    if (!e) return;
    if (ports_.prelisten) {
        ports_.prelisten->apri_preascolto(*e, -1);
    } else {
        write_debug_log("listacodini_Click: no pre-listen window");
    }
}

void SpotElementWindowSet::cmdcodinirinomina_Click() {
    TailControls& c = *tails_window_;
    // No payload means nothing is sent. The row is not renamed here either; the list changes when
    // the studio answers.
    if (auto payload =
            SpotTails::rename_payload(c.tb_path, from_qstring(c.tbcodini->text()), c.customer, c.slot))
        send(std::move(*payload));
}

void SpotElementWindowSet::cmdcodinielimina_Click() {
    TailControls& c = *tails_window_;
    const int row = c.listacodini->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= tails_.rows().size()) return;
    const std::string path = tails_.rows()[static_cast<std::size_t>(row)].path;
    const std::string text = cut_and_trim(state_.config.texts.text(524)) + "?\r\n" + path;
    // Path, customer and slot are copied into the callback, so the answer applies to the tail
    // named in the question even if another row or spot has been chosen since.
    ports_.questions.ask_yes_no(text, state_.config.texts.text(44), [this, path, customer = c.customer,
                                                                     slot = c.slot](bool yes) {
        if (!yes) return;
        if (auto payload = SpotTails::delete_payload(path, customer, slot)) send(std::move(*payload));
    });
}

// Copies the chosen file into the download folder under a new tail name, then offers that copy to
// the studio. The row is not added here.
void SpotElementWindowSet::cmdcodiniaggiungi_Click() {
    TailControls& c = *tails_window_;
    const LanguageTexts& t = state_.config.texts;
    const std::string placeholder = cut_and_trim(t.text(346));
    // A new tail keeps its placeholder name until it is renamed: one at a time.
    for (std::size_t i = 0; i < tails_.rows().size(); ++i) {
        // A row still carrying the placeholder is selected and its name field focused, so the user
        // can rename it straight away.
        if (tails_.rows()[i].name != placeholder) continue;
        c.listacodini->setCurrentRow(static_cast<int>(i));
        c.tbcodini->setFocus();
        warn(cut_and_trim(t.text(1548)));
        return;
    }
    if (!hooks_.choose_file) {
        write_debug_log("cmdcodiniaggiungi: no file dialog");
        return;
    }
    // Taken now, because the window may be showing another spot when the file is chosen.
    const std::int32_t customer = c.customer, slot = c.slot;
    hooks_.choose_file(
        cut_and_trim(t.text(1547)), [this, customer, slot, placeholder](const std::string& chosen) {
            guarded("cmdcodiniaggiungi_Click", [&] {
                auto& customers = state_.breaks.customer_table;
                // The customer index is tested again, as the table may have become shorter since
                // the dialog was opened.
                if (chosen.empty() || static_cast<std::size_t>(customer) >= customers.size()) return;
                const std::string spot =
                    read_field(customers[static_cast<std::size_t>(customer)].slots[slot].file_name);
                const std::string name =
                    SpotTails::new_tail_name(path_file_name(spot), placeholder, path_extension(chosen));
                const std::string copy = app_folder_ + "Download/Spot/" + name;
                std::error_code ec;
                // A failure here is not tested by itself: without the folder the copy below fails
                // and is logged.
                std::filesystem::create_directories(app_folder_ + "Download/Spot", ec);
                // Overwrites a file left from an earlier attempt with the same name. On failure
                // nothing is offered to the studio.
                if (!std::filesystem::copy_file(chosen, copy,
                                                std::filesystem::copy_options::overwrite_existing, ec)) {
                    write_debug_log("Error copying " + chosen + " - " + ec.message());
                    return;
                }
                const std::string studio_path = tails_.folder() + name;
                if (ports_.tails) ports_.tails->offer_tail_file(copy, studio_path, customer, slot);
            });
        });
}

// ---- the band copy window ----------------------------------------------------------------------------

Form* SpotElementWindowSet::incollafascia() const { return band_->form; }
QCheckBox* SpotElementWindowSet::chkincolla(int i) const {
    return i >= 0 && i < 2 ? band_->chkincolla[i] : nullptr;
}
QComboBox* SpotElementWindowSet::cbincolla(int i) const {
    return i >= 0 && i < 9 ? band_->cbincolla[i] : nullptr;
}
QPushButton* SpotElementWindowSet::okincolla() const { return band_->okincolla; }

// Creates the window once. The values of its boxes are not reset at later openings, so the last
// times entered are offered again.
void SpotElementWindowSet::build_band_copy_window() {
    BandCopyControls& c = *band_;
    if (c.form) return;
    const LanguageTexts& t = state_.config.texts;
    Form* form = new Form("incollafascia", main_);
    c.form = form;
    form->setWindowIcon(picture_icon(":sequenze-icona", 24));
    form->set_close_handler([form](bool& cancel) {
        cancel = true;
        form->hide();
    });
    auto* outer = new QVBoxLayout(form);
    const int box_texts[2] = {671, 672};
    for (int box = 0; box < 2; ++box) {
        const CheckWithCaption pair = make_check_box(form, "chkincolla", caption(t, box_texts[box]), box);
        c.chkincolla[box] = pair.box;
        c.lbchkincolla[box] = pair.caption;
        QObject::connect(pair.box, &QCheckBox::toggled, form,
                         [this] { guarded("chkincolla_Click", [&] { chkincolla_Click(); }); });
        auto* row = new QHBoxLayout;
        row->addWidget(pair.box);
        row->addWidget(pair.caption, 1);
        outer->addLayout(row);
        // Frame 1 (the first time) under box 0; frames 2 (the interval) and 3 (the end) under box 1.
        for (int f = box == 0 ? 0 : 1; f <= (box == 0 ? 0 : 2); ++f) {
            auto* frame = new QFrame(form);
            frame->setObjectName(QString("frameincolla%1").arg(f + 1));
            frame->setFrameShape(QFrame::StyledPanel);
            auto* grid = new QGridLayout(frame);
            // Only the interval frame gets a heading; the units start on grid row 1 in all frames,
            // which keeps row 0 free for it.
            if (f == 1) grid->addWidget(new QLabel(caption(t, 678), frame), 0, 0, 1, 3);
            const int unit_texts[3] = {54, 55, 712};
            for (int u = 0; u < 3; ++u) {
                grid->addWidget(new QLabel(caption(t, unit_texts[u]), frame), 1, u);
                auto* combo = new QComboBox(frame);
                combo->setObjectName(QString("cbincolla_%1").arg(f * 3 + u));
                for (int v = 0; v < (u == 0 ? 24 : 60); ++v)
                    combo->addItem(u == 0 ? QString::number(v) : QString("%1").arg(v, 2, 10, QChar('0')));
                grid->addWidget(combo, 2, u);
                // Frame times three plus unit: the minute of the end time is 2 * 3 + 1 = 7.
                // okincolla_Click reads the boxes by the same formula.
                c.cbincolla[static_cast<std::size_t>(f * 3 + u)] = combo;
            }
            c.frames[static_cast<std::size_t>(f)] = frame;
            outer->addWidget(frame);
        }
    }
    c.okincolla = new QPushButton(caption(t, 767), form);
    c.okincolla->setObjectName("okincolla");
    QObject::connect(c.okincolla, &QPushButton::clicked, form,
                     [this] { guarded("okincolla_Click", [&] { okincolla_Click(); }); });
    outer->addWidget(c.okincolla);
}

void SpotElementWindowSet::chkincolla_Click() {
    BandCopyControls& c = *band_;
    if (!c.form) return;
    // The first time's frame is only greyed out, while the interval and end frames also disappear
    // when their box is not ticked.
    c.frames[0]->setEnabled(c.chkincolla[0]->isChecked());
    for (int f = 1; f <= 2; ++f) {
        c.frames[static_cast<std::size_t>(f)]->setEnabled(c.chkincolla[1]->isChecked());
        c.frames[static_cast<std::size_t>(f)]->setVisible(c.chkincolla[1]->isChecked());
    }
}

void SpotElementWindowSet::open_band_copy(std::int32_t break_index) {
    auto& table = state_.breaks.sequence_table;
    // A missing break is reported to the user and leaves the current selection as it was.
    if (break_index < 0 || static_cast<std::size_t>(break_index) >= table.size()) {
        const std::string text = cut_and_trim(state_.config.texts.text(512)) + "!";
        warn(text);
        return;
    }
    build_band_copy_window();
    BandCopyControls& c = *band_;
    // Fixed at opening, so the copy uses this break even if the current break changes while the
    // window is open.
    c.source = break_index;
    state_.spot.current_break = break_index;
    // Customer 0 means that no customer is current; the selection is now the break itself.
    state_.spot.current_customer = 0;
    // Called directly, because toggled has not fired on a first opening and the frames must match
    // the boxes before the window is shown.
    chkincolla_Click();
    c.form->setWindowTitle(
        to_qstring(cut_and_trim(state_.config.texts.text(155)) + " " +
                   sectotime(static_cast<float>(table[static_cast<std::size_t>(break_index)].time_of_day))));
    c.form->show();
    c.form->raise();
}

void SpotElementWindowSet::okincolla_Click() {
    BandCopyControls& c = *band_;
    if (!c.form) return;
    // Turns three neighbouring boxes into seconds, starting at the given one: 1, 2 and 3 give 3600
    // + 120 + 3 = 3723.
    const auto seconds = [&c](int first) {
        return c.cbincolla[static_cast<std::size_t>(first)]->currentIndex() * 3600 +
               c.cbincolla[static_cast<std::size_t>(first + 1)]->currentIndex() * 60 +
               c.cbincolla[static_cast<std::size_t>(first + 2)]->currentIndex();
    };
    BandCopyRequest r;
    r.source = c.source;
    // All times are filled in, even those in disabled frames; use_first and repeat say which of
    // them the user asked for.
    r.use_first = c.chkincolla[0]->isChecked();
    r.first = seconds(0);
    r.repeat = c.chkincolla[1]->isChecked();
    r.interval = seconds(3);
    r.end = seconds(6);
    // The window stays open when the copy is not started, so the entries can be corrected and
    // tried again.
    if (band_copy_.start(r)) c.form->hide();
}

}  // namespace vorna

// The spot program's element properties and band copy windows.
#include "spot/elements/spot_element_windows_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/form.h"
#include "platform/forms/pictures.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/playlists/element_properties_ops.h"

namespace vorna {

namespace {

constexpr int kTemplateWorking = 3;  // element_template 3: the properties window's working element

QString caption(const LanguageTexts& t, int n) { return to_qstring(cut_and_trim(t.text(n))); }

}  // namespace

struct SpotElementWindowSet::BandCopyControls {
    QPointer<Form> form;
    std::array<QCheckBox*, 2> chkincolla{};
    std::array<Label*, 2> lbchkincolla{};
    std::array<QComboBox*, 9> cbincolla{};
    std::array<QFrame*, 3> frames{};
    QPushButton* okincolla = nullptr;
    std::int32_t source = -1;
};

SpotElementWindowSet::SpotElementWindowSet(SpotState& state, const SpotElementDescriber& describer,
                                           BreakSchedule& schedule, QWidget* main_window,
                                           SpotElementWindowServices services)
    : state_(state),
      describer_(describer),
      schedule_(schedule),
      main_(main_window),
      services_(std::move(services)),
      apply_(state.breaks, state.spot, schedule, describer, state.config.texts),
      band_copy_(state.breaks, state.spot.sequences_modified, state.config.texts),
      properties_(std::make_unique<PropertiesWindow>(static_cast<PropertiesWindowHost&>(*this), main_window)),
      band_(std::make_unique<BandCopyControls>()) {
    apply_.services().ask_yes_no = [this](const std::string& text, std::function<void(bool)> then) {
        if (services_.ask_yes_no) {
            services_.ask_yes_no(text, std::move(then));
        } else {
            then(false);
        }
    };
    BandCopyServices& b = band_copy_.services();
    b.warn = [this](const std::string& text) {
        if (services_.warn) {
            services_.warn(text);
        } else {
            write_debug_log(text);
        }
    };
    b.ask_clash = [this](const std::string& text, const std::vector<std::string>& buttons,
                         std::function<void(int)> then) {
        if (services_.ask_with_buttons) {
            services_.ask_with_buttons(text, buttons, std::move(then));
        } else {
            then(band_copy_answer::skip);
        }
    };
    b.ask_yes_no = apply_.services().ask_yes_no;
    b.next = [](std::function<void()> step) { QTimer::singleShot(0, [step = std::move(step)] { step(); }); };
    b.finished = [this] {
        breaks_changed(state_.breaks);
        if (ScheduleTabRefresh* tab = services_.schedule_tab ? services_.schedule_tab() : nullptr)
            tab->refresh_break_lists();
    };
}

SpotElementWindowSet::~SpotElementWindowSet() { delete band_->form.data(); }

// ---- the element properties window -----------------------------------------------------------------

const LanguageTexts& SpotElementWindowSet::texts() const { return state_.config.texts; }
const font_record& SpotElementWindowSet::display_font() const { return state_.config.font_table[1]; }
float SpotElementWindowSet::default_volume() const { return state_.config.studio_settings->default_volume; }

ElementDescription SpotElementWindowSet::describe(const playout_element& element) {
    return describer_.describe(element, 0);
}

// The apply-to choice lives in the settings record (+19280), so it survives a restart.
int SpotElementWindowSet::apply_to_choice() const {
    return state_.config.settings->spot_card_choices[7] == kApplyToCurrentOnly ? kApplyToCurrentOnly
                                                                               : kApplyToSameSpots;
}

void SpotElementWindowSet::set_apply_to_choice(int choice) {
    state_.config.settings->spot_card_choices[7] = choice;
}

void SpotElementWindowSet::open_properties_window(std::span<const SelectedItemRow> rows) {
    const playout_element* target = apply_.current_target();
    if (!target) {
        write_debug_log("open_properties_window: no current item");
        return;
    }
    rows_.assign(rows.begin(), rows.end());
    state_.spot.element_template[kTemplateWorking] = *target;
    const std::string title = cut_and_trim(read_field(target->title));
    properties_->open_properties_window(title, *target);
    properties_->set_apply_to_caption(cut_and_trim(state_.config.texts.text(666)) + " " + title);
}

void SpotElementWindowSet::confirm(const PropertiesChoices& choices, bool /*duration_shown*/,
                                   std::function<void(bool)> done) {
    apply_properties_choices(working_, choices, 0);
    PropertiesEdit edit;
    edit.properties = working_;
    edit.colour = state_.spot.element_template[kTemplateWorking].colour;
    edit.apply_to = apply_to_choice();
    edit.title = cut_and_trim(read_field(state_.spot.element_template[kTemplateWorking].title));
    apply_.services().set_duration = [this, choices](playout_element& e) {
        set_object_duration(e, choices.hours, choices.minutes, choices.seconds, *state_.config.settings);
    };
    apply_.confirm(edit, rows_, [this, done = std::move(done)](bool applied) {
        if (applied) refresh_tab();
        done(applied);
    });
}

void SpotElementWindowSet::refresh_tab() {
    if (ScheduleTabRefresh* tab = services_.schedule_tab ? services_.schedule_tab() : nullptr)
        tab->refresh_current_tab();
}

// ---- the windows not built yet ------------------------------------------------------------------------

void SpotElementWindowSet::open_break_properties(std::span<const std::int32_t>) {
    not_built_("Spot break properties window: build_sequence_properties_window");
}

void SpotElementWindowSet::hide_break_properties() {}

void SpotElementWindowSet::open_tails_window(std::int32_t, std::int32_t) {
    not_built_("Spot tails window: build_tails_window");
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
            if (f == 1) grid->addWidget(new QLabel(caption(t, 678), frame), 0, 0, 1, 3);
            const int unit_texts[3] = {54, 55, 712};
            for (int u = 0; u < 3; ++u) {
                grid->addWidget(new QLabel(caption(t, unit_texts[u]), frame), 1, u);
                auto* combo = new QComboBox(frame);
                combo->setObjectName(QString("cbincolla_%1").arg(f * 3 + u));
                for (int v = 0; v < (u == 0 ? 24 : 60); ++v)
                    combo->addItem(u == 0 ? QString::number(v) : QString("%1").arg(v, 2, 10, QChar('0')));
                grid->addWidget(combo, 2, u);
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
    c.frames[0]->setEnabled(c.chkincolla[0]->isChecked());
    for (int f = 1; f <= 2; ++f) {
        c.frames[static_cast<std::size_t>(f)]->setEnabled(c.chkincolla[1]->isChecked());
        c.frames[static_cast<std::size_t>(f)]->setVisible(c.chkincolla[1]->isChecked());
    }
}

void SpotElementWindowSet::open_band_copy(std::int32_t break_index) {
    auto& table = state_.breaks.sequence_table;
    if (break_index < 0 || static_cast<std::size_t>(break_index) >= table.size()) {
        const std::string text = cut_and_trim(state_.config.texts.text(512)) + "!";
        if (services_.warn) {
            services_.warn(text);
        } else {
            write_debug_log(text);
        }
        return;
    }
    build_band_copy_window();
    BandCopyControls& c = *band_;
    c.source = break_index;
    state_.spot.current_break = break_index;
    state_.spot.current_customer = 0;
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
    const auto seconds = [&c](int first) {
        return c.cbincolla[static_cast<std::size_t>(first)]->currentIndex() * 3600 +
               c.cbincolla[static_cast<std::size_t>(first + 1)]->currentIndex() * 60 +
               c.cbincolla[static_cast<std::size_t>(first + 2)]->currentIndex();
    };
    BandCopyRequest r;
    r.source = c.source;
    r.use_first = c.chkincolla[0]->isChecked();
    r.first = seconds(0);
    r.repeat = c.chkincolla[1]->isChecked();
    r.interval = seconds(3);
    r.end = seconds(6);
    if (band_copy_.start(r)) c.form->hide();
}

}  // namespace vorna

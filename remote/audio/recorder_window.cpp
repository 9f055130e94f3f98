// The manual recorder's window.
#include "remote/audio/recorder_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/colours.h"
#include "platform/forms/command_button.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/meter_style.h"
#include "platform/forms/pictures.h"
#include "platform/forms/text_fit.h"
#include "platform/text/language_texts.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/encoder_presets.h"
#include "remote/audio/meters_window.h"
#include "remote/settings/configuration_window.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/file_dialog_window.h"

namespace vorna {

namespace {

// Command numbers double as array positions: number minus 150 is the place in buttons_, so the
// file button 154 sits at 4. buttons_ has seven places and build_command_bar indexes it unchecked,
// so a number outside 150 to 156 in the table below would write outside the array.
constexpr int kFirstButton = 150;
constexpr colorref kBack = rgb(37, 37, 37);
constexpr colorref kPanel = rgb(20, 20, 20);
constexpr colorref kStripQuiet = rgb(100, 80, 100);

// One entry of the command bar: the command number, the picture's name and the number of the
// language text that serves as both caption and tool tip. The order of the table is the order on
// screen, left to right.
struct BarButton {
    int number;
    const char* picture;
    int caption;
};
constexpr BarButton kButtons[] = {{150, ":recorder", 513},
                                  {151, ":pausa", 863},
                                  {152, ":stop", 203},
                                  {153, ":suonasubito", 141},
                                  {154, ":filestandard-icona", 478},
                                  {155, ":audioeditor32", 516},
                                  {156, ":inviaconilmouse-icona", 580}};
// The position in this array is the combo row, and that row is what set_play_mode_choice receives.
// Reordering the texts therefore changes which mode a caption stands for.
constexpr int kPlayModeTexts[4] = {255, 861, 259, 260};

// A plain QWidget or QLabel does not fill its own background by default, so the colours set here
// would not show behind the text without the auto-fill flag.
void dark(QWidget* w, colorref back = kBack, colorref text = colour_white) {
    set_colours(w, back, text);
    w->setAutoFillBackground(true);
}

}  // namespace

// Nothing is built here and the recorder does not yet know of the window: build() registers it as
// the view. The recorder is held by reference and is used again in the destructor, so it has to
// outlive this object.
RecorderWindow::RecorderWindow(ManualRecorder& recorder, RecorderWindowContext context)
    : recorder_(recorder), c_(std::move(context)) {}

// The recorder lets go of the view first, so it cannot call into controls that are being deleted.
// form_ is a QPointer: when the owner window has already deleted the form it reads null and the
// delete does nothing.
RecorderWindow::~RecorderWindow() {
    recorder_.set_view(nullptr);
    delete form_.data();
}

// Without language texts each caption comes out empty and the window still builds.
std::string RecorderWindow::text(int n) const {
    return c_.texts ? cut_and_trim(c_.texts->text(n)) : std::string();
}

// Gives null for a number outside the bar (149 or 157), before the first build, and after the form
// with its buttons is gone. Callers test the result.
CommandButton* RecorderWindow::button(int number) const {
    if (number < kFirstButton || number >= kFirstButton + static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(number - kFirstButton)].data();
}

QWidget* RecorderWindow::file_button_face() const {
    CommandButton* b = button(154);
    return b ? b->face() : nullptr;
}

// The chosen path reaches the recorder by one of two ways: chosen_, filled by the save dialog's
// answer, or the tag of the file button's face, filled by the program's choosers. chosen_ goes
// first. Either source is emptied as it is read, so one choice is handed out once and the next
// file command does not find an old path.
std::optional<std::string> RecorderWindow::take_chosen_file() {
    if (!chosen_.empty()) return std::exchange(chosen_, std::string());
    QWidget* face = file_button_face();
    if (!face) return std::nullopt;
    const std::string path = cut_and_trim(tag(face));
    set_tag(face, "");
    if (path.empty()) return std::nullopt;
    return path;
}

// The path is stored before command 154 runs, because take_chosen_file can only hand it out during
// that command if it is already there.
void RecorderWindow::choose_file(const std::string& path) {
    chosen_ = path;
    recorder_.recorder_command(154);
}

// Without choosers the save dialog answers through the callback, and a cancelled dialog brings no
// path and runs no command. With choosers the answer comes back through the tag of the face whose
// handle is passed, so nothing can be opened until that button exists.
void RecorderWindow::open_file_chooser(const std::string& filter, const std::string& folder) {
    if (!c_.choosers) {
        open_file_dialog(form_.data(), text(478), filter, folder, true,
                         [this](std::optional<std::string> path) {
                             if (path) choose_file(*path);
                         });
        return;
    }
    QWidget* face = file_button_face();
    if (!face) return;
    CommonDialog& d = c_.choosers->mycdlg;
    d.filter = filter;
    d.init_dir = folder;
    // The dialog object belongs to the choosers and keeps its fields between uses; emptying the
    // name keeps an earlier file from being offered for this take.
    d.file_name.clear();
    d.flags = 0x80004;
    c_.choosers->SelectAndSaveFile(window_handle(face));
}

// Hides the window and leaves the recorder as it is, unlike
// cmdchiudiformregistratoremanuale_Click, which closes the recorder first.
void RecorderWindow::close_window() {
    if (form_) form_->hide();
}

// Sends the icon the down and up signals of a press with button 1, so a press by the program takes
// the route of the operator's click, including handlers attached by add_command_button. Before the
// window is built there is no icon, and the command goes straight to the recorder.
void RecorderWindow::press_button(int number) {
    if (CommandButton* b = button(number); b && b->icon()) {
        emit b->icon()->mouse_down(1, 0, 0, 0);
        emit b->icon()->mouse_up(1, 0, 0, 0);
    } else {
        recorder_.recorder_command(number);
    }
}

void RecorderWindow::post_click(int number) {
    if (CommandButton* b = button(number); b && b->icon()) vorna::post_click(b->icon());
}

// Lays the buttons out by hand: left starts at 4 and grows by the face width plus 8 for each one.
// Its final value becomes the bar's fixed width, so another table entry widens the bar without
// further changes.
QWidget* RecorderWindow::build_command_bar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    dark(bar);
    int left = 4;
    for (const BarButton& entry : kButtons) {
        auto* b = new CommandButton(entry.number, bar);
        buttons_[static_cast<std::size_t>(entry.number - kFirstButton)] = b;
        set_picture(b->icon(), entry.picture, 32);
        const QString caption = to_qstring(text(entry.caption));
        b->set_caption_text(caption);
        b->icon()->setToolTip(caption);
        b->caption()->setToolTip(caption);
        place_command_button(b, left, 4, 0);
        // Either the program's command bars take the button or it is wired here, not both; a
        // second connection would run the command twice for one press.
        if (c_.add_command_button) {
            c_.add_command_button(b);
        } else {
            style_command_button(b);
            // The number is copied because the handler runs long after the loop, and it is
            // captured by value for the same reason.
            const int number = entry.number;
            QObject::connect(b, &CommandButton::mouse_down, bar, [this, number](int button, int, int, int) {
                if (button == 1) guarded("cmdmain_MouseDown", [&] { recorder_.recorder_command(number); });
            });
        }
        left += CommandButton::kFaceWidth + 8;
    }
    bar->setFixedSize(left, CommandButton::kFaceHeight + CommandButton::kCaptionHeight + 10);
    return bar;
}

// Creates the controls once, as children of the form or its panels, so deleting the form deletes
// them too. The raw pointers kept in the members are valid as long as the form is.
void RecorderWindow::build() {
    form_ = new Form("formregistratoremanuale", c_.owner);
    form_->setWindowTitle(to_qstring(text(513)));
    form_->setWindowIcon(picture_icon(":registratore24", 24));
    dark(form_);
    // Cancelling the close keeps the form and its controls alive for the next opening; the title
    // bar's close thus does the same as the close button.
    form_->set_close_handler([this](bool& cancel) {
        cancel = true;
        guarded("formregistratoremanuale_Close", [&] { cmdchiudiformregistratoremanuale_Click(); });
    });
    auto* outer = new QVBoxLayout(form_);

    // The elapsed time and the levels.
    auto* top = new QHBoxLayout;
    // The dark panels behind the time and the levels.
    auto* time_panel = make_control<QFrame>(form_, "lbrecsottodurata");
    dark(time_panel, kPanel);
    auto* time_layout = new QVBoxLayout(time_panel);
    auto* lbrecmdurata = make_control<QLabel>(time_panel, "lbrecmdurata", to_qstring(text(279)));
    dark(lbrecmdurata, kPanel);
    recmdurata_ = make_control<QLabel>(time_panel, "recmdurata", QStringLiteral("-:--:--"));
    dark(recmdurata_, kPanel);
    set_font_size(recmdurata_, 18);
    time_layout->addWidget(lbrecmdurata);
    time_layout->addWidget(recmdurata_);
    top->addWidget(time_panel);

    auto* level_panel = make_control<QFrame>(form_, "lbrecsottovumeter");
    dark(level_panel, kPanel);
    auto* levels = new QGridLayout(level_panel);
    auto* lbvumeter = make_control<QLabel>(level_panel, "lbvumeterrecordermanuale", to_qstring(text(543)));
    dark(lbvumeter, kPanel);
    levels->addWidget(lbvumeter, 0, 0, 1, 3);
    const colorref bar_back = c_.studio ? static_cast<colorref>(c_.studio->meter_back_colour) : colour_black;
    colorref bar_colour = c_.studio ? static_cast<colorref>(c_.studio->meter_bar_colour) : colour_green;
    // With both colours 0, for example, the bar would be drawn in its own background colour and
    // the level could not be seen.
    if (bar_colour == bar_back) bar_colour = colour_green;  // a studio block without colours
    // Side 0 makes strip 0, letter 2 and meter 4 in grid row 1; side 1 makes strip 1, letter 4 and
    // meter 5 in row 3. Row 2 stays free for the scale, which takes label index 3.
    // set_meter_label_colour depends on the strip index being the meter number minus 4.
    for (int side = 0; side < 2; ++side) {
        QLabel* strip = lbmeterrecordermanuale_.create(side, level_panel);
        strip->setFixedSize(6, 12);
        dark(strip, kStripQuiet);
        QLabel* letter =
            lbmeterrecordermanuale_.create(side == 0 ? 2 : 4, level_panel, side == 0 ? "L" : "R");
        dark(letter, kPanel);
        QProgressBar* bar = vumeter_.create(4 + side, level_panel);
        bar->setRange(0, kMeterMaximum);
        bar->setTextVisible(false);
        bar->setFixedHeight(12);
        bar->setMinimumWidth(220);
        set_meter_style(bar, bar_back, bar_colour);
        const int row = side == 0 ? 1 : 3;
        levels->addWidget(letter, row, 0);
        levels->addWidget(strip, row, 1);
        levels->addWidget(bar, row, 2);
    }
    QLabel* scale = lbmeterrecordermanuale_.create(
        3, level_panel, "  -20 -10         -6                  -3               0dB");
    dark(scale, kPanel);
    set_font_size(scale, 6);
    levels->addWidget(scale, 2, 2);
    top->addWidget(level_panel, 1);
    outer->addLayout(top);

    // The input device of card 8.
    auto* input = new QHBoxLayout;
    auto* lbregistratoremanuale =
        make_control<QLabel>(form_, "lbregistratoremanuale", to_qstring(text(372) + ":"));
    dark(lbregistratoremanuale);
    input->addWidget(lbregistratoremanuale);
    // Without device combos the row holds its label alone and cbaudioselect_ stays null, which is
    // why later uses test it.
    if (c_.combos) {
        cbaudioselect_ = c_.combos->create_combo(card_index::recorder_input, form_);
        input->addWidget(cbaudioselect_, 1);
        QLabel* card_label = c_.combos->create_card_label(card_index::recorder_input, form_);
        dark(card_label);
        input->addWidget(card_label);
        input->addWidget(c_.combos->create_card_button(card_index::recorder_input, form_, text(897)));
        auto* prelisten = make_control_at<QPushButton>(form_, "cmdpreascoltomixer",
                                                       card_index::recorder_input, to_qstring(text(101)));
        QObject::connect(prelisten, &QPushButton::clicked, form_, [this] {
            guarded("cmdpreascoltomixer_Click",
                    [&] { c_.combos->cmdpreascoltomixer_Click(card_index::recorder_input); });
        });
        input->addWidget(prelisten);
    }
    outer->addLayout(input);

    // The take's file.
    auto* lbrecmfile = make_control<QLabel>(form_, "lbrecmfile", to_qstring(text(134)));
    dark(lbrecmfile);
    outer->addWidget(lbrecmfile);
    labelrecmnomecartella_ = make_control<QLabel>(form_, "labelrecmnomecartella");
    dark(labelrecmnomecartella_);
    // A long folder does not widen the window (the whole path is its tool tip).
    labelrecmnomecartella_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    keep_size_elide_text(labelrecmnomecartella_);
    outer->addWidget(labelrecmnomecartella_);
    labelrecmnomefile_ = make_control<QLabel>(form_, "labelrecmnomefile");
    dark(labelrecmnomefile_, kBack, colour_green);
    set_font_size(labelrecmnomefile_, 10);
    labelrecmnomefile_->setToolTip(to_qstring(text(49)));
    outer->addWidget(labelrecmnomefile_);

    outer->addWidget(build_command_bar(form_));

    // Encoder, trims, play mode.
    auto* options = new QGridLayout;
    labelprofilorecm_ = make_control<QLabel>(form_, "labelprofilorecm", QStringLiteral("Codec:"));
    dark(labelprofilorecm_);
    listaprofilirecm_ = make_control<QComboBox>(form_, "listaprofilirecm");
    // The span is copied into the describing function, but it only views the presets: their
    // storage must last as long as the function may be called.
    const std::span<const encoder_preset> presets = c_.presets;
    riempicbcodec(window_handle(listaprofilirecm_), presets,
                  c_.studio ? c_.studio->recorder_preset : recorder_.preset(), false, false,
                  [presets](int n) { return descriviencoder(presets, n); });
    // activated fires for the operator's choice and not for setCurrentIndex, so recorder_changed
    // can move the selection without calling back into the recorder. The preset number is read
    // from the item's data, since the row need not equal it.
    QObject::connect(listaprofilirecm_, &QComboBox::activated, form_, [this](int index) {
        guarded("listaprofilirecm_Click",
                [&] { recorder_.listaprofilirecm_Click(listaprofilirecm_->itemData(index).toInt()); });
    });
    options->addWidget(labelprofilorecm_, 0, 0);
    options->addWidget(listaprofilirecm_, 0, 1, 1, 2);

    const CheckWithCaption start = make_check_box(form_, "chksilenzioinizio", to_qstring(text(568)));
    chksilenzioinizio_ = start.box;
    dark(start.caption);
    // clicked, unlike toggled, is not emitted by setChecked, so the refresh in recorder_changed
    // does not store the setting again. The end trim below relies on the same.
    QObject::connect(start.box, &QCheckBox::clicked, form_, [this](bool on) {
        guarded("chksilenzioinizio_Click", [&] { recorder_.chksilenzioinizio_Click(on); });
    });
    const CheckWithCaption end = make_check_box(form_, "chksilenziofine", to_qstring(text(569)));
    chksilenziofine_ = end.box;
    dark(end.caption);
    QObject::connect(end.box, &QCheckBox::clicked, form_, [this](bool on) {
        guarded("chksilenziofine_Click", [&] { recorder_.chksilenziofine_Click(on); });
    });
    auto* start_row = new QHBoxLayout;
    start_row->addWidget(start.box);
    start_row->addWidget(start.caption, 1);
    auto* end_row = new QHBoxLayout;
    end_row->addWidget(end.box);
    end_row->addWidget(end.caption, 1);
    options->addLayout(start_row, 1, 0, 1, 3);
    options->addLayout(end_row, 2, 0, 1, 3);
    recmsilenzio_ = make_control<QSlider>(form_, "recmsilenzio", Qt::Horizontal);
    recmsilenzio_->setRange(1, 5);
    recmsilenzio_->setTickInterval(1);
    recmsilenzio_->setTickPosition(QSlider::TicksBelow);
    recmsilenzio_->setPageStep(1);
    // valueChanged also fires when the program moves the slider, hence the test; recorder_changed
    // wraps its own move in set_by_program. The range is set before this connection, so the first
    // step from 0 up to the minimum of 1 reaches no handler.
    QObject::connect(recmsilenzio_, &QSlider::valueChanged, form_, [this](int v) {
        if (!changed_by_program(recmsilenzio_))
            guarded("recmsilenzio_Scroll", [&] { recorder_.recmsilenzio_Scroll(v); });
    });
    lbrecmsilenzio_ = make_control<QLabel>(form_, "lbrecmsilenzio");
    dark(lbrecmsilenzio_);
    options->addWidget(recmsilenzio_, 3, 0, 1, 2);
    options->addWidget(lbrecmsilenzio_, 3, 2);

    lbrecinviaconilmouse_ = make_control<QLabel>(form_, "lbrecinviaconilmouse", to_qstring(text(472)));
    dark(lbrecinviaconilmouse_);
    cbinviaconilmouse_ = make_control<QComboBox>(form_, "cbinviaconilmouse");
    for (int i = 0; i < 4; ++i) cbinviaconilmouse_->addItem(to_qstring(text(kPlayModeTexts[i])), i);
    QObject::connect(cbinviaconilmouse_, &QComboBox::activated, form_, [this](int index) {
        guarded("cbinviaconilmouse_Click", [&] { recorder_.set_play_mode_choice(index); });
    });
    options->addWidget(lbrecinviaconilmouse_, 4, 0);
    options->addWidget(cbinviaconilmouse_, 4, 1, 1, 2);
    outer->addLayout(options);

    auto* close = make_control<QPushButton>(form_, "cmdchiudiformregistratoremanuale", to_qstring(text(2)));
    QObject::connect(close, &QPushButton::clicked, form_, [this] {
        guarded("cmdchiudiformregistratoremanuale_Click", [&] { cmdchiudiformregistratoremanuale_Click(); });
    });
    outer->addWidget(close, 0, Qt::AlignRight);
    // Registered last: recorder_changed tests the form but dereferences most controls without a
    // test, so a refresh arriving halfway through the build would meet null pointers.
    recorder_.set_view(this);
}

void RecorderWindow::crea_form_registratoremanuale(playout_element& work, int target_list,
                                                   int target_position) {
    // An exception from any step below ends in the debug log and the caller gets no sign of it;
    // when it comes before show(), the window is not brought up by this call.
    try {
        if (!form_) {
            // 1 to 3: the first opening takes the studio's defaults, as the controls' procedures store them.
            build();
            recorder_.take_studio_defaults();
            // Setting the index in code does not emit activated, so the recorder is told the
            // choice separately in the next line.
            cbinviaconilmouse_->setCurrentIndex(0);
            recorder_.set_play_mode_choice(0);
        }
        // 4, 6 to 11.
        recorder_.open(work, target_list, target_position);
        // 5. The input devices of card 8.
        if (c_.combos) {
            // The list is refilled before the input is started below, so that cbaudioselect_Click
            // works on the current devices.
            c_.combos->riempicbaudioin(card_index::recorder_input, c_.mix_and_webcast_inputs,
                                       c_.mix_and_webcast_inputs);
            c_.combos->relabel_card(card_index::recorder_input);
        }
        // 12. The chosen input starts again on the new mixer, even when the choice did not change.
        if (c_.combos && cbaudioselect_) {
            set_tag(cbaudioselect_, "1");
            c_.combos->cbaudioselect_Click(card_index::recorder_input);
        }
        // The refresh comes before the sizing, so that the first size fits the real texts and the
        // controls that are visible for this element.
        recorder_changed();
        // The size is fitted for the first showing only; later openings keep the size the operator
        // gave the window.
        if (!form_->isVisible() && !shown_once_) form_->adjustSize();
        shown_once_ = true;
        form_->show();
        form_->raise();
    } catch (...) {
        write_debug_log("Error on crea_form_registratoremanuale " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// Serves both the close button and the form's close handler. The recorder is closed even when no
// form exists.
void RecorderWindow::cmdchiudiformregistratoremanuale_Click() {
    recorder_.close();
    if (form_) form_->hide();
}

// Reads the whole state from the recorder each time instead of being told what changed, so it may
// be called at any moment and as often as needed. Before the build it does nothing.
void RecorderWindow::recorder_changed() {
    if (!form_) return;
    // The text is set only when it differs, which spares the label a needless update on frequent
    // refreshes such as the running time.
    const auto set_text = [](QLabel* label, const std::string& t) {
        const QString q = to_qstring(t);
        if (label && label->text() != q) label->setText(q);
    };
    set_text(labelrecmnomecartella_, local_path(recorder_.folder()));
    labelrecmnomecartella_->setToolTip(labelrecmnomecartella_->text());
    set_text(labelrecmnomefile_, recorder_.file_name());
    set_tag(labelrecmnomefile_, recorder_.target());
    set_text(recmdurata_, recorder_.duration());
    set_text_colour(recmdurata_, recorder_.duration_colour_now());
    // 150 shows recording and 151 shows paused. The look is redrawn only when the state differs
    // from the button's.
    for (int n : {150, 151}) {
        CommandButton* b = button(n);
        if (!b) continue;
        const bool on = n == 150 ? recorder_.recording() : recorder_.paused();
        if (b->toggled() != on) {
            b->set_toggled(on);
            show_toggle_state(b);
        }
    }
    // Codec and input device are locked while a take is being recorded and come back with the
    // first refresh after it.
    listaprofilirecm_->setEnabled(!recorder_.recording());
    if (cbaudioselect_) cbaudioselect_->setEnabled(!recorder_.recording());
    // findData gives -1 for a preset that is not in the list; the combo then keeps its present
    // row.
    const int at = listaprofilirecm_->findData(recorder_.preset());
    if (at >= 0 && at != listaprofilirecm_->currentIndex()) listaprofilirecm_->setCurrentIndex(at);
    // The trims and the silence seconds as the settings hold them (the captions follow their boxes).
    const settings_record& s = recorder_.settings();
    // The two flags are read differently: any non-zero value ticks the start trim, while the end
    // trim needs exactly 1. A stored 2 would tick the first box and not the second.
    chksilenzioinizio_->setChecked(s.recorder_silence_start != 0);
    chksilenziofine_->setChecked(s.recorder_silence_end == 1);
    // A stored value outside 1 to 5 is shown at the nearest end, so 9 puts the slider at 5, and
    // the setting itself is left untouched because the move counts as the program's.
    if (recmsilenzio_->value() != s.recorder_silence_threshold)
        set_by_program(recmsilenzio_,
                       [&] { recmsilenzio_->setValue(std::clamp(s.recorder_silence_threshold, 1, 5)); });
    // The number comes from the slider after the move above, so the label agrees with the slider
    // even when the setting was out of range.
    set_text(lbrecmsilenzio_, text(712) + " " + std::to_string(recmsilenzio_->value()));
    set_text_colour(lbrecmsilenzio_, s.recorder_silence_end == 1 ? colour_green : colour_grey_caption);
    // 13. A file element is recorded again: no other codec, and it stays where it is.
    const bool file = recorder_.editing_file_element();
    labelprofilorecm_->setVisible(!file);
    listaprofilirecm_->setVisible(!file);
    lbrecinviaconilmouse_->setVisible(!file);
    cbinviaconilmouse_->setVisible(!file);
    // The file and insert buttons are disabled rather than hidden, so the bar keeps its layout.
    for (int n : {154, 156}) enable_command_button(button(n), file ? 0 : 1);
}

// A meter without a bar, or one asked for before the build, reads 0.
int RecorderWindow::meter_value(int meter) {
    QProgressBar* bar = vumeter_(meter);
    return bar ? bar->value() : 0;
}

// QProgressBar ignores a value outside its range, so without the clamp a level above the maximum
// would leave the bar at its previous reading instead of at the top.
void RecorderWindow::set_meter_value(int meter, int value) {
    if (QProgressBar* bar = vumeter_(meter)) bar->setValue(std::clamp(value, 0, kMeterMaximum));
}

// Meters 4 and 5 map to strips 0 and 1. The same label array also holds the letters and the scale
// at 2 to 4, so a meter number of 6 would colour the letter L.
void RecorderWindow::set_meter_label_colour(int meter, std::uint32_t back_colour) {
    if (QLabel* strip = lbmeterrecordermanuale_(meter - 4)) set_back_colour(strip, back_colour);
}

}  // namespace vorna

// The podcast panel's controls and their event procedures.
#include "remote/podcast/podcast_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/forms/colours.h"
#include "platform/forms/controls.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "platform/text/local_path.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/encoder_presets.h"

namespace vorna {

namespace {

// Builds the podcast panel out of Qt widgets and keeps it in step with the settings record that
// PodcastPanel owns. The constructor creates the widgets, fills them through show_controls and
// only then registers the window as the panel's view. From there data runs two ways: the
// operator's choices go from the slots into the panel's settings or to the panel's own methods,
// and the panel's display calls change the labels, the bar and the button. The plug-in list takes
// a separate path, filled at the first show or by show_settings. Clicks on the bar and on the
// option captions arrive through eventFilter, since those widgets have no click signal.
QString q(const std::string& s) { return to_qstring(s); }

}  // namespace

// The text is trimmed so that callers can append ":" or a weekday without padding in between.
std::string PodcastWindow::text(int n) const { return cut_and_trim(texts_.text(n)); }

// The panel and the texts are kept as references and the presets as a span, so all three must
// outlive the window. Widgets get a Qt parent, which deletes them; the members only point at them.
PodcastWindow::PodcastWindow(PodcastPanel& panel, const LanguageTexts& texts,
                             std::span<const encoder_preset> presets, QWidget* parent)
    : QWidget(parent), panel_(panel), texts_(texts), presets_(presets), iml_(make_iml()) {
    name_control(this, "frpodcastpannello");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(4);

    // The render clock and the element being rendered on its black band.
    auto* clock_row = new QHBoxLayout;
    clock_row->addWidget(make_control<QLabel>(this, "lbduratapodcast", q(text(499))));
    clock_ = make_control<QLabel>(this, "lbduratapodcast2");
    QFont digital("DS-Digital");
    digital.setPointSize(18);
    clock_->setFont(digital);
    set_colours(clock_, colour_black, colour_green);
    clock_->setAutoFillBackground(true);
    clock_->setMinimumWidth(120);
    clock_row->addWidget(clock_);
    clock_row->addStretch(1);
    v->addLayout(clock_row);

    auto* band = make_control<QWidget>(this, "lbpodcastnero");
    band->setAutoFillBackground(true);
    set_back_colour(band, colour_black);
    band->setMinimumSize(372, 56);
    auto* band_row = new QHBoxLayout(band);
    band_row->setContentsMargins(2, 2, 2, 2);
    // The picture and both text labels are children of the band, not of the window, so a label
    // without colours of its own lets the band's black show through.
    picture_ = make_control<QLabel>(band, "imgprgpodcast");
    picture_->setFixedSize(34, 34);
    band_row->addWidget(picture_);
    auto* texts_col = new QVBoxLayout;
    element_ = make_control<QLabel>(band, "lbprgpodcast");
    element_->setWordWrap(true);
    element_->setMinimumWidth(336);
    properties_ = make_control<QLabel>(band, "lbprgpodcastproprieta");
    texts_col->addWidget(element_);
    texts_col->addWidget(properties_);
    band_row->addLayout(texts_col, 1);
    v->addWidget(band);
    progress_ = make_control<QProgressBar>(this, "prgpodcast");
    progress_->setTextVisible(false);
    progress_->setMinimumWidth(370);
    // The idle bar is 0 of 1 and not 0 of 0, because Qt draws a bar whose range is 0 to 0 as a
    // moving busy indicator.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->installEventFilter(this);
    v->addWidget(progress_);

    // Codec and speed.
    auto* grid = new QGridLayout;
    grid->addWidget(make_control<QLabel>(this, "lbfreditapodcastcodec", QStringLiteral("Codec:")), 0, 0);
    codec_ = make_control<QComboBox>(this, "cbcfgcodecpodcast");
    grid->addWidget(codec_, 0, 1);
    grid->addWidget(make_control<QLabel>(this, "lbfreditapodcastvelocita", q(text(1212) + ":")), 0, 2);
    speed_ = make_control<QComboBox>(this, "cbcfgpodcastvelocita");
    // The position in this list is the value stored in podcast_speed: 0 for this entry, 1 for
    // "4X". Reordering the entries would change what saved settings mean.
    speed_->addItem(q(text(1165)));
    speed_->addItem(QStringLiteral("4X"));
    grid->addWidget(speed_, 0, 3);
    // The folder.
    grid->addWidget(make_control<QLabel>(this, "lbcartellapodcast", q(text(1223) + ":")), 1, 0);
    folder_ = make_control<QLabel>(this, "lbcartellapodcast2");
    folder_->setWordWrap(true);
    folder_->setAutoFillBackground(true);
    set_colours(folder_, colour_black, colour_green);
    grid->addWidget(folder_, 1, 1, 1, 2);
    folder_button_ = make_control<QPushButton>(this, "cmdcartellapodcast");
    set_picture(folder_button_, ":cartella", 24);
    grid->addWidget(folder_button_, 1, 3);
    v->addLayout(grid);

    // The name options.
    const std::string weekday = format_date(app_clock().now(), "dddd");
    // Caption i belongs to bit i of podcast_options, so the order here must stay in step with the
    // stored bits.
    const std::string captions[4] = {text(1069) + " " + weekday, text(1070), text(1071), text(505)};
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        options_[static_cast<std::size_t>(i)] = make_control_at<QCheckBox>(this, "chkcfgpodcast", i);
        option_labels_[static_cast<std::size_t>(i)] =
            make_control_at<QLabel>(this, "lbchkcfgpodcast", i, q(captions[i]));
        row->addWidget(options_[static_cast<std::size_t>(i)]);
        row->addWidget(option_labels_[static_cast<std::size_t>(i)], 1);
        v->addLayout(row);
        // The signal is clicked and not toggled: setChecked in show_controls does not emit it, so
        // loading the settings never runs the handler that writes them.
        connect(options_[static_cast<std::size_t>(i)], &QCheckBox::clicked, this,
                [this, i] { guarded("chkcfgpodcast_Click", [&] { chkcfgpodcast_Click(i); }); });
        // A QLabel has no click signal; the filter lets a press on the caption act on its check
        // box.
        option_labels_[static_cast<std::size_t>(i)]->installEventFilter(this);
    }

    // The DSP plug-in.
    v->addWidget(make_control<QLabel>(this, "lbpodcastplugin", QStringLiteral("DSP Plugin:")));
    auto* dsp = new QHBoxLayout;
    plugins_ = make_control<QComboBox>(this, "cbpodcastplugin");
    dsp->addWidget(plugins_, 1);
    auto* configure = make_control<QPushButton>(this, "cmdpodcastplugin");
    set_picture(configure, ":configura", 24);
    configure->setToolTip(q(text(19)));
    dsp->addWidget(configure);
    auto* remove = make_control<QPushButton>(this, "cmdremovepodcastdsp");
    set_picture(remove, ":rimuovioggetto32", 24);
    dsp->addWidget(remove);
    v->addLayout(dsp);

    // The scope and the button.
    auto* last = new QHBoxLayout;
    scope_ = make_control<QComboBox>(this, "cbcfgpodcastquanti");
    // As with the speed, the list position is the stored value, here of podcast_count: 0 for the
    // first entry, 1 for the second.
    scope_->addItem(q(text(1213)));
    scope_->addItem(q(text(1214)));
    last->addWidget(scope_, 1);
    ok_ = make_control<QPushButton>(this, "okcreapodcast", q(text(1211)));
    last->addWidget(ok_);
    v->addLayout(last);
    v->addStretch(1);

    // Wraps a member function as a slot that runs inside guarded under the given procedure name.
    // Only the pointer to the name is captured, so it must be a string literal or live as long as
    // the connection. The slot takes no arguments; Qt drops the index or checked flag that the
    // signal carries.
    const auto on = [this](const char* name, auto f) {
        return [this, name, f] { guarded(name, [&] { (this->*f)(); }); };
    };
    // A combo box emits activated only for a choice by the operator, not for setCurrentIndex or
    // clear, so refilling the lists does not write back into the settings.
    connect(codec_, qOverload<int>(&QComboBox::activated), this,
            on("cbcfgcodecpodcast_Click", &PodcastWindow::cbcfgcodecpodcast_Click));
    connect(speed_, qOverload<int>(&QComboBox::activated), this,
            on("cbcfgpodcastvelocita_Click", &PodcastWindow::cbcfgpodcastvelocita_Click));
    connect(scope_, qOverload<int>(&QComboBox::activated), this,
            on("cbcfgpodcastquanti_Click", &PodcastWindow::cbcfgpodcastquanti_Click));
    connect(plugins_, qOverload<int>(&QComboBox::activated), this,
            on("cbpodcastplugin_Click", &PodcastWindow::cbpodcastplugin_Click));
    connect(folder_button_, &QPushButton::clicked, this,
            on("cmdcartellapodcast_Click", &PodcastWindow::cmdcartellapodcast_Click));
    connect(configure, &QPushButton::clicked, this,
            on("cmdpodcastplugin_Click", &PodcastWindow::cmdpodcastplugin_Click));
    connect(remove, &QPushButton::clicked, this,
            on("cmdremovepodcastdsp_Click", &PodcastWindow::cmdremovepodcastdsp_Click));
    connect(ok_, &QPushButton::clicked, this, on("okcreapodcast_Click", &PodcastWindow::okcreapodcast_Click));
    // The plug-in list opens every plug-in's library: it is filled when the panel is first shown.
    show_controls();
    // Registered last, since the panel may call the view from here on and those calls use the
    // labels, bar and button made above.
    panel_.set_view(this);
}

PodcastWindow::~PodcastWindow() {
    // The panel lets go of the view first, so it cannot call into a window that is being taken
    // apart.
    panel_.set_view(nullptr);
    // The pointer is a QPointer and turns null when the operator closes the settings window, which
    // deletes itself. Only one that is still open is deleted here, while the panel reference its
    // spin boxes use is still there.
    if (plugin_settings_) delete plugin_settings_.data();
}

// Refills everything, the plug-in list too, even when that list has been filled before.
void PodcastWindow::show_settings() {
    show_controls();
    // 5.
    list_plugins();
}

void PodcastWindow::list_plugins() {
    filling_ = true;
    // The panel's refresh comes first, because show_plugins only copies the entries the panel
    // holds at that moment.
    panel_.refreshplugindsp();
    show_plugins();
    plugins_listed_ = true;
    filling_ = false;
}

void PodcastWindow::showEvent(QShowEvent* event) {
    // Skipped when show_settings has already filled the list, so a later hide and show does not
    // scan the plug-ins again.
    if (!plugins_listed_) list_plugins();
    QWidget::showEvent(event);
}

// Can be called again at any time: the codec list is cleared and rebuilt, while the other controls
// keep their entries and only change their selection, text or tick.
void PodcastWindow::show_controls() {
    filling_ = true;
    const settings_record& s = panel_.settings();
    // 1. Two-channel presets, WAV included.
    codec_->clear();
    for (std::size_t n = 0; n < presets_.size(); ++n) {
        const encoder_preset& row = presets_[n];
        if (read_field(row.name).empty() || row.channels != 2) continue;
        const PresetFamily family = preset_family(static_cast<int>(n));
        if (family == PresetFamily::none || family == PresetFamily::video) continue;
        if (read_field(row.name) == "OGG") continue;
        // The preset's index travels as item data because skipped rows make list positions differ
        // from it. If presets 0 and 1 are skipped, preset 2 stands at position 0 with data 2.
        codec_->addItem(q(descriviencoder(presets_, static_cast<int>(n))), static_cast<int>(n));
        if (static_cast<int>(n) == s.podcast_encoder) codec_->setCurrentIndex(codec_->count() - 1);
    }
    // 2.
    speed_->setCurrentIndex(s.podcast_speed == 1 ? 1 : 0);
    scope_->setCurrentIndex(s.podcast_count == 1 ? 1 : 0);
    // 3.
    const std::string folder = cut_and_trim(read_field(s.podcast_folder));
    folder_->setText(q(folder));
    folder_->setToolTip(q(folder));
    // 4.
    for (int i = 0; i < 4; ++i) {
        // Bit i ticks box i: a stored 5 (binary 101) ticks boxes 0 and 2 and clears 1 and 3.
        options_[static_cast<std::size_t>(i)]->setChecked((s.podcast_options >> i) & 1);
        colour_option(i);
    }
    filling_ = false;
}

void PodcastWindow::show_plugins() {
    plugins_->clear();
    // The entries are added in the panel's order, which choose_plugin relies on when it is handed
    // a list position.
    for (const std::string& e : panel_.plugin_entries()) plugins_->addItem(q(e));
    plugins_->setCurrentIndex(panel_.chosen_plugin_entry());
    plugins_->setToolTip(q(cut_and_trim(read_field(panel_.settings().podcast_dsp_plugin))));
}

// Reads the box itself, so it has to be called after the tick has changed.
void PodcastWindow::colour_option(int i) {
    set_text_colour(option_labels_[static_cast<std::size_t>(i)],
                    options_[static_cast<std::size_t>(i)]->isChecked() ? colour_green : colour_grey_caption);
}

void PodcastWindow::show_expanding(const std::string& t) {
    picture_->clear();
    element_->setText(q(t));
    element_->setToolTip({});
    set_colours(element_, rgb(180, 0, 0), colour_white);
    properties_->clear();
    properties_->setToolTip({});
    // The label may still carry the back colour of the last element shown, which would stand out
    // as an empty coloured strip on the band.
    set_back_colour(properties_, colour_black);
}

void PodcastWindow::show_element(const std::string& line, const std::string& extra, int picture,
                                 std::uint32_t back, std::uint32_t fore) {
    const QPixmap image = iml_.pixmap(picture);
    // A picture number without an image gives a null pixmap; the label is cleared so the previous
    // element's picture does not stay.
    if (image.isNull()) {
        picture_->clear();
    } else {
        picture_->setPixmap(image);
    }
    element_->setText(q(line));
    element_->setToolTip(q(extra));
    properties_->setText(q(extra));
    properties_->setToolTip(q(extra));
    set_colours(element_, back, fore);
    set_colours(properties_, back, fore);
}

void PodcastWindow::show_progress(int value, int maximum) {
    // The maximum is raised to at least 1 to avoid Qt's busy indicator, and the value is clamped
    // because QProgressBar ignores one outside its range. With value 12 and maximum 10 the bar
    // shows full instead of staying where it was.
    progress_->setRange(0, std::max(1, maximum));
    progress_->setValue(std::clamp(value, 0, std::max(1, maximum)));
}

void PodcastWindow::show_clock(const std::string& t) { clock_->setText(q(t)); }

void PodcastWindow::set_button_caption(const std::string& caption) { ok_->setText(q(caption)); }

void PodcastWindow::reset_display() {
    element_->clear();
    element_->setToolTip({});
    properties_->clear();
    properties_->setToolTip({});
    // Both labels show the band behind them again.
    for (QLabel* label : {element_, properties_}) {
        // An empty palette removes the label's own colours, and without the automatic fill it
        // paints no background.
        label->setPalette(QPalette());
        label->setAutoFillBackground(false);
    }
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

void PodcastWindow::cbcfgcodecpodcast_Click() {
    // With nothing selected the item data would be invalid and toInt would give 0, silently
    // choosing preset 0; the check keeps the stored preset instead.
    if (codec_->currentIndex() >= 0) panel_.settings().podcast_encoder = codec_->currentData().toInt();
}

void PodcastWindow::cbcfgpodcastvelocita_Click() { panel_.settings().podcast_speed = speed_->currentIndex(); }

void PodcastWindow::cbcfgpodcastquanti_Click() { panel_.settings().podcast_count = scope_->currentIndex(); }

void PodcastWindow::chkcfgpodcast_Click(int i) {
    // A reference into the settings, so the change is stored at once. From 5, ticking box 1 gives
    // 5 | 2 = 7, and then clearing box 0 gives 7 & ~1 = 6; the other bits stay as they are.
    std::int32_t& bits = panel_.settings().podcast_options;
    if (options_[static_cast<std::size_t>(i)]->isChecked()) {
        bits |= 1 << i;
    } else {
        bits &= ~(1 << i);
    }
    colour_option(i);
}

void PodcastWindow::cmdcartellapodcast_Click() {
    auto* d = new QFileDialog(this);
    d->setObjectName("mycdlg");
    // The dialog is opened without waiting and outlives this call, so it deletes itself when
    // closed. A cancelled dialog emits no fileSelected and the folder stays unchanged.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly, true);
    d->setWindowTitle(q(text(1223)));  // the podcast folder's own label, "Output folder"
    d->setDirectory(q(local_path(cut_and_trim(read_field(panel_.settings().podcast_folder)))));
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        guarded("cmdcartellapodcast_Click", [&] {
            std::string folder = from_qstring(chosen);
            if (folder.empty()) return;
            // The stored folder ends in a slash, added only when missing: "/home/a" becomes
            // "/home/a/", while "/" stays as it is.
            if (folder.back() != '/') folder += '/';
            folder_->setText(q(folder));
            folder_->setToolTip(q(folder));
            write_field(panel_.settings().podcast_folder, folder);
        });
    });
    d->open();
}

void PodcastWindow::cbpodcastplugin_Click() {
    panel_.choose_plugin(plugins_->currentIndex());
    // The tool tip is read back from the settings after choose_plugin, so it shows what is stored
    // then and not the list's caption.
    plugins_->setToolTip(q(cut_and_trim(read_field(panel_.settings().podcast_dsp_plugin))));
}

void PodcastWindow::cmdpodcastplugin_Click() {
    // The plug-in is started on demand, since its controls can only be read from a running one. If
    // the panel still has none afterwards, no window opens.
    if (!panel_.plugin()) panel_.rundspplugin();
    DspPlugin* plugin = panel_.plugin();
    if (!plugin) return;
    // At most one settings window exists; an earlier one goes, as its boxes were built from the
    // controls read at that time.
    if (plugin_settings_) delete plugin_settings_.data();
    auto* w = new QWidget(this, Qt::Tool);
    w->setObjectName("frpodcastplugin");
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(q(plugin->name()));
    auto* form = new QFormLayout(w);
    const auto& controls = plugin->controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* box = new QDoubleSpinBox(w);
        box->setObjectName(QStringLiteral("plugincontrol%1").arg(i));
        box->setDecimals(3);
        // Limits beyond one million either way are cut, so a port with a huge range still gets a
        // usable box. The range is set before the value because setValue clamps to it: under the
        // default maximum of 99.99 a value of 200 would be lost.
        box->setRange(std::max(-1e6f, controls[i].minimum), std::min(1e6f, controls[i].maximum));
        box->setSingleStep(0.05);
        box->setValue(controls[i].value);
        // Connected after setValue, so filling the box sends nothing to the plug-in. The plug-in
        // is asked for at each change and not captured, because it may have been removed while
        // this window is open; the change is then dropped.
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), w, [this, i](double value) {
            if (DspPlugin* p = panel_.plugin()) p->set_control(i, static_cast<float>(value));
        });
        form->addRow(q(controls[i].name), box);
    }
    plugin_settings_ = w;
    w->show();
}

void PodcastWindow::cmdremovepodcastdsp_Click() {
    panel_.remove_plugin();
    // Shows the list, the selection and the tool tip again from the panel's state after the
    // removal.
    show_plugins();
}

void PodcastWindow::okcreapodcast_Click() { panel_.okcreapodcast_Click(); }

void PodcastWindow::prgpodcast_MouseDown(int x) {
    const int width = std::max(1, progress_->width());
    // The position is passed as a fraction of the bar: x = 185 on a width of 370 gives 0.5. The
    // width is taken as at least 1 to avoid dividing by zero.
    panel_.seek(static_cast<double>(x) / width);
}

bool PodcastWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (watched == progress_) {
            guarded("prgpodcast_MouseDown",
                    [&] { prgpodcast_MouseDown(static_cast<int>(me->position().x())); });
        }
        for (int i = 0; i < 4; ++i) {
            if (watched == option_labels_[static_cast<std::size_t>(i)]) {
                // click() flips the box and emits clicked, so a press on the caption takes the
                // same path as one on the box, including the stored bit and the colour.
                options_[static_cast<std::size_t>(i)]->click();  // lbchkcfgpodcast_Click
            }
        }
    }
    // The press is not swallowed; the base class result lets the watched widget handle it as well.
    return QWidget::eventFilter(watched, event);
}

}  // namespace vorna

// The handlers of the pre-listen window's lower pages: pretab1_Change filling the selected page, the
// validity masks and the day-part switch, the song options of the rotation, properties and other
// pages, the midstream-tag editor and the audio editor button.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/check_caption.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/list_view.h"
#include "platform/records/time_helpers.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/audio/prelisten_player.h"
#include "remote/prelisten/audio_editing.h"
#include "remote/prelisten/midstream_file.h"
#include "remote/prelisten/midstream_kinds.h"
#include "remote/prelisten/page_rules.h"
#include "remote/prelisten/preascolto_controls_window.h"
#include "remote/prelisten/prelisten_page_parts.h"
#include "remote/prelisten/prelisten_tabs_window.h"
#include "remote/prelisten/waveform_view.h"
#include "remote/songs/validity_rules.h"

namespace vorna {

namespace {

// premetadata_allinea switches between these two widths. The 34 pixels of difference are what the
// text box gives up while the button cmdpremetadata is visible.
constexpr int kTextBoxNarrow = 292;  // with the choose button
constexpr int kTextBoxWide = 326;

template <class W>
W* own(Form* form, const char* name, int index = no_index) {
    // A null form or a control the form does not have gives nullptr, so callers test the result
    // and skip that control instead of failing.
    return form ? find_control<W>(form, name, index) : nullptr;
}

// A box of a page set from the song, its caption coloured for the state (also when the state does not
// change, so that a caption never shows the colour of another song's value).
void set_box(Form* form, const std::string& name, int index, bool on, bool enabled) {
    // setChecked does not emit clicked, the signal the page handlers are bound to. Filling a page
    // through here therefore never runs a handler and never counts as an edit.
    auto* box = own<QCheckBox>(form, name.c_str(), index);
    if (!box) return;
    box->setChecked(on);
    box->setEnabled(enabled);
    // The caption is found by name: the box's name with "lb" in front and the same index, so
    // chkfasce 5 goes with lbchkfasce 5. A renamed caption would silently keep its old colour.
    if (Label* caption = own<Label>(form, ("lb" + name).c_str(), index))
        set_text_colour(caption, on ? check_caption_set_colour : check_caption_clear_colour);
}

}  // namespace

// Connects the page controls to their handlers, each call wrapped in guarded under the handler's
// name. The form is the context object, so the connections end with it. Apart from textChanged of
// tbpremetadata, the control signals used here come from the operator's action and not from
// setting a value in code, which lets pretab1_Change fill the pages freely. A second call on the
// same form would connect everything twice and run each handler twice.
void PreascoltoWindow::bind_page_controls() {
    Form* f = form_;
    QObject::connect(pretab1_, &PrelistenTabStrip::changed, f,
                     [this](int) { guarded("pretab1_Change", [&] { pretab1_Change(); }); });
    for (int h = 0; h <= 23; ++h)
        if (auto* b = own<QCheckBox>(f, "chkfasce", h))
            QObject::connect(b, &QCheckBox::clicked, f,
                             [this, h] { guarded("chkfasce_Click", [&] { chkfasce_Click(h); }); });
    // Eight buttons in two groups: 0 to 3 tick the hours of their frame, 4 to 7 untick them, as
    // cmdtuttefasce_Click decides by b < 4.
    for (int b = 0; b <= 7; ++b)
        if (auto* p = own<QPushButton>(f, "cmdtuttefasce", b))
            QObject::connect(p, &QPushButton::clicked, f,
                             [this, b] { guarded("cmdtuttefasce_Click", [&] { cmdtuttefasce_Click(b); }); });
    for (int i = 0; i <= 12; ++i)
        if (auto* b = own<QCheckBox>(f, "chksettimana", i))
            QObject::connect(b, &QCheckBox::clicked, f,
                             [this, i] { guarded("chksettimana_Click", [&] { chksettimana_Click(i); }); });
    for (int m = 0; m <= 11; ++m)
        if (auto* b = own<QCheckBox>(f, "chkmese", m))
            QObject::connect(b, &QCheckBox::clicked, f,
                             [this, m] { guarded("chkmese_Click", [&] { chkmese_Click(m); }); });
    // Looks the control up as QAbstractButton, so one helper serves both check boxes and push
    // buttons. The handler is copied into the connection because this lambda is gone when the
    // click comes.
    auto click = [f](const char* name, const char* what, auto handler) {
        if (auto* b = own<QAbstractButton>(f, name))
            QObject::connect(b, &QAbstractButton::clicked, f, [what, handler] { guarded(what, handler); });
    };
    click("chkdaypart", "chkdaypart_Click", [this] { chkdaypart_Click(); });
    click("chkbloccaaltrecanzoni", "chkbloccaaltrecanzoni_Click", [this] { chkbloccaaltrecanzoni_Click(); });
    click("checkmline", "checkmline_Click", [this] { checkmline_Click(); });
    click("chkmp3setpos", "chkmp3setpos_Click", [this] { chkmp3setpos_Click(); });
    click("checkisvideo", "checkisvideo_Click", [this] { checkisvideo_Click(); });
    click("chktempocanzone", "chktempocanzone_Click", [this] { chktempocanzone_Click(); });
    click("cmdaggiungimetadata", "cmdaggiungimetadata_Click", [this] { cmdaggiungimetadata_Click(); });
    click("cmdpreascoltoeditor", "cmdpreascoltoeditor_Click", [this] { cmdpreascoltoeditor_Click(); });
    // sliderMoved is emitted while the handle is held down, so the setValue that pretab1_Change
    // makes on filling page 2 does not come back as an edit.
    if (c_->slidersfumata)
        QObject::connect(c_->slidersfumata, &QSlider::sliderMoved, f,
                         [this](int) { guarded("slidersfumata_Scroll", [&] { slidersfumata_Scroll(); }); });
    for (int i = 0; i <= 1; ++i)
        if (auto* s = own<QSlider>(f, "sldistanza", i))
            QObject::connect(s, &QSlider::sliderMoved, f,
                             [this, i](int) { guarded("sldistanza_Scroll", [&] { sldistanza_Scroll(i); }); });
    // activated follows a choice by the operator; setCurrentIndex on filling page 3 does not emit
    // it. currentIndexChanged would mark the song as edited merely by showing the page.
    if (auto* hits = own<QComboBox>(f, "cbhitlist"))
        QObject::connect(hits, &QComboBox::activated, f,
                         [this](int) { guarded("cbhitlist_Click", [&] { cbhitlist_Click(); }); });
    if (auto* tempo = own<QScrollBar>(f, "scltempocanzone"))
        QObject::connect(tempo, &QScrollBar::sliderMoved, f, [this](int) {
            guarded("scltempocanzone_Change", [&] { scltempocanzone_Change(); });
        });
    // textEdited reports typing only, so the zero-padded number written by setText on page 8 is
    // not stored back.
    if (auto* bpm = own<QLineEdit>(f, "tbbpm"))
        QObject::connect(bpm, &QLineEdit::textEdited, f,
                         [this](const QString&) { guarded("tbbpm_Change", [&] { tbbpm_Change(); }); });
    if (c_->cbpremetadata)
        QObject::connect(c_->cbpremetadata, &QComboBox::activated, f,
                         [this](int) { guarded("cbpremetadata_Click", [&] { cbpremetadata_Click(); }); });
    // Unlike the signals above, textChanged also fires when code clears or sets the text. Code
    // that fills this box has to raise filling_midstream_ first, or tbpremetadata_Change writes
    // the filled text into the selected entry.
    if (c_->tbpremetadata)
        QObject::connect(c_->tbpremetadata, &QPlainTextEdit::textChanged, f,
                         [this] { guarded("tbpremetadata_Change", [&] { tbpremetadata_Change(); }); });
}

bool PreascoltoWindow::page_content_flag(int page) const {
    const playout_element& o = object_.object();
    // table_index is passed on only for a minilist or a media file. For the other kinds the rule
    // gets 0, whatever the element's table_index holds.
    const std::int32_t random_index =
        o.kind == element_kind::minilist || o.kind == element_kind::media_file ? o.table_index : 0;
    return page_content_shown(page, o.kind, random_index);
}

// Fills the selected page from the current object and song, then lets the page parts add theirs.
// Values are read afresh on each change of page, so an edit made elsewhere shows once its page is
// selected again. The fill must leave song_changed as it was, which is why pages 3 and 6 save and
// restore it.
void PreascoltoWindow::pretab1_Change() {
    if (!form_ || !pretab1_) return;
    const int page = pretab1_->current();
    const bool flag = page_content_flag(page);
    // This frame is outside the switch because it follows the flag on every page, also on page 10,
    // whose own frame ignores the flag.
    if (QWidget* rename = own<QWidget>(form_, "framenomefile")) rename->setVisible(flag);
    Form* f = form_;
    song_record& s = object_.current_song();
    auto show = [f](const char* frame, bool on) {
        if (QWidget* w = own<QWidget>(f, frame)) w->setVisible(on);
    };
    switch (page) {
        case 1:
            show("preframe", flag);
            break;
        case 2: {
            for (int i = 1; i <= 6; ++i) {
                if (QWidget* w = seekpreascolto_(i)) w->setEnabled(flag);
                if (QWidget* w = cmdpreascolto0_(i)) w->setEnabled(flag);
            }
            const float fade = object_.object().cue_points.fade_out;
            if (c_->slidersfumata) {
                c_->slidersfumata->setEnabled(flag);
                // The slider counts tenths: a fade of 2.5 stands at 25, and slidersfumata_Scroll
                // divides by 10 again. Rounding instead of truncating keeps a float product just
                // under a whole number from losing a step.
                c_->slidersfumata->setValue(static_cast<int>(std::lround(fade * 10.0f)));
            }
            if (Label* l = lbpreascolto1_(7)) l->setText(to_qstring(fade_out_text(fade, config_.texts)));
            break;
        }
        case 3: {
            show("prerotazione", flag);
            // The order is that of the control index: 0 is the artist's distance, 1 the title's.
            // sldistanza_Scroll stores by the same index.
            const int distance[2] = {s.artist_distance, s.title_distance};
            for (int i = 0; i <= 1; ++i) {
                if (auto* sl = own<QSlider>(f, "sldistanza", i)) sl->setValue(distance[i]);
                if (Label* l = own<Label>(f, "lbdistanza", i))
                    l->setText(to_qstring(hours_to_days_text(distance[i], config_.texts)));
            }
            // The stored value is the row number itself, so the rows of cbhitlist must keep their
            // order.
            if (auto* hits = own<QComboBox>(f, "cbhitlist")) hits->setCurrentIndex(s.hit_value);
            if (Label* l = own<Label>(f, "lbmostradata", 9)) {
                l->setText(s.hit_end_day > 0 ? to_qstring(format_date(s.hit_end_day, "Short Date"))
                                             : QString());
                // The tag carries the plain day number beside the formatted date, so the day can
                // be read back without parsing a text that depends on the date format. Without a
                // day the label is empty and the tag is "0".
                set_tag(l, std::to_string(s.hit_end_day));
            }
            if (auto* lock = own<QCheckBox>(f, "chkbloccaaltrecanzoni")) {
                lock->setChecked(s.block_other_songs != 0);
                // Its click colours the caption; showing the page is no edit of the song.
                const std::int32_t changed = object_.tables().song_changed;
                // The handler reads the box, so the box has to be set before this call. It writes
                // back what was just shown, with any nonzero value becoming 1.
                chkbloccaaltrecanzoni_Click();
                object_.tables().song_changed = changed;
            }
            break;
        }
        case 4: {
            show("frcalendario", flag);
            const validity_rule& r = s.validity_rule;
            // Labels 7 and 8 carry the first and last day of the rule; label 9 of the same name
            // belongs to the hit list on page 3.
            const std::pair<int, std::int32_t> days[] = {{7, r.first_day}, {8, r.last_day}};
            for (const auto& [index, day] : days)
                if (Label* l = own<Label>(f, "lbmostradata", index)) {
                    l->setText(day > 0 ? to_qstring(format_date_serial(day, "Short Date")) : QString());
                    set_tag(l, std::to_string(day));
                }
            // Box i shows bit i of the flags, so day_flags 5 (binary 101) ticks boxes 0 and 2 and
            // unticks the other eleven.
            for (int i = 0; i <= 12; ++i) set_box(f, "chksettimana", i, (r.day_flags >> i) & 1, true);
            // Months count from 0 here: box 0 is bit 0 and box 11 is bit 11.
            for (int m = 0; m <= 11; ++m) set_box(f, "chkmese", m, (r.month_mask >> m) & 1, true);
            break;
        }
        case 5: {
            show("frfasceorarie", flag);
            for (int h = 0; h <= 23; ++h)
                set_box(f, "chkfasce", h, (s.validity_rule.hour_mask >> h) & 1, true);
            set_box(f, "chkdaypart", no_index, s.daypart_flag != 0, true);
            break;
        }
        case 6: {
            show("frsonginfo", flag);
            PrelistenTables& t = object_.tables();
            const std::int32_t changed = t.song_changed;
            // The position in this array is the index of the tbsonginfo box, from album at 0 to
            // ISRC at 9. Reordering it would show values in the wrong boxes.
            const std::string texts[10] = {read_field(s.album),        read_field(s.composers),
                                           read_field(s.label),        read_field(s.catalogue_text),
                                           read_field(s.artist_alias), read_field(s.title_alias),
                                           read_field(s.custom_text1), read_field(s.custom_text2),
                                           read_field(s.custom_text3), read_field(s.isrc)};
            for (std::size_t i = 0; i < 10; ++i)
                if (QLineEdit* box = c_->tbsonginfo[i]) {
                    // setText emits textChanged, so a handler listening to it runs during this
                    // loop. The change mark is therefore saved before the loop and put back after
                    // it.
                    box->setText(to_qstring(cut_and_trim(texts[i])));
                    box->setToolTip(box->text());
                    box->setEnabled(flag);
                }
            t.song_changed = changed;  // filling the boxes is no edit
            break;
        }
        case 7: {
            show("preproprieta", flag);
            // The masks 1 and 2 must stay the same as those chkmp3setpos_Click and
            // checkisvideo_Click hand to song_flag_box.
            const std::pair<const char*, bool> boxes[] = {{"chkmp3setpos", (s.flag_bits & 1) != 0},
                                                          {"checkmline", s.music_line_flag != 0},
                                                          {"checkisvideo", (s.flag_bits & 2) != 0},
                                                          {"chktempocanzone", s.tempo_on != 0}};
            for (const auto& [name, on] : boxes) set_box(f, name, no_index, on, flag);
            if (auto* tempo = own<QScrollBar>(f, "scltempocanzone")) {
                tempo->setEnabled(flag);
                tempo->setValue(s.tempo_percent);
                // The caption takes the bar's value, not the song's, because setValue limits it to
                // the bar's range. The song's own tempo_percent is left untouched by showing the
                // page.
                if (Label* l = own<Label>(f, "lbchktempocanzone"))
                    l->setText(QStringLiteral("Tempo %1%").arg(tempo->value()));
            }
            break;
        }
        case 8: {
            show("framebpm", flag);
            // Padded to three digits: 95 is shown as "095". tbbpm_Change reads it as a decimal
            // number, so the leading zero does no harm.
            if (auto* bpm = own<QLineEdit>(f, "tbbpm"))
                bpm->setText(QStringLiteral("%1").arg(s.bpm, 3, 10, QChar('0')));
            for (int i : {2, 3})
                if (QWidget* b = own<QWidget>(f, "cmdimmagine", i)) b->setEnabled(flag);
            break;
        }
        case 9:
            show("frsostituzioni", flag);
            break;
        case 10:
            // The midstream editor is shown whatever the flag says. Its button and text width then
            // follow the kind chosen at this moment.
            show("premetadata", true);
            premetadata_allinea();
            break;
        default:
            break;
    }
    // Must stay last: the parts add to a page whose frames and values are already set. They are
    // also called for pages the switch does not handle.
    if (page_parts_) page_parts_->page_filled(page);
}

// ---- validity masks and the rotation options ----------------------------------------------------------

void PreascoltoWindow::mask_edited() {
    // The shared end of the hour, day and month handlers. The rule has its own mark besides the
    // song's, so both are set; a new handler that changes the rule should end here too.
    PrelistenTables& t = object_.tables();
    t.song_changed = kMarkSet;
    t.validity_changed = kMarkSet;
    // Only a log entry: a rule that allows no airtime at all is still kept as the operator set it.
    if (!validity_allows_something(object_.current_song().validity_rule))
        write_debug_log("Pre-listen: the validity rule of " +
                        cut_and_trim(read_field(object_.object().file_name)) +
                        " lets the song air at no time");
}

void PreascoltoWindow::chkfasce_Click(int h) {
    auto* box = own<QCheckBox>(form_, "chkfasce", h);
    if (!box) return;
    set_validity_hour(object_.current_song().validity_rule, h, box->isChecked());
    mask_edited();
}

void PreascoltoWindow::cmdtuttefasce_Click(int b) {
    // set_validity_hour_frame changes the mask and returns the hours it concerns, and the boxes
    // are then brought into line. Since setChecked emits no clicked, chkfasce_Click does not run
    // for each hour and mask_edited runs once for the whole frame.
    for (int h : set_validity_hour_frame(object_.current_song().validity_rule, b))
        if (auto* box = own<QCheckBox>(form_, "chkfasce", h)) box->setChecked(b < 4);
    mask_edited();
}

void PreascoltoWindow::chksettimana_Click(int i) {
    auto* box = own<QCheckBox>(form_, "chksettimana", i);
    if (!box) return;
    // Ticking one box can rule out another: the index returned is the box to untick, and a
    // negative one means there is none. The rule itself is changed by the call, so only the
    // partner's box is left to update here.
    const int partner = set_validity_day(object_.current_song().validity_rule, i, box->isChecked());
    if (partner >= 0)
        if (auto* other = own<QCheckBox>(form_, "chksettimana", partner)) other->setChecked(false);
    mask_edited();
}

void PreascoltoWindow::chkmese_Click(int m) {
    auto* box = own<QCheckBox>(form_, "chkmese", m);
    if (!box) return;
    set_validity_month(object_.current_song().validity_rule, m, box->isChecked());
    mask_edited();
}

void PreascoltoWindow::chkdaypart_Click() {
    if (auto* box = own<QCheckBox>(form_, "chkdaypart"))
        object_.current_song().daypart_flag = box->isChecked() ? 1 : 0;
    song_edited();
}

// Also called by pretab1_Change when page 3 is filled, not just by a click. Anything added here
// runs on each showing of that page, and only song_changed is restored afterwards.
void PreascoltoWindow::chkbloccaaltrecanzoni_Click() {
    if (auto* box = own<QCheckBox>(form_, "chkbloccaaltrecanzoni"))
        object_.current_song().block_other_songs = box->isChecked() ? 1 : 0;
    song_edited();
}

void PreascoltoWindow::slidersfumata_Scroll() {
    if (!c_->slidersfumata) return;
    // A reference into the object, so the assignment below changes its cue point directly. The
    // markers are drawn after that, from the new value.
    float& fade = object_.object().cue_points.fade_out;
    fade = static_cast<float>(c_->slidersfumata->value()) / 10.0f;
    if (Label* l = lbpreascolto1_(7)) l->setText(to_qstring(fade_out_text(fade, config_.texts)));
    draw_cue_markers();
    song_edited();
}

void PreascoltoWindow::sldistanza_Scroll(int i) {
    auto* slider = own<QSlider>(form_, "sldistanza", i);
    if (!slider) return;
    const int v = slider->value();
    if (Label* l = own<Label>(form_, "lbdistanza", i))
        l->setText(to_qstring(hours_to_days_text(v, config_.texts)));
    // The label follows the slider for any object, but the distance is stored only when the object
    // has a song, that is a song_index above 0.
    if (object_.object().song_index > 0) {
        song_record& s = object_.current_song();
        (i == 0 ? s.artist_distance : s.title_distance) = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
    song_edited();
}

void PreascoltoWindow::cbhitlist_Click() {
    auto* hits = own<QComboBox>(form_, "cbhitlist");
    if (!hits) return;
    // currentIndex is -1 when no row is chosen. Without the lower limit of 0 the cast to a byte
    // would store 255.
    object_.current_song().hit_value = static_cast<std::uint8_t>(std::max(0, hits->currentIndex()));
    song_edited();
}

// ---- the song options of the properties and other pages ----------------------------------------------

void PreascoltoWindow::checkmline_Click() {
    if (auto* box = own<QCheckBox>(form_, "checkmline"))
        object_.current_song().music_line_flag = box->isChecked() ? 1 : 0;
    song_edited();
}

// Sets or clears one bit of flag_bits and keeps the others. With flag_bits 3, unticking the box of
// bit 1 gives 2, so the option held in bit 2 survives. The parameter is a mask, not a bit number.
void PreascoltoWindow::song_flag_box(const char* name, unsigned bit) {
    auto* box = own<QCheckBox>(form_, name);
    if (!box) return;
    std::uint8_t& bits = object_.current_song().flag_bits;
    bits = static_cast<std::uint8_t>(box->isChecked() ? bits | bit : bits & ~bit);
    song_edited();
}

void PreascoltoWindow::chkmp3setpos_Click() { song_flag_box("chkmp3setpos", 1u); }
void PreascoltoWindow::checkisvideo_Click() { song_flag_box("checkisvideo", 2u); }

void PreascoltoWindow::chktempocanzone_Click() {
    if (auto* box = own<QCheckBox>(form_, "chktempocanzone"))
        object_.current_song().tempo_on = box->isChecked() ? 1 : 0;
    song_edited();
    // A song playing on the output opens again, with or without its tempo stream.
    if (object_.in_mixer())
        apri_preascolto(object_.object(), config_.studio_settings->prelisten_tempo_option);
}

// Stores the tempo and hands it to the stream that is playing. Unlike chktempocanzone_Click it
// does not open the element again, so dragging the bar does not restart the song.
void PreascoltoWindow::scltempocanzone_Change() {
    auto* tempo = own<QScrollBar>(form_, "scltempocanzone");
    if (!tempo) return;
    object_.current_song().tempo_percent = tempo->value();
    if (Label* l = own<Label>(form_, "lbchktempocanzone"))
        l->setText(QStringLiteral("Tempo %1%").arg(tempo->value()));
    song_edited();
    tempo_on_playing_stream(tempo->value());
}

void PreascoltoWindow::tbbpm_Change() {
    auto* bpm = own<QLineEdit>(form_, "tbbpm");
    // An empty box is taken as typing in progress: the stored BPM stays and nothing is logged.
    if (!bpm || bpm->text().trimmed().isEmpty()) return;
    bool ok = false;
    const int v = bpm->text().trimmed().toInt(&ok);
    // The BPM is stored in one byte. A typed 300 would become 44 in the cast, so it is refused and
    // the song keeps its previous value; the box keeps the typed text.
    if (!ok || v < 0 || v > 255) {
        write_debug_log("Pre-listen: a BPM of " + from_qstring(bpm->text()) + " is not stored (0 to 255)");
        return;
    }
    object_.current_song().bpm = static_cast<std::uint8_t>(v);
    song_edited();
}

// ---- the midstream-tag editor ------------------------------------------------------------------------

int PreascoltoWindow::chosen_midstream_kind() const {
    // Kinds count from 1 and rows from 0, so row 0 is kind 1. No chosen row (-1) and a missing
    // control both give 0, which also marks a free table entry.
    return c_->cbpremetadata ? c_->cbpremetadata->currentIndex() + 1 : 0;
}

// Gives the table index of the chosen row, or -1 when there is no list, no chosen row or an index
// outside 0 to 100. Callers use the result as an index without a further check of the upper end.
int PreascoltoWindow::selected_midstream_entry() const {
    ListView* list = c_->midstream_list;
    if (!list) return -1;
    const int row = list->selected_row();
    if (row < 0) return -1;
    // The list is sorted, so a row's number says nothing about its table entry.
    // fill_midstream_list puts the entry's index into the row's tag for this purpose.
    const int entry = std::atoi(list->rows().tag(row).c_str());
    return entry >= 0 && entry <= 100 ? entry : -1;
}

// Fits the editor to the chosen kind. It reads the kind from cbpremetadata, so it has to be called
// after each change of that box, also when the change is made by code.
void PreascoltoWindow::premetadata_allinea() {
    if (!form_) return;
    const int kind = chosen_midstream_kind();
    auto* choose = own<QPushButton>(form_, "cmdpremetadata");
    // Only these kinds have something to choose with the button: kind 1 gets the song picture and
    // its tooltip, while 2, 10 and 12 share the folder picture.
    const bool shown = kind == 1 || kind == 2 || kind == 10 || kind == 12;
    if (choose) {
        choose->setVisible(shown);
        if (shown) {
            set_picture(choose, kind == 1 ? ":canzone32grigio1" : ":cartella");
            choose->setToolTip(to_qstring(text(kind == 1 ? 1427 : 134)));
        }
    }
    if (c_->tbpremetadata) c_->tbpremetadata->setFixedWidth(shown ? kTextBoxNarrow : kTextBoxWide);
}

// Rebuilds the list from the midstream table and empties the text box. Text that is to be kept
// must be read before this call, as cmdaggiungimetadata_Click does.
void PreascoltoWindow::fill_midstream_list() {
    ListView* list = c_ ? c_->midstream_list : nullptr;
    if (!list) return;
    // While the flag is up tbpremetadata_Change returns at once. Without it, clearing the box
    // would empty the text of the entry still selected in the old list.
    filling_midstream_ = true;
    if (c_->tbpremetadata) c_->tbpremetadata->clear();
    filling_midstream_ = false;
    std::vector<ListRow> rows;
    const auto& table = object_.tables().prelisten_midstream;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const midstream_entry& e = table[i];
        if (e.kind <= 0) continue;
        ListRow row;
        const std::string caption = midstream_kind_text(e.kind, config_.texts);
        const std::string text = cut_and_trim(read_field(e.text));
        // The list leaves out the first four characters of the kind's caption. The length is
        // tested because substr throws when it starts beyond the end; a caption of four characters
        // or fewer gives an empty cell.
        row.texts = {to_qstring(sectotime(e.position) + " (" + dammi_centesimi(e.position) + ")"),
                     to_qstring(caption.size() > 4 ? caption.substr(4, 128) : std::string()),
                     to_qstring(text)};
        // The table index, not the row number: free entries are skipped and the rows are sorted
        // below, so the two soon differ.
        row.tag = std::to_string(i);
        row.text = e.kind == 1                     ? colour_green
                   : (e.kind == 2 || e.kind == 12) ? colour_white
                                                   : colour_grey_caption;
        if (text.empty()) row.back = rgb(90, 40, 40);  // a tag still without its text
        rows.push_back(std::move(row));
    }
    list->rows().set_rows(std::move(rows));
    list->sort_by(0, true);
}

// Loads one table entry into the editor without changing it. An index outside 0 to 100 and a free
// entry are ignored.
void PreascoltoWindow::show_midstream_entry(int entry) {
    if (!form_ || entry < 0 || entry > 100) return;
    const midstream_entry& e = object_.tables().prelisten_midstream[static_cast<std::size_t>(entry)];
    if (e.kind <= 0) return;
    // setCurrentIndex does not emit activated, so cbpremetadata_Click does not run and the entry's
    // kind is not rewritten. For the same reason premetadata_allinea is called by hand on the next
    // line.
    if (c_->cbpremetadata) c_->cbpremetadata->setCurrentIndex(e.kind - 1);
    premetadata_allinea();
    filling_midstream_ = true;
    if (c_->tbpremetadata) c_->tbpremetadata->setPlainText(to_qstring(cut_and_trim(read_field(e.text))));
    filling_midstream_ = false;
    if (Label* marker = imgmidstream_(entry)) marker->setFocus();
}

// Stores what is typed into the entry of the chosen row. While the box is being filled, with no
// kind chosen or with no row chosen nothing is stored; in the last case the text waits in the box
// for cmdaggiungimetadata_Click.
void PreascoltoWindow::tbpremetadata_Change() {
    if (filling_midstream_ || chosen_midstream_kind() < 1) return;
    const int entry = selected_midstream_entry();
    if (entry < 0) return;
    ListView* list = c_->midstream_list;
    const std::string text = cut_and_trim(from_qstring(c_->tbpremetadata->toPlainText()));
    midstream_entry& e = object_.tables().prelisten_midstream[static_cast<std::size_t>(entry)];
    // The text is cut to the size of the record's field in bytes. It is written before the
    // marker's tooltip is renewed below.
    write_field(e.text, sizeof e.text, text.substr(0, sizeof e.text));
    list->rows().set_text(list->selected_row(), 2, to_qstring(text));
    if (imgmidstream_(entry)) {
        marker_tooltip(entry);
        set_picture(imgmidstream_(entry), std::string(midstream_kind_icon(e.kind)));
    }
    object_.tables().midstream_changed = kMarkSet;
}

// With a row chosen, the new kind goes into its entry, its list cell and its marker. With none,
// only the button and the text width change, and the kind is used for the next tag added.
void PreascoltoWindow::cbpremetadata_Click() {
    const int entry = selected_midstream_entry();
    if (entry >= 0) {
        midstream_entry& e = object_.tables().prelisten_midstream[static_cast<std::size_t>(entry)];
        e.kind = chosen_midstream_kind();
        const std::string caption = from_qstring(c_->cbpremetadata->currentText());
        c_->midstream_list->rows().set_text(c_->midstream_list->selected_row(), 1,
                                            to_qstring(caption.size() > 4 ? caption.substr(4, 128) : ""));
        if (imgmidstream_(entry)) {
            marker_tooltip(entry);
            set_picture(imgmidstream_(entry), std::string(midstream_kind_icon(e.kind)));
        }
        object_.tables().midstream_changed = kMarkSet;
    }
    premetadata_allinea();
}

// Adds a tag at the current playing position, in the first free entry of the table. The chosen
// kind and, with no row selected, the typed text go into it. Without a player, a stream or an
// output device nothing happens.
void PreascoltoWindow::cmdaggiungimetadata_Click() {
    PrelistenPlayer* player = object_.player();
    const playout_element& o = object_.object();
    if (!player || !object_.stream_exists()) return;
    audio::AudioKit& kit = player->kit();
    if (kit.channel_get_device(o.stream) < 0) return;
    // The position is taken once, before the search for a free entry, and the log message for a
    // full table uses the same value.
    const double at = kit.channel_bytes_to_seconds(o.stream, kit.channel_get_position(o.stream));
    auto& table = object_.tables().prelisten_midstream;
    for (int i = 0; i <= 100; ++i) {
        midstream_entry& e = table[static_cast<std::size_t>(i)];
        // Kind 0 marks a free entry, so the first gap is reused: with entries 0, 1 and 3 taken,
        // the new tag goes into 2.
        if (e.kind != 0) continue;
        premetadata_allinea();
        // A free entry may still hold data of an earlier tag, so it is reset as a whole before the
        // kind is set.
        e = midstream_entry{};
        e.kind = chosen_midstream_kind();
        // With no row chosen, what the operator typed before adding the tag belongs to no tag yet:
        // it becomes the new tag's text (the list's refill empties the box). The new row is then
        // chosen, so the editor goes on with it.
        if (c_->tbpremetadata && selected_midstream_entry() < 0) {
            const std::string typed = cut_and_trim(from_qstring(c_->tbpremetadata->toPlainText()));
            write_field(e.text, sizeof e.text, typed.substr(0, sizeof e.text));
        }
        // A negative position counts as 0. This comes before the refill, because the rows show the
        // position and are sorted on that column.
        move_midstream_entry(i, static_cast<float>(std::max(0.0, at)));
        fill_midstream_list();
        if (ListView* list = c_->midstream_list) {
            // The sort decides where the new row lands, so it is looked up by the entry's index in
            // the tag.
            const int row = list->rows().find_tag(std::to_string(i));
            if (row >= 0) list->select_only(row);
        }
        show_midstream_entry(i);
        draw_cue_markers();
        return;
    }
    // Reached only when all 101 entries are in use; the typed text then stays in the box.
    write_debug_log("The midstream table is full: no tag added at " + sectotime(static_cast<float>(at)));
}

ListView* PreascoltoWindow::midstream_list() const { return c_ ? c_->midstream_list : nullptr; }

void PreascoltoWindow::cmdpreascoltoeditor_Click() {
    // A copy, not a reference: the next line closes the pre-listen, and the editor must still get
    // the element as it was before that.
    const playout_element element = object_.object();
    preascoltochiudi_Click();
    if (parts_.audio_editor) parts_.audio_editor->edit_in_audio_editor(element);
}

}  // namespace vorna

// The list look on the program's windows: fonts, element-list options, song-list style, restored
// column widths, meter colours and the element colour buttons.
#include "remote/settings/list_look_window.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <QProgressBar>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/forms/controls.h"
#include "platform/forms/meter_style.h"
#include "platform/forms/units.h"
#include "platform/text/fixed_field.h"
#include "platform/text/qt_text.h"

namespace vorna {

// Puts the list look's values onto live widgets. ListLook finds list views by number and other
// controls by role at the moment of each call, so one that does not exist yet is skipped and needs
// a later call. Settings count columns from 1 and ListView counts them from 0, hence the c - 1
// throughout. ElementColourButtons works apart from it: a colour choice takes two passes through
// the same click handler, linked by the button's Tag and the kept colour.
QFont font_of_entry(const font_record& entry) {
    QFont f(to_qstring(read_field(entry.name)));
    // An entry without a size keeps the default point size, since Qt accepts only sizes above 0.
    if (entry.size > 0) f.setPointSizeF(entry.size);
    f.setBold(entry.bold != 0);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

ColourChooser default_colour_chooser() {
    // Returns as soon as the dialog is open. The answer comes later from one of two signals, a
    // colour from colorSelected or nullopt from rejected, and the dialog then deletes itself along
    // with both connections.
    return [](QWidget* parent, colorref initial, std::function<void(std::optional<colorref>)> answer) {
        auto* dialog = new QColorDialog(to_qcolor(initial), parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        QObject::connect(dialog, &QColorDialog::colorSelected, dialog,
                         [answer](const QColor& c) { answer(to_colorref(c)); });
        QObject::connect(dialog, &QDialog::rejected, dialog, [answer] { answer(std::nullopt); });
        dialog->open();
    };
}

// A control is styled as soon as it is handed over, so windows may be built in any order. The
// whole group is styled again, not just the new control.
void ListLook::add_styled_control(StyledControl role, QWidget* control, int index) {
    if (!control) return;
    styled_.push_back({role, control, index});
    if (role == StyledControl::meter) {
        set_meter_colours();
    } else {
        imposta_caratteri(1);
    }
}

QWidget* ListLook::styled(StyledControl role, int index) const {
    // Searching from the newest entry lets a window that was built again replace its earlier
    // control. Entries stay in the list after their widget is destroyed; the QPointer is null by
    // then and the entry is passed over.
    for (auto it = styled_.rbegin(); it != styled_.rend(); ++it)
        if (it->role == role && it->index == index && it->control) return it->control;
    return nullptr;
}

ListView* ListLook::view(int list) const { return c_.playlistview ? (*c_.playlistview)(list) : nullptr; }

// The kind is also the index of the font table entry: 1 for the element lists and their labels, 4
// for the song lists.
void ListLook::imposta_caratteri(int kind) {
    if (kind != 1 && kind != 4) return;
    try {
        // A span does not check its index, so a table that is too short must be caught here,
        // before the entry is read.
        if (c_.fonts.size() <= static_cast<std::size_t>(kind)) throw Error(9, "Subscript out of range");
        const QFont font = font_of_entry(c_.fonts[static_cast<std::size_t>(kind)]);
        if (kind == 1) {
            if (QWidget* w = styled(StyledControl::podcast_label)) w->setFont(font);
            for (int list : {1, 2})
                if (ListView* v = view(list)) v->setFont(font);
            if (QWidget* w = styled(StyledControl::colour_sample)) w->setFont(font);
        } else {
            for (int list = 20; list <= 23; ++list)
                if (ListView* v = view(list)) v->setFont(font);
        }
    } catch (...) {
        write_debug_log("Error imposta_caratteri " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

void ListLook::imposta_listview(int list) {
    guarded("imposta_listview", [&] {
        if (!c_.studio) return;
        const colorref grid = static_cast<colorref>(c_.studio->grid_colour);
        // The grid colour goes to all three lists whatever list was asked for; the argument limits
        // only the column work below.
        for (int l = 0; l <= 2; ++l)
            if (ListView* v = view(l)) v->set_grid_lines(true, grid);
        for (int i = 1; i <= 2; ++i) {
            if (list != -1 && list != i) continue;
            ListView* v = view(i);
            if (!v) continue;
            set_tag(v, "1");  // the list's own handlers leave it alone while its columns change
            const ElementListLook look = element_list_look(*c_.studio, i);
            // When the wanted image list was not provided, the view keeps the one it has; the
            // other size is not used instead.
            const ImageList* images = look.large_pictures ? c_.iml48 : c_.iml;
            if (images) v->set_image_list(images);
            const int columns = v->rows().column_count();
            if (columns >= 1)
                v->set_column_width_twips(0, look.first_column_in_pixels
                                                 ? pixels_to_twips(look.first_column_width)
                                                 : look.first_column_width);
            // Saved widths come after the default first column, so on list 1 an accepted saved
            // width replaces the 1950 or 2520 twips. List 2 skips column 1 and keeps its 34 or 50
            // pixels. A width of 0, meaning nothing saved, is refused and leaves the column as it
            // is.
            for (int c = 1; c <= columns; ++c) {
                if (i == 2 && c == 1) continue;
                const std::int32_t w = saved_column_width(c_.column_widths, i, c);
                if (listview_width_accepted(w)) v->set_column_width_twips(c - 1, w);
            }
            // Hiding must follow the saved widths, or a saved width would open a hidden column
            // again.
            for (int c : {2, 4, 5, 7})
                if (c <= columns && look.hidden[static_cast<std::size_t>(c)])
                    v->set_column_width_twips(c - 1, 0);
            if (columns >= kElementListHeaderColumns) {
                // The left edge of column 8 depends on the widths of the columns before it, so
                // this step comes last and overrides a saved width for column 8. In a list 15000
                // twips wide, a left edge at 7000 gives 8000, while one at 9000 leaves 6000 and is
                // raised to 6330.
                const int left = pixels_to_twips(v->column_left_px(kElementListHeaderColumns - 1));
                v->set_column_width_twips(kElementListHeaderColumns - 1,
                                          last_column_twips(pixels_to_twips(v->width()), left));
            }
            set_tag(v, "");
        }
    });
}

void ListLook::apply_song_list_style() {
    guarded("apply_song_list_style", [&] {
        if (!c_.studio) return;
        const SongListLook look = song_list_look(*c_.studio);
        // Checked before the loop, so a font table that is too short leaves both lists untouched.
        if (c_.fonts.size() <= 4) throw Error(9, "Subscript out of range");
        const QFont font = font_of_entry(c_.fonts[4]);
        for (int list : {20, 21}) {
            ListView* v = view(list);
            if (!v) continue;
            if (const ImageList* images = look.large_pictures ? c_.iml48 : c_.iml) v->set_image_list(images);
            v->setFont(font);
            v->set_grid_lines(look.grid_lines);
        }
    });
}

void ListLook::playlist_ripristinacolonne(int list) {
    guarded("playlist_ripristinacolonne", [&] {
        ListView* v = view(list);
        if (!v) return;
        for (int c = 1; c <= v->rows().column_count(); ++c) {
            const std::int32_t w = saved_column_width(c_.column_widths, list, c);
            // The range is narrower than in imposta_listview: a saved 25 or 12000 is accepted
            // there but leaves the column unchanged here.
            if (restored_width_accepted(w)) v->set_column_width_twips(c - 1, w);
        }
    });
}

void ListLook::set_meter_colours() {
    guarded("set_meter_colours", [&] {
        for (int i = 0; i <= 7; ++i) {
            QWidget* meter = styled(StyledControl::meter, i);
            if (!meter) continue;
            set_colours(meter, colour_black, colour_green);
            // A progress bar gets the meter style on top of the plain colours; other kinds of
            // widget make do with the colours.
            if (auto* bar = qobject_cast<QProgressBar*>(meter))
                set_meter_style(bar, colour_black, colour_green);
        }
    });
}

void ElementColourButtons::refresh_preview() {
    if (!c_.element || !c_.preview) return;
    // Without a describe function the preview shows the element's own colour behind white text.
    colorref back = static_cast<colorref>(element_colour(*c_.element)), text = colour_white;
    if (c_.describe) std::tie(back, text) = c_.describe(*c_.element);
    set_colours(c_.preview, back, text);
}

void ElementColourButtons::cmdcambiacolore_Click(QAbstractButton* button, int b) {
    guarded("cmdcambiacolore_Click", [&] {
        if (!c_.element) return;
        // A filled Tag marks the second pass, made by the chooser's answer below. It is emptied
        // first, so that the next real click opens the dialog again.
        if (button && !tag(button).empty()) {
            // The chooser's answer.
            set_tag(button, "");
            if (b == 7) {
                c_.element->colour = static_cast<std::int32_t>(chosen_);
                refresh_preview();
            }
            return;
        }
        if (b == 7) {
            // The dialog starts from the preview's background, the colour the element shows.
            const colorref initial = c_.preview ? back_colour(c_.preview) : 0;
            const ColourChooser choose = c_.choose_colour ? c_.choose_colour : default_colour_chooser();
            QPointer<QAbstractButton> asker(button);
            // The dialog can outlive this object. The weak pointer expires with it and is tested
            // before the callback touches any member.
            std::weak_ptr<int> alive = alive_;
            choose(c_.preview ? c_.preview->window() : nullptr, initial,
                   [this, asker, alive](std::optional<colorref> c) {
                       if (alive.expired()) return;
                       if (!c) {
                           write_debug_log("Error on SelectColor " +
                                           error_report_text(
                                               ErrorInfo{32755, "Cancel was selected.", "CommonDialog"}, ""));
                           return;
                       }
                       chosen_ = *c;
                       // If the button was destroyed while the dialog was open, the colour is kept
                       // in chosen_ but the element does not change.
                       if (!asker) return;
                       // The Tag must be filled before the handler runs again, otherwise that call
                       // would open a second dialog.
                       set_tag(asker, "1");
                       cmdcambiacolore_Click(asker, 7);
                   });
            return;
        }
        // Buttons 8 and 9 need no dialog and change the element at once.
        if (b == 8) c_.element->colour = static_cast<std::int32_t>(c_.opening_colour);
        if (b == 9) c_.element->colour = 0;
        refresh_preview();
        if (button) set_tag(button, "");
    });
}

}  // namespace vorna

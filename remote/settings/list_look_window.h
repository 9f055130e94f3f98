// Applying the list look to the program's windows: the screen fonts (imposta_caratteri), the studio's
// list options and saved widths on the element lists (imposta_listview), the song lists' style, the
// saved widths of any list view (playlist_ripristinacolonne), the recorder's meter colours, and the
// colour buttons of the element properties window with their colour chooser.
//
// Threading contract: user-interface thread only. The colour chooser is a non-blocking dialog on that
// thread; its answer reaches the asking button as the platform's chooser threads did: the chosen
// colour is kept, the button's Tag is filled and the button's handler runs again.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/colours.h"
#include "platform/forms/control_array.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "remote/records/element_record.h"
#include "remote/records/settings_records.h"
#include "remote/settings/list_look.h"
#include "remote/settings/styled_controls.h"

class QAbstractButton;
class QLabel;
class QWidget;

namespace vorna {

// The font of a font-table entry: name, size, bold and character set; italic, underline and
// strike-out off. The character set has no meaning for Qt's fonts and is only kept in the table.
QFont font_of_entry(const font_record& entry);

// A colour chooser: opens non-blocking and later calls answer with the chosen colour, or nullopt
// when it was cancelled. The default opens QColorDialog over the parent.
using ColourChooser = std::function<void(QWidget* parent, colorref initial,
                                         std::function<void(std::optional<colorref>)> answer)>;
ColourChooser default_colour_chooser();

struct ListLookContext {
    ControlArray<ListView>* playlistview = nullptr;
    const ImageList* iml = nullptr;      // 32 x 32
    const ImageList* iml48 = nullptr;    // 48 x 48
    std::span<const font_record> fonts;  // the font table, entries 0..20
    const studio_settings_block* studio = nullptr;
    ColumnWidths column_widths;
};

class ListLook final : public StyledControls {
public:
    explicit ListLook(ListLookContext context) : c_(std::move(context)) {}

    // The controls of other windows: lbprgpodcast, lbmostracolori and vumeter 0..7.
    void add_styled_control(StyledControl role, QWidget* control, int index = -1) override;

    // Kind 1: font 1 on lbprgpodcast, playlistview 1 and 2 and lbmostracolori; kind 4: font 4 on
    // playlistview 20..23; other kinds nothing. An error stops the remaining controls.
    void imposta_caratteri(int kind);
    // The list options and saved widths on element list 1, 2 or both (-1), and the grid colour on
    // the element lists 0..2.
    void imposta_listview(int list);
    // Lists 20 and 21: picture size, font 4, grid lines.
    void apply_song_list_style();
    // The saved widths of 33..9999 twips on a list view's columns.
    void playlist_ripristinacolonne(int list);
    // vumeter 0..7: black background, green bar.
    void set_meter_colours();

    ListLookContext& context() { return c_; }

private:
    struct Styled {
        StyledControl role;
        QPointer<QWidget> control;
        int index;
    };
    // The styled control of the role (and index), nullptr when none was handed over or it is gone.
    QWidget* styled(StyledControl role, int index = -1) const;
    ListView* view(int list) const;

    ListLookContext c_;
    std::vector<Styled> styled_;
};

// The colour buttons 7 (choose), 8 (back to the colour the window opened with) and 9 (no colour) of
// the element properties window, working on the element being edited and its preview label.
struct ElementColourContext {
    playout_element* element = nullptr;  // element_template 3
    QPointer<QLabel> preview;            // lbmostracolori
    colorref opening_colour = 0;         // kept with the preview label when the window opened
    // descrivioggetto's background and text colour of the element.
    std::function<std::pair<colorref, colorref>(const playout_element& element)> describe;
    ColourChooser choose_colour;  // empty = default_colour_chooser()
};

class ElementColourButtons {
public:
    explicit ElementColourButtons(ElementColourContext context) : c_(std::move(context)) {}
    // cmdcambiacolore_Click (b = 7, 8 or 9) for the button that was clicked.
    void cmdcambiacolore_Click(QAbstractButton* button, int b);
    // Gives the preview label the element's description colours.
    void refresh_preview();
    ElementColourContext& context() { return c_; }

private:
    ElementColourContext c_;
    colorref chosen_ = 0;  // the chooser's answer, as the common dialog kept it
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // an answer after the end is dropped
};

}  // namespace vorna

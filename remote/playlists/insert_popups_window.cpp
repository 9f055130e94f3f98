// The two tile pop-ups frminserimento and frmrimozione on screen: built once, placed at the pointer,
// every part of a tile pressing its button.
#include "remote/playlists/element_lists.h"
#include "remote/playlists/insert_popups.h"
#include "remote/playlists/playlist_menu.h"
#include "remote/playlists/playlistview_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/image_list.h"
#include "platform/text/qt_text.h"

namespace vorna {

// Shows two tool windows of picture tiles at the mouse pointer, one for inserting and one for
// editing, and hands the number of the pressed tile to InsertPopups. Both windows are built
// together on the first showing and reused afterwards. A tile consists of a background label, a
// button and a caption, kept under one tile number in three control arrays that the two windows
// share. A left press on either label is posted to the button, whose handler hides the windows,
// raises the main window and then calls tile_pressed.
struct InsertPopupWindows::Impl {
    Impl(InsertPopups& p, QWidget* m) : popups(p), main(m) {}

    InsertPopups& popups;
    QPointer<QWidget> main;
    QPointer<Form> insert;
    QPointer<Form> edit;
    ControlArray<Label> lbinserimentosotto{"lbinserimentosotto"};
    ControlArray<CommandIcon> cmdinserimento{"cmdinserimento"};
    ControlArray<Label> lbinserimento{"lbinserimento"};
    ImageList iml = make_iml();
};

namespace {

// The tiles, and the height the form gains: the captions are as high as the highest of them needs
// (the rows move down by what they gain).
template <std::size_t N>
int build_tiles(Form* form, const std::array<TileSpec, N>& tiles, InsertPopupWindows::Impl& d,
                const LanguageTexts& texts) {
    // The first pass only creates and measures the captions: the position of row 2 and below
    // depends on the highest caption, which is known only after the last one has been wrapped at
    // kTileWidth. Starting from kTileCaptionHeight keeps short captions from shrinking the tiles.
    int caption_height = kTileCaptionHeight, rows = 0;
    for (const TileSpec& t : tiles) {
        Label* caption = d.lbinserimento.create(t.tile, form, to_qstring(tile_caption(t, texts)));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setWordWrap(true);
        caption_height = std::max(caption_height, caption->heightForWidth(kTileWidth));
        rows = std::max(rows, t.row);
    }
    for (const TileSpec& t : tiles) {
        // Columns and rows count from 1, so column 1 starts at 4, column 2 at 98 and column 3 at
        // 192. A further row lies one tile, one caption and a gap of 2 lower.
        const int left = 4 + (t.column - 1) * 94;
        const int top = 4 + (t.row - 1) * (kTileHeight + caption_height + 2);
        Label* back = d.lbinserimentosotto.create(t.tile, form);
        back->setGeometry(left, top, kTileWidth, kTileHeight);
        // The background shares its area with the button, so it goes to the bottom of the stacking
        // order and leaves the button visible and clickable.
        back->lower();
        CommandIcon* button = d.cmdinserimento.create(t.tile, form);
        button->setGeometry(left + 30, top + 4, kTileButton, kTileButton);
        set_tag(button, std::to_string(top + 4));
        // A tile names its picture directly or, when that is null, by its number in the image
        // list.
        if (t.picture) {
            set_picture(button, t.picture, kTileButton);
        } else {
            set_picture(button, d.iml.picture_name(t.iml_picture), kTileButton);
        }
        // The button carries only a picture, so assistive tools get the caption's text as its
        // name.
        button->setAccessibleName(d.lbinserimento(t.tile)->text());
        d.lbinserimento(t.tile)->setGeometry(left, top + kTileHeight, kTileWidth, caption_height);
    }
    // With two rows and captions 10 higher than kTileCaptionHeight the form must grow by 20; with
    // captions that fit, by 0.
    return rows * (caption_height - kTileCaptionHeight);
}

}  // namespace

// The hooks keep references to the menu and the pop-ups, so both must outlive them.
void attach_to_list_views(PlaylistViewHooks& hooks, PlaylistMenu& menu, InsertPopupWindows& popups) {
    hooks.playlistmenu = [&menu](int code) { menu.playlistmenu(code); };
    hooks.show_insert_popup = [&popups](int mode) { popups.show_insert_popup(mode); };
}

InsertPopupWindows::InsertPopupWindows(InsertPopups& popups, QWidget* main_window)
    : impl_(std::make_unique<Impl>(popups, main_window)) {}

// The QPointers turn null when Qt has already destroyed a form along with its parent, and deleting
// null does nothing, so either order of destruction works.
InsertPopupWindows::~InsertPopupWindows() {
    delete impl_->insert.data();
    delete impl_->edit.data();
}

Form* InsertPopupWindows::frminserimento() const { return impl_->insert; }
Form* InsertPopupWindows::frmrimozione() const { return impl_->edit; }

// The style sheet spells out its own background colour, so a change of kTileColour alone does not
// reach it. Parts that do not exist for the tile number are skipped.
void InsertPopupWindows::style_insert_button(int tile) {
    Impl& d = *impl_;
    if (Label* back = d.lbinserimentosotto(tile)) set_colours(back, kTileColour, colour_white);
    if (CommandIcon* button = d.cmdinserimento(tile)) {
        set_back_colour(button, kTileColour);
        button->setAutoFillBackground(true);
        button->setStyleSheet("QToolButton { border: none; background-color: #3c323c; }");
    }
    if (Label* caption = d.lbinserimento(tile)) set_colours(caption, kTileColour, colour_white);
}

void InsertPopupWindows::show_insert_popup(int mode) {
    const QPoint at = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // QRect::bottom() is the last row inside the screen, hence the + 1: a screen 1080 high that
    // starts at 0 gives 1080. For a screen placed lower on the desktop this is its lower edge in
    // desktop coordinates, the same system as the pointer's.
    show_insert_popup_at(mode, at.x(), at.y(), screen ? screen->geometry().bottom() + 1 : 768);
}

// Mode 0 shows the insert window, any other value the edit window. The tile number is all the
// handlers receive, so it must be unique across both windows.
void InsertPopupWindows::show_insert_popup_at(int mode, int pointer_x, int pointer_y, int screen_height) {
    Impl& d = *impl_;
    const LanguageTexts& texts = d.popups.playlists().tables().config.texts;
    if (!d.insert) {
        d.insert = new Form("frminserimento", d.main);
        d.insert->setWindowFlag(Qt::Tool);
        d.insert->setWindowTitle(to_qstring(texts.text(580)));
        d.insert->set_close_handler([this](bool& cancel) { frminserimento_Close(cancel); });
        set_back_colour(d.insert, colour_black);
        d.insert->setAutoFillBackground(true);
        d.insert->setFixedSize(kPopupWidth, kInsertPopupHeight + build_tiles(d.insert, insert_popup_tiles(), d, texts));

        d.edit = new Form("frmrimozione", d.main);
        d.edit->setWindowFlag(Qt::Tool);
        d.edit->setWindowTitle(to_qstring(texts.text(23)));
        d.edit->set_close_handler([this](bool& cancel) { frmrimozione_Close(cancel); });
        set_back_colour(d.edit, colour_black);
        d.edit->setAutoFillBackground(true);
        d.edit->setFixedSize(kPopupWidth, kEditPopupHeight + build_tiles(d.edit, edit_popup_tiles(), d, texts));

        // Runs after both windows have their tiles, so one pass over the shared array styles them
        // all.
        for (int tile : d.cmdinserimento.indices()) style_insert_button(tile);
        d.cmdinserimento.bind(&CommandIcon::mouse_down, "cmdinserimento_MouseDown",
                              [this](int tile, int button, int shift, int x, int y) {
                                  cmdinserimento_MouseDown(tile, button, shift, x, y);
                              });
        // Pressing the background or the caption of a tile presses its button.
        auto press = [&d](bool down) {
            // The handler keeps the direction and a reference to Impl, which stays at one address
            // for the life of this object. Posting sends the press through the button's own event
            // handling instead of calling its handler from within the label's.
            return [&d, down](int tile, int button, int, int, int) {
                if (button != 1) return;
                if (CommandIcon* b = d.cmdinserimento(tile)) down ? post_mouse_down(b) : post_mouse_up(b);
            };
        };
        d.lbinserimentosotto.bind(&Label::mouse_down, "lbinserimentosotto_MouseDown", press(true));
        d.lbinserimentosotto.bind(&Label::mouse_up, "lbinserimentosotto_MouseUp", press(false));
        d.lbinserimento.bind(&Label::mouse_down, "lbinserimento_MouseDown", press(true));
        d.lbinserimento.bind(&Label::mouse_up, "lbinserimento_MouseUp", press(false));
    }

    Form* shown = mode == 0 ? d.insert.data() : d.edit.data();
    Form* hidden = mode == 0 ? d.edit.data() : d.insert.data();
    if (mode != 0) {
        // The tiles are built once, but the paste caption can differ from one showing to the next,
        // so it is asked for again here.
        if (Label* paste = d.lbinserimento(23)) paste->setText(to_qstring(d.popups.paste_caption()));
    }
    const PopupPlace p = popup_place(pointer_x, pointer_y, shown->height(), screen_height);
    // Moving before showing keeps the window from appearing briefly at its previous place.
    shown->move(p.left, p.top);
    hidden->hide();
    shown->show();
    shown->raise();
    shown->activateWindow();
    d.popups.popup_shown();
}

// Hiding and raising come before tile_pressed, so a window opened by the tile's action is not
// covered by the main window afterwards.
void InsertPopupWindows::cmdinserimento_MouseDown(int tile, int button, int, int, int) {
    if (button != 1) return;
    Impl& d = *impl_;
    if (d.insert) d.insert->hide();
    if (d.edit) d.edit->hide();
    if (d.main) {
        d.main->raise();
        d.main->activateWindow();
    }
    d.popups.tile_pressed(tile);
}

// Cancelling the close and hiding instead keeps the form and its tiles for the next showing.
void InsertPopupWindows::frminserimento_Close(bool& cancel) {
    cancel = true;
    if (impl_->insert) impl_->insert->hide();
    if (impl_->main) impl_->main->raise();
}

void InsertPopupWindows::frmrimozione_Close(bool& cancel) {
    cancel = true;
    if (impl_->edit) impl_->edit->hide();
    if (impl_->main) impl_->main->raise();
}

}  // namespace vorna

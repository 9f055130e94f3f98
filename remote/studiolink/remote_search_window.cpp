// The remote search window frmricercaremota: result list (playlistview 6), command bar 370..373 and
// the search text; and the list-view form of the result and folder rows.
#include "remote/studiolink/remote_search.h"

#include <QLineEdit>
#include <QPointer>

#include <array>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/forms/command_button.h"
#include "platform/forms/form.h"
#include "platform/forms/image_list.h"
#include "platform/forms/list_view.h"
#include "platform/forms/pictures.h"
#include "platform/forms/units.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/settings/placement_window.h"
#include "remote/settings/window_placement.h"
#include "remote/studiolink/link_host.h"

namespace vorna {

// Rows of a list view (playlistview 6 or 12), shared with the folders window.
class ListResultRows : public ResultRows {
public:
    explicit ListResultRows(ListView* view, HitChoice choice = HitChoice::ticked)
        : view_(view), choice_(choice) {}
    void clear() override {
        if (view_) view_->rows().clear_rows();
    }
    // Repeated calls with the same state are dropped, so each begin_update is matched by one
    // end_update however often a caller switches. The flag starts as true because a new list
    // redraws.
    void set_redraw(bool on) override {
        if (!view_ || on == redraw_) return;
        redraw_ = on;
        if (on) {
            view_->end_update();
        } else {
            view_->begin_update();
        }
    }
    void add_row(int icon, const std::vector<std::string>& texts, bool dark) override {
        if (!view_) return;
        ListRow row;
        for (const std::string& t : texts) row.texts.push_back(to_qstring(t));
        row.icon = icon;
        // The tag is the row count before the add, so the first row gets "0" and the third "2". It
        // records the order of arrival and no longer matches the position once the list is sorted.
        row.tag = std::to_string(view_->rows().row_count());
        if (dark) row.back = rgb(48, 40, 48);
        view_->rows().add_row(std::move(row));
    }
    void sort() override {
        if (view_) view_->sort_by(0, true);
    }
    int row_count() const override { return view_ ? view_->rows().row_count() : 0; }
    std::string text(int row, int column) const override {
        return view_ ? from_qstring(view_->rows().text(row, column)) : std::string();
    }
    // What counts as a ticked row depends on the choice: the selection, or the check box.
    // RemoteSearch can therefore insert hits the same way for both programs.
    bool ticked(int row) const override {
        if (!view_) return false;
        return choice_ == HitChoice::selected ? view_->is_selected(row) : view_->rows().checked(row);
    }

private:
    // Goes null when the list is destroyed with its form, which is why every method tests it
    // before use.
    QPointer<ListView> view_;
    HitChoice choice_;
    bool redraw_ = true;
};

// Uses the default choice, so ticked() on these rows reads the check boxes and not the selection.
std::unique_ptr<ResultRows> make_list_result_rows(ListView* view) {
    return std::make_unique<ListResultRows>(view);
}

// The form may be destroyed by its parent, so it is held by a guarded pointer. The list, buttons,
// label and text box are plain pointers to controls made on that form and are valid only while it
// lives. The list is given the address of iml, so iml has to outlive it.
struct RemoteSearchWindow::Parts {
    QPointer<QWidget> main;
    std::function<void(CommandButton*)> add_command_button;
    HitChoice choice = HitChoice::ticked;
    QPointer<Form> form;
    ListView* list = nullptr;
    std::unique_ptr<ListResultRows> rows;
    std::array<CommandButton*, 4> buttons{};  // 370..373
    Label* label = nullptr;
    QLineEdit* text = nullptr;
    ImageList iml = make_iml();
};

RemoteSearchWindow::RemoteSearchWindow(RemoteSearch& search, QWidget* main_window,
                                       std::function<void(CommandButton* button)> add_command_button,
                                       HitChoice choice)
    : search_(search), p_(std::make_unique<Parts>()) {
    p_->main = main_window;
    p_->add_command_button = std::move(add_command_button);
    p_->choice = choice;
    // Registered before the form exists; hide_search_window copes with that by testing the form.
    search_.set_search_view(this);
}

RemoteSearchWindow::~RemoteSearchWindow() {
    // The model's pointers are cleared only if they still point here, so a window that registered
    // later keeps its place.
    if (search_.result_rows() == p_->rows.get()) search_.set_result_rows(nullptr);
    if (search_.search_view() == this) search_.set_search_view(nullptr);
    // Deleted while the parts still exist, because the form's handlers and the list's image list
    // refer to them. If the parent has already destroyed the form, the pointer is null and nothing
    // is deleted twice.
    delete p_->form.data();
}

void RemoteSearchWindow::hide_search_window() {
    if (p_->form) p_->form->hide();
    if (p_->main) p_->main->activateWindow();
}

Form* RemoteSearchWindow::frmricercaremota() const { return p_->form; }
ListView* RemoteSearchWindow::list() const { return p_->list; }

void RemoteSearchWindow::build_remote_search_window() {
    Parts& p = *p_;
    // A second call does nothing while the form lives, so show() can call this each time and keep
    // the results.
    if (p.form) return;
    LinkHost& host = search_.link().host();
    p.form = new Form("frmricercaremota", p.main);
    p.form->setWindowTitle(to_qstring(cut_and_trim(host.text(1209))));
    p.form->setWindowIcon(picture_icon(":cerca-icona", 32));
    set_colours(p.form, colour_dark_back, colour_white);
    p.form->setAutoFillBackground(true);
    p.form->set_close_handler([this](bool& cancel) { frmricercaremota_Close(cancel); });
    p.form->set_resize_handler([this] { frmricercaremota_ReSize(); });

    p.list = make_control<ListView>(p.form, "playlistview");
    name_control(p.list, "playlistview", 6);
    p.list->set_columns({{to_qstring(cut_and_trim(host.text(517))), 12000},
                         {to_qstring(cut_and_trim(host.text(134))), 12000}});
    p.list->set_image_list(&p.iml);
    // Check boxes appear only where ticks choose the hits; otherwise the row selection does, and
    // the mouse-up handler below starts the insert.
    p.list->set_check_boxes(p.choice == HitChoice::ticked);
    p.list->set_multi_select(true);
    p.list->set_grid_lines(search_.link().settings().remote_list_grid_lines != 0);
    p.rows = std::make_unique<ListResultRows>(p.list, p.choice);
    if (p.choice == HitChoice::selected) {
        QObject::connect(p.list, &ListView::mouse_up, p.form, [this](int button, int, int x, int y) {
            guarded("playlistview_MouseUp 6", [&] { playlistview_MouseUp(button, x, y); });
        });
    }
    search_.set_result_rows(p.rows.get());

    static constexpr const char* kPictures[4] = {":aggiungi-icona", ":cerca-icona", ":rimuovidalista",
                                                 ":exit32grigio1"};
    static constexpr int kCaptions[4] = {580, 660, 230, 22};
    // The index ties number, picture and caption together: i = 1 gives button 371 with the picture
    // ":cerca-icona" and UI text 660.
    for (int i = 0; i < 4; ++i) {
        const int number = 370 + i;
        auto* b = new CommandButton(number, p.form);
        p.buttons[static_cast<std::size_t>(i)] = b;
        set_picture(b->icon(), kPictures[i], 32);
        b->set_caption_text(to_qstring(cut_and_trim(host.text(kCaptions[i]))));
        // Exactly one side handles a button. Connecting the press here as well after handing the
        // button over would run its action twice.
        if (p.add_command_button) {
            p.add_command_button(b);
        } else {
            style_command_button(b);
            QObject::connect(
                b, &CommandButton::mouse_down, p.form, [this, number](int button, int, int, int) {
                    if (button == 1)
                        guarded("remote_search_action", [&] { remote_search_action(number, true); });
                });
            // Presses on the face or the caption are passed on to the icon, so the whole button
            // reacts and not just its picture.
            for (Label* part : {b->face(), b->caption()}) {
                CommandIcon* icon = b->icon();
                QObject::connect(part, &Label::mouse_down, p.form, [icon](int button, int, int, int) {
                    if (button == 1) post_mouse_down(icon);
                });
                QObject::connect(part, &Label::mouse_up, p.form, [icon](int button, int, int, int) {
                    if (button == 1) post_mouse_up(icon);
                });
            }
        }
    }
    p.label = make_control<Label>(p.form, "lbricercaremota", to_qstring(cut_and_trim(host.text(660)) + ":"));
    p.text = make_control<QLineEdit>(p.form, "tbricercaremota");
    QObject::connect(p.text, &QLineEdit::returnPressed, p.form,
                     [this] { guarded("tbricercaremota_KeyPress", [&] { tbricercaremota_KeyPress(13); }); });

    // The first resize comes after the label and text box are made, because the resize handler
    // uses them without a test. The default size is set before the stored placement so that the
    // latter can replace it, and the layout is then run explicitly in case neither step triggered
    // it.
    p.form->resize(twips_to_pixels(9472), 480);
    restore_window_placement(p.form, kPlacementKey, program_name(), "RemoteSearch");
    frmricercaremota_ReSize();
}

void RemoteSearchWindow::show() {
    build_remote_search_window();
    p_->form->show();
    p_->form->raise();
    p_->form->activateWindow();
}

// The bar's buttons pass true for hide_afterwards and the mouse-up insert passes false; only 370
// looks at it. Button 373 hides the form and leaves the text and results for the next show.
void RemoteSearchWindow::remote_search_action(int button, bool hide_afterwards) {
    Parts& p = *p_;
    switch (button) {
        case 370:
            search_.insert_ticked_hits(hide_afterwards);
            break;
        case 371:
            search_.search(p.text ? from_qstring(p.text->text()) : std::string());
            break;
        case 372:
            if (p.text) p.text->clear();
            search_.clear_results();
            break;
        case 373:
            if (p.form) p.form->hide();
            break;
        default:
            break;
    }
}

void RemoteSearchWindow::tbricercaremota_KeyPress(int key) {
    if (key != 13) return;
    // Index 1 is button 371. Return posts a press and release to its icon instead of calling the
    // search, so it takes the same route as a click, whoever handles the button.
    CommandButton* b = p_->buttons[1];
    if (b && b->icon()) {
        post_mouse_down(b->icon());
        post_mouse_up(b->icon());
    }
}

void RemoteSearchWindow::frmricercaremota_ReSize() {
    Parts& p = *p_;
    if (!p.form || !p.list) return;
    // The width set below, 9472 twips, is slightly above this limit of 9465, so the repeated run
    // passes the test and does not resize again.
    const int minimum = twips_to_pixels(9465);
    if (p.form->width() < minimum) {
        p.form->resize(twips_to_pixels(9472), p.form->height());
        return;  // the resize runs this again
    }
    const int W = p.form->client_width(), H = p.form->client_height();
    p.list->setGeometry(0, 0, W, std::max(0, H - 80));
    // The bottom 80 pixels belong to the bar: with a client height of 480 the list gets 400 and
    // the buttons start at 404.
    const int top = std::max(0, H - 80) + 4;
    for (int i = 0; i < 3; ++i)
        place_command_button(p.buttons[static_cast<std::size_t>(i)], 4 + i * 74, top, 0);
    place_command_button(p.buttons[3], W - CommandButton::kFaceWidth - 4, top, 0);
    // The first three buttons start at 4, 78 and 152, so the label and text box start at 230. They
    // end 8 pixels before the close button; max keeps their width from going negative.
    const int left = 4 + 3 * 74 + 4, right = W - CommandButton::kFaceWidth - 12;
    p.label->setGeometry(left, top, std::max(0, right - left), 20);
    p.text->setGeometry(left, top + 22, std::max(0, right - left), 26);
    const int half = pixels_to_twips(W / 2);
    p.list->set_column_width_twips(0, half);
    p.list->set_column_width_twips(1, half);
}

void RemoteSearchWindow::playlistview_MouseUp(int, int x, int y) {
    Parts& p = *p_;
    // A release below the last row hits no row and must not insert what happens to be selected.
    if (p.choice != HitChoice::selected || !p.list || p.list->row_at(x, y) < 0) return;
    if (p.list->selected_rows().empty()) return;
    remote_search_action(370, false);
}

void RemoteSearchWindow::frmricercaremota_Close(bool& cancel) {
    // Cancelling the close keeps the form and its controls alive, so the window is only hidden and
    // the model's result rows stay usable.
    cancel = true;
    if (p_->form) p_->form->hide();
    // The spot program gives the focus back to its main window.
    if (p_->choice == HitChoice::selected && p_->main) p_->main->activateWindow();
}

}  // namespace vorna

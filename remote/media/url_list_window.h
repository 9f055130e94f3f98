// The URL list window editaurl on the main window's fourth page: list 23 with the studio's stream URL
// entries (its rows made by url_list_rows), the frame with the insert and append buttons 77 and 78,
// the search frame with the box tbricercaurl and the buttons 75 search and 76 clear search, and the
// button 71 new entry. The buttons' commands are url_window_buttons (url_list.h); the command bars
// hand them over.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/text/language_texts.h"
#include "remote/media/url_list_controls.h"
#include "remote/records/catalogue_records.h"

class QLineEdit;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class ImageList;
class ListView;

struct UrlListWindowHooks {
    // The command bars that take its buttons (null: the buttons act only through the window's owner,
    // url_window_buttons).
    CommandButtonBars* bars = nullptr;
    // The window's caption changed (the main window shows it while page 4 is shown).
    std::function<void()> caption_changed;
};

class UrlListWindow final : public QObject, public UrlListControls {
public:
    UrlListWindow(std::span<const url_entry> table, const LanguageTexts& texts, const ImageList* pictures,
                  UrlListWindowHooks hooks = {});
    ~UrlListWindow() override;

    // build_editaurl_window: the window over the page (nothing when it exists).
    void build_editaurl_window(QWidget* page);

    QWidget* editaurl() const { return window_; }
    ListView* list() const { return list_; }  // playlistview 23
    QLineEdit* tbricercaurl() const { return search_; }
    CommandButton* button(int number) const;  // 71, 75..78
    std::string caption() const;

    // display_url: the rows from the table, the selection kept.
    void display_url() override;
    // UrlListControls: what the commands ask of the list.
    std::vector<std::int32_t> selected_entries() const override;
    void remove_row(std::int32_t index) override;
    std::string search_text() const override;
    void clear_search_text() override;
    void mark_search(bool on) override;
    void click_search() override;  // a posted click on the face of 75

    void editaurl_ReSize();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    CommandButton* command_button(QWidget* parent, int number, const char* picture, int caption, int left,
                                  int top);

    std::span<const url_entry> table_;
    const LanguageTexts& texts_;
    const ImageList* pictures_;
    UrlListWindowHooks hooks_;
    QPointer<QWidget> window_;
    QPointer<ListView> list_;
    QObject* list_object_ = nullptr;  // the list as its event filter sees it (only compared)
    QPointer<QWidget> side_;
    QLineEdit* search_ = nullptr;
    std::array<QPointer<CommandButton>, 8> buttons_;  // 71..78
};

}  // namespace vorna

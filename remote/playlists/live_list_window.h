// The manual playlists window frplaylistmanuali on page 5 of the main tab strip: the live list
// (playlistview 2) on the left, and on the right the groups of the group folder (elencogruppi), the
// command buttons 42 load, 43 reset, 44 delete and 45 save, and the group-name box
// tplaylististantaneatitolo. The commands are LiveGroups'; this window shows and hands over.
//
// Threading: user-interface thread only.
#pragma once

// The records first: the customer and break records have a member named like Qt's "slots" keyword.
#include "remote/playlists/live_groups.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

#include "platform/text/language_texts.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class ListView;

struct LiveListWindowHooks {
    LiveListWindowHooks();  // defaults: nothing
    // The program's command bars take the window's command buttons (null: the buttons act only through
    // the window's owner).
    CommandButtonBars* bars = nullptr;
    std::function<ListView*(int list, QWidget* parent)> create_element_list;
};

class LiveListWindow : public QObject, public LiveGroupsView {
public:
    LiveListWindow(const LanguageTexts& texts, QWidget* page, LiveListWindowHooks hooks = {});
    ~LiveListWindow() override;

    // build_manual_playlists_window: every control, once; then the groups are listed.
    void build_manual_playlists_window();

    QWidget* frplaylistmanuali() const { return form_; }
    QListWidget* elencogruppi() const { return groups_; }
    QLineEdit* tplaylististantaneatitolo() const { return name_box_; }
    ListView* live_view() const { return live_view_; }

    // LiveGroupsView. aggiorna_elenco_gruppi: the group names again, the selection kept when its group
    // is still there.
    void aggiorna_elenco_gruppi() override;
    std::string group_name() const override;
    void set_group_name(const std::string& name) override;
    std::string selected_group() const override;
    void focus_group_name() override;
    // A posted click on command button 42..45.
    void click_command(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const LanguageTexts& texts_;
    QPointer<QWidget> page_;
    LiveListWindowHooks hooks_;
    QPointer<QWidget> form_;
    ListView* live_view_ = nullptr;
    QListWidget* groups_ = nullptr;
    QLineEdit* name_box_ = nullptr;
    std::map<int, QPointer<CommandButton>> buttons_;
};

}  // namespace vorna

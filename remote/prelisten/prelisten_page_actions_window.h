// The pre-listen window's page handlers that reach out of the window: the tag page with its file tags
// and its catalogue lookup dialog frmspotify, renaming and replacing the song's file and the
// video-site controls, the cover buttons and the song-information boxes, the copy list of page 9 (it
// provides the PropertyCopies port), the song announcements, the static video's buttons, the
// midstream editor's file chooser, the hit-list counters and date, the artist distance sent to the
// studio and the archive's refresh after the window closed.
//
// It binds to the window's controls once the window is built and fills its parts of a page after
// pretab1_Change. Nothing here waits: the file choosers answer by a second click on the asking button,
// questions call back, lookups run on workers of the catalogue client.
//
// Threading contract: user-interface thread.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/media/catalogue_client.h"
#include "remote/prelisten/prelisten_page_parts.h"
#include "remote/prelisten/property_copies.h"
#include "remote/prelisten/property_copy.h"
#include "remote/records/element_record.h"
#include "remote/records/song_record.h"
#include "remote/records/tag_trailer.h"

class QPushButton;
class QWidget;

namespace vorna {

class CatalogueLookup;
class Form;
class ListView;
class PreascoltoWindow;
class PrelistenObject;
class SongAnnouncements;
struct CommonDialog;
struct RandomEntryEdits;
struct SettingsState;
struct RandomTables;

// What the handlers ask of the rest of the program; an empty member leaves its step out (logged).
struct PageActionServices {
    std::function<void(std::string payload)> send_to_studio;  // slot 0
    std::function<bool()> connected;
    std::function<void(const std::string& path, int kind)> upload_list_add;
    std::function<void(const std::string& path)> upload_list_remove;
    std::function<void(const std::string& file_name, int kind)> request_media_delete;
    std::function<void(const std::string& name, int kind)> request_file;
    // A file chooser for the control: its answer comes back as the control's tag and a second click.
    std::function<void(const CommonDialog& dialog, QWidget* control)> choose_file;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const std::string& text, const std::string& title, std::function<void(bool yes)> then)>
        ask_yes_no;
    std::function<void(const std::string& text, const std::string& buttons, std::function<void(int)> then)>
        ask_with_buttons;
    // The song was changed outside the window's save: RemoteUpdate type 3 and its rows.
    std::function<void(std::int32_t song)> song_saved;
    std::function<bool(std::int32_t entry, const RandomEntryEdits& edits)> save_random_entry;
    // The song's tag trailer written into its media file (first in the folder given) and sent.
    std::function<void(std::int32_t song, const std::string& folder)> write_song_trailer;
    // The trailer of a random-file entry's media, read, changed and written back and sent.
    std::function<void(const std::string& file_name, const std::function<void(tag_trailer&)>& change)>
        rewrite_file_trailer;
    std::function<void(std::int32_t song)> refresh_song_objects;
    std::function<CatalogueLookup*()> catalogue;
    std::function<SongAnnouncements*()> announcements;
    // read_file_tags: the standard tags of a media file into a trailer, whether there were some.
    std::function<bool(const std::string& local_path, tag_trailer& tag)> read_file_tags;
    // The hit-list counters of the song rotation: songs in the hit list, sum of their values.
    std::function<std::pair<std::int32_t, std::int64_t>()> hit_counters;
    std::function<void()> count_songs;
    // The date picker for date label n showing day, then the chosen day.
    std::function<void(int label, std::int32_t day, std::function<void(int label, std::int32_t day)> ok)>
        pick_date;
    // After the window closed on a song of the archive's lists: their refresh and genre filters.
    std::function<void()> refresh_song_archive;
    // eseguiunoscritto: a file or address opened by the desktop.
    std::function<void(const std::string& target)> open_with_desktop;
    // songlist_MenuEvent 600: the copy over the songs or entries selected in the archive's lists.
    std::function<void()> apply_copy_list;
    // The list view array: the lookup list joins it as element 26.
    std::function<void(ListView* view)> adopt_lookup_list;
    // The folders (local, ending in "/"): songs, static videos, covers, announcements, the program's
    // Temp folder and News folder.
    std::function<std::string()> songs_folder;
    std::function<std::string()> static_video_folder;
    std::function<std::string()> cover_folder;
    std::function<std::string()> announcement_folder;
    std::function<std::string()> temp_folder;
    // The video site's and the picture search's addresses ("https://www.youtube.com/").
    std::string video_site = "https://www.youtube.com/";
    std::string picture_site = "https://www.google.com/";
    // fit_picture_to_cover_size.
    std::function<void(const std::string& local_picture)> square_picture;
    // A question for a text (title, prompt), answered later: nullopt when cancelled. Empty: an input
    // dialog over the pre-listen window that does not block the event loop.
    std::function<void(const std::string& title, const std::string& prompt,
                       std::function<void(std::optional<std::string> answer)> then)>
        ask_text;
    // The progress window (mostra_progresso) with its title and text, and hidden again.
    std::function<void(const std::string& title, const std::string& text)> show_progress;
    std::function<void()> hide_progress;
    // The song archive's list shown, to pick the song of a kind-1 midstream tag.
    std::function<void()> show_song_archive;
    // The main window: the lookup dialog's owner.
    std::function<QWidget*()> main_window;
};

class PrelistenPageActions final : public QObject, public PropertyCopies, public PrelistenPageParts {
public:
    PrelistenPageActions(PreascoltoWindow& window, PrelistenObject& object, SettingsState& config,
                         RandomTables& random, PageActionServices services = {});
    ~PrelistenPageActions() override;

    PageActionServices& services() { return services_; }

    // PrelistenPageParts.
    void bind(Form* form) override;
    void page_filled(int page) override;
    void window_closed(int origin_list) override;

    // ---- the tag page ----
    void tbpretag_KeyUp(int index);
    void tbpretag_Change(int index);
    void cbpretag_Click(int index);
    void cmdleggitag_Click();
    void cmdleggitagspotify_Click();
    void chkspotifyopzioni_Click(int column);
    void cmdfrspotifyopzioni_Click();
    // WM_APP_APPLY_LOOKUP_FIELDS: the selected row of the lookup list into the song.
    void apply_lookup_fields();
    void frmspotify_ReSize();
    Form* frmspotify() const;
    ListView* lookup_result_list() const;

    // ---- renaming, replacing, the video site ----
    void cambianome_Click(int index);
    void tbimportapreascoltoyoutube_Change();
    void cmdricercasuyoutube_Click();
    void cbimportapreascoltoyoutube_Click();
    void cmdimportaunvideo_Click(int index);

    // ---- cover and song information ----
    void cmdimmagine_Click(int index);
    void tbsonginfo_KeyUp(int index);
    void tbsonginfo_Change(int index);
    void cmdscaricaautori_Click();
    // WM_APP_LOOKUP_DONE: the cover button that started a lookup is available again.
    void lookup_done(int button);

    // ---- the copy list (page 9) ----
    void chksostituzioni_Click(int row);
    void cmdazzerasostituzioni_Click();
    void cmdapplicasostituzioni_Click();
    CopyRows ticked_rows() const;
    std::vector<std::string> chosen_property_captions() override;
    void copy_properties_to_song(std::int32_t song) override;
    void copy_properties_to_random_file(std::int32_t entry) override;

    // ---- song announcements ----
    void cmdannunciocanzone_Click(int index);
    void fill_announcement_list();
    // WM_APP_SONG_ANNOUNCEMENT_CLICK: the selected announcement pre-listened over the song.
    void song_announcement_click();
    // prelisten_song_announcement: the announcement of the announcement folder plays over the song on
    // the pre-listen output (intro kind: ending where the song's intro ends; fade kind: the song
    // lowered under it). False when there is nothing to play it over or it does not open.
    bool prelisten_song_announcement(const std::string& file_name);

    // ---- the static video, the midstream chooser, the rotation page ----
    void cmdaprivideostatico_Click();
    void cmdeliminavideostatico_Click();
    void cmdpremetadata_Click();
    void cmdmostradata_Click(int label);
    // After the window's own cbhitlist_Click: a song without an end day gets one, the counters again.
    void cbhitlist_Click();
    void sldistanza_Release(int index);
    void show_hit_counters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_frmspotify();
    void song_edited();
    std::string text(int n) const;
    std::string object_path() const;  // folder + file of the object (stored form)
    void message(const std::string& title, const std::string& text, int kind = 0) const;
    void not_built(const std::string& what) const;
    std::string cover_name(int button) const;
    void show_cover(const std::string& local_path);
    void ask_text(const std::string& title, const std::string& prompt,
                  std::function<void(std::optional<std::string>)> then);
    void fill_copy_captions();
    // The two clicks of a file choice: the first opens the chooser from the remembered folder (entry of
    // the settings' folder table) and gives nullopt; the second, with the chosen path in the button's
    // tag, clears the tag, remembers the folder and gives the path.
    std::optional<std::string> chosen_file(QPushButton* button, const std::string& filter, int folder_entry,
                                           const std::string& file_name = {});
    void after_file_change(const std::string& old_folder, const std::string& old_name,
                           const std::string& new_name);
    void import_video(int index, const std::string& chosen);

    PreascoltoWindow& window_;
    PrelistenObject& object_;
    SettingsState& config_;
    RandomTables& random_;
    PageActionServices services_;
    QPointer<Form> form_;
    QPointer<Form> frmspotify_;
    ListView* lookup_list_ = nullptr;
    std::int32_t lookup_song_ = 0;
    std::vector<catalogue_result> lookup_results_;
};

}  // namespace vorna

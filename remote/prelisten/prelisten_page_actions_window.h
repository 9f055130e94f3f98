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
class ChooserRequests;
class DatePicking;
class DesktopOpen;
class FolderDirectory;
class Form;
class HitListCount;
class ListView;
class ListViewAdoption;
class OperatorProgress;
class OperatorQuestions;
class PreascoltoWindow;
class PrelistenObject;
class MainPages;
class ProgramWindow;
class RandomFiles;
class SongAnnouncements;
class SongElementRefresh;
class SongListActions;
class SongListRefresh;
class SongRecordEdits;
class StudioConnection;
class StudioFileOffers;
class StudioSender;
struct SettingsState;
struct RandomTables;

// The ports the handlers reach out through.
struct PageActionPorts {
    StudioSender& studio;                 // slot 0: a replaced file, the artist distance, the trailers
    StudioConnection& connection;         // whether slot 0 has a socket
    StudioFileOffers& offers;             // the upload list, the studio's copies deleted
    ChooserRequests& files;                    // the file choosers of the pages' buttons
    OperatorQuestions& questions;                 // the yes/no and button questions
    ProgramWindow& program_window;                // the lookup dialog's owner
    MainPages& pages;                             // the song archive's page
    ListViewAdoption& list_views;         // the lookup list joins the list views (26)
    OperatorProgress& progress;            // the progress of a video's import
    DesktopOpen& desktop;                 // searches and pictures opened by the desktop
    DatePicking& dates;                   // the date labels' picker
    SongRecordEdits& songs;               // a song changed outside the save: its record and rows
    HitListCount& hit_list;               // the hit-list counters
    SongListRefresh& song_lists;          // the archive's lists refreshed after the window closed
    SongListActions& song_list_actions;   // their genre filters, the copy list applied
    SongElementRefresh& song_elements;    // a renamed song's elements in the edited playlist
    SongAnnouncements& announcements;     // the song's announcements
    RandomFiles& random_files;            // the copy onto random-file entries
    FolderDirectory& folders;             // the stored folder of a random file's media
    CatalogueLookup& catalogue;           // the catalogue lookups, covers, composers, video imports
};

// The folders and addresses the handlers use.
struct PageActionPlaces {
    // Local folders ending in "/": the songs, the static videos and the program's Temp folder.
    std::string songs_folder;
    std::string static_video_folder;
    std::string temp_folder;
    // The video site's and the picture search's addresses.
    std::string video_site = "https://www.youtube.com/";
    std::string picture_site = "https://www.google.com/";
};

class PrelistenPageActions final : public QObject, public PropertyCopies, public PrelistenPageParts {
public:
    // The cover and announcement folders are the studio's settings as they stand when used.
    PrelistenPageActions(PreascoltoWindow& window, PrelistenObject& object, SettingsState& config,
                         RandomTables& random, PageActionPorts ports, PageActionPlaces places);
    ~PrelistenPageActions() override;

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
    // The studio's cover and song-announcement folders (local, ending in "/"), "" when not set.
    std::string cover_folder() const;
    std::string announcement_folder() const;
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
    PageActionPorts ports_;
    PageActionPlaces places_;
    QPointer<Form> form_;
    QPointer<Form> frmspotify_;
    ListView* lookup_list_ = nullptr;
    std::int32_t lookup_song_ = 0;
    std::vector<catalogue_result> lookup_results_;
};

}  // namespace vorna

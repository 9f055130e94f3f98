// The folder list: the local folders where the operator keeps media files, each with the day it was
// last used, kept in VornaRemoteFolders.dat. Other parts find the local copy of a media file through
// it; it grows when a file is taken from a new folder and is cleaned at every start (folders that are
// gone or unused for more than 90 days are dropped).
//
// The table is the program state's two parallel arrays of 514 entries: entries 1..512 hold the list,
// entry 0 the folder of the last successful find_in_folder_list, entry 513 is never filled. Folder
// texts are local folders ending with their separator (the lookup joins them with a file name); a
// folder of an older Windows installation ("C:\Music\") is looked up through the path mapping.
//
// File: one line per non-empty entry in entry order, the folder in double quotes, a comma, the
// last-use day number in decimal, CR LF. It is written whole to a temporary file and renamed; a file
// that exists but could not be read is never overwritten.
//
// Threading contract: user-interface thread only (the table belongs to the program's state object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "remote/settings/folder_directory.h"

namespace vorna {

inline constexpr std::size_t kFolderEntries = 514;
inline constexpr int kLastFolderEntry = 512;
inline constexpr int kFolderUnusedDays = 90;
inline constexpr std::int32_t kFolderOldestDay = 35000;  // 28 October 1995

struct FolderTable {
    std::span<std::string, kFolderEntries> texts;
    std::span<std::int32_t, kFolderEntries> days;
};

// One row of page 4 of the configuration window.
struct FolderRow {
    std::string folder;
    std::int32_t day = 0;
};

// The order of the list box and of the start-up sort: letters compared without regard to case, then
// byte by byte.
bool folder_text_before(const std::string& a, const std::string& b);

class FolderList {
public:
    // app_folder is <App> (ends with "/"); empty = the process-wide app_folder(). full_list_text is the
    // UI text that tells the operator the list is full (the spot program's is 384).
    explicit FolderList(FolderTable table, std::string app_folder = {}, int full_list_text = 1149);

    // Reads up to 512 entries from the file into entries 1, 2, ... and sorts entries 0..last read by
    // folder text. Entries after the last one read keep what they held.
    void percorsi_carica(const std::string& path);
    // Writes <App>/VornaRemoteFolders.dat and deletes the old <App>/VornaRemoteFolders.cfg.
    void percorsi_salva();
    // Adds a folder or marks it used today; quiet suppresses the message for a full list. The folder is
    // taken up to its first zero byte and trimmed, and a trailing pair of separators becomes one: the
    // result is the folder in that form (what the list holds).
    std::string aggiorna_percorsi(const std::string& folder, bool quiet);
    // The entry whose folder holds a file of that name (folders inside <App> first), -1 when none.
    // The found folder goes into entry 0 and the found entry's day becomes today.
    int find_in_folder_list(const std::string& file_name);
    // The folder text of an entry ("" outside 0..513).
    std::string folder(int entry) const;
    std::int32_t day(int entry) const;
    // Empties an entry (text and day) and entry 0 (unless entry 0 is kept).
    void remove_folder_entry(int entry);
    // The spot program keeps entry 0 (its download folder, searched first by the studio's delete
    // orders) through removals and the clean-up.
    void keep_entry_zero(bool keep) { keep_entry_zero_ = keep; }
    // Empties entry i only (page 4's remove button).
    void clear_entry(int entry);

    // cmdpercorsi_Click(1), the clean-up: future days become today, days before 28 October 1995
    // become 0, then every folder that does not exist or was not used for more than 90 days is
    // dropped. refresh runs before the closing log line (the open configuration window's page).
    // The result is the dropped folders, as the list held them.
    std::vector<std::string> optimise(const std::function<void()>& refresh = {});

    // Page 4's refresh: the non-empty entries 1..512 in list-box order; the table is rewritten
    // compact in that order, so that row j is entry j + 1.
    std::vector<FolderRow> refresh_order();

    // Whether the file existed but could not be read (percorsi_salva then leaves it alone).
    bool unreadable() const { return unreadable_; }
    const std::string& app() const { return app_; }

private:
    bool holds_file(int entry, const std::string& file_name) const;

    FolderTable t_;
    std::string app_;
    int full_list_text_;
    bool unreadable_ = false;
    bool keep_entry_zero_ = false;
};

// The folder list as the FolderDirectory port of a program: a folder joins it without the quiet
// flag, and a file is looked for as find_in_folder_list does (the folder found, "" when none).
class FolderListDirectory final : public FolderDirectory {
public:
    explicit FolderListDirectory(FolderList& list) : list_(list) {}
    std::string find_in_folder_list(const std::string& file_name) override;
    void percorsi_carica(const std::string& path) override { list_.percorsi_carica(path); }
    void aggiorna_percorsi(const std::string& folder) override { list_.aggiorna_percorsi(folder, false); }
    void percorsi_salva() override { list_.percorsi_salva(); }

private:
    FolderList& list_;
};

}  // namespace vorna

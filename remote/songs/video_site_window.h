// The two video-site windows. importaplaylistyoutube takes an address and its two options (audio
// only, insert as an internet stream; settings +19920) for the playlist: its confirm button is
// button 290 of the shared command bars, whose handler builds the element and inserts it.
// importamenuyoutube downloads the address with the video download tool into the remembered folder
// (+19756, chosen with the folder chooser) as a video or only its audio (+19924).
//
// Threading contract: user-interface thread only. The download itself runs on a worker (the
// services' download); the window only starts it.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/thread_table.h"
#include "platform/forms/form.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/video_site_import.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorna {

class CommandButton;

struct VideoSiteWindowServices {
    std::function<void(CommandButton* button)> add_command_button;  // to the command bars
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    // The folder chooser, answered later by a click on the control with that handle.
    std::function<void(std::intptr_t control, const std::string& start, const std::string& title)>
        choose_folder;
    // The download tool missing from the search path ("" when both programs are there), and the
    // download, started on a worker.
    std::function<std::string()> missing_tool;
    std::function<void(const YtdlpDownload& download)> download;
};

// The download service as both programs run it: the tool on a worker of the thread table, its lines
// shown in the progress window (WM_APP_PROGRESS_TEXT, _LABEL, _END) while it runs; nothing waits for
// its end. The tools and the texts must outlive the worker.
std::function<void(const YtdlpDownload& download)> video_download_on_worker(ThreadTable& threads,
                                                                            OutsidePrograms& programs,
                                                                            const LanguageTexts& texts);

class VideoSiteWindows final : public QObject, public VideoSiteImport {
public:
    VideoSiteWindows(SettingsState& config, QWidget* main_window, VideoSiteWindowServices services);
    ~VideoSiteWindows() override;

    void build_youtube_playlist_window() override;
    void build_youtube_download_window() override;

    Form* importaplaylistyoutube() const { return playlist_; }
    Form* importamenuyoutube() const { return download_; }
    QCheckBox* playlist_option(int i) const;  // chkimportaplaylistyoutube (0, 1)
    QLineEdit* download_address() const;      // tbimportamenuyoutube
    QCheckBox* download_audio_only() const;   // chkimportamenuyoutube (0)
    QLabel* download_folder() const;          // lbcartellamenuyoutube2
    QPushButton* folder_button() const;       // cmdcartellamenuyoutube
    QPushButton* download_button() const;     // cmdscaricamenuyoutube

    // ---- events ----------------------------------------------------------------------------------
    void chkimportaplaylistyoutube_Click(int i);
    void chkimportamenuyoutube_Click();
    void cmdcartellamenuyoutube_Click();
    void cmdscaricamenuyoutube_Click();

private:
    void build_playlist_window();
    void build_download_window();
    void centre(Form* form);
    void show_folder();

    SettingsState& config_;
    QWidget* main_;
    VideoSiteWindowServices services_;
    QPointer<Form> playlist_;
    QPointer<Form> download_;
};

}  // namespace vorna

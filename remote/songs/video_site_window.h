// The two video-site windows. importaplaylistyoutube takes an address and its two options (audio
// only, insert as an internet stream; settings +19920) for the playlist: its confirm button is
// button 290 of the shared command bars, whose handler builds the element and inserts it.
// importamenuyoutube downloads the address with the video download tool into the remembered folder
// (+19756, chosen with the folder chooser) as a video or only its audio (+19924).
//
// Threading contract: user-interface thread only. The download itself runs on a worker (the video
// download tool's); the window only starts it.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>

#include "platform/core/thread_table.h"
#include "platform/forms/form.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/command_button_bars.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/outside_programs.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/video_downloads.h"
#include "remote/songs/video_site_import.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorna {

// The video download tool as both programs run it: the tool on a worker of the thread table, its
// lines shown in the progress window (WM_APP_PROGRESS_TEXT, _LABEL, _END) while it runs; nothing
// waits for its end. The thread table, the tools and the texts must outlive the workers.
class VideoDownloadTool final : public VideoDownloads {
public:
    VideoDownloadTool(ThreadTable& threads, OutsidePrograms& programs, const LanguageTexts& texts)
        : threads_(threads), programs_(programs), texts_(texts) {}

    std::string missing_video_tool() const override { return programs_.missing_video_tool(); }
    void start_video_download(const YtdlpDownload& download) override;
    int download_into_temp(const std::string& address, bool audio_only, bool plain,
                           const std::string& language,
                           const std::function<void(const std::string& line)>& on_line) override;

private:
    ThreadTable& threads_;
    OutsidePrograms& programs_;
    const LanguageTexts& texts_;
};

class VideoSiteWindows final : public QObject, public VideoSiteImport {
public:
    // choosers and downloads may be null (a program that uses only the playlist window: the download
    // window then chooses no folder and starts nothing).
    VideoSiteWindows(SettingsState& config, QWidget* main_window, CommandButtonBars& bars,
                     OperatorMessages& messages, ChooserRequests* choosers, VideoDownloads* downloads);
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
    CommandButtonBars& bars_;
    OperatorMessages& messages_;
    ChooserRequests* choosers_;
    VideoDownloads* downloads_;
    QPointer<Form> playlist_;
    QPointer<Form> download_;
};

}  // namespace vorna

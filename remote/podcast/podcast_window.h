// The podcast panel on the fifth page ("Podcast") of the playlist editor's page strip: the render
// clock, the element being rendered with its progress bar (a click seeks in a real-time render), the
// render list (placed by the page), the encoder preset, the speed, the podcast folder, the four name
// options, the DSP plug-in with its configuration and removal, the scope and the start/stop button.
//
// The window shows the PodcastPanel's settings and state and hands it the operator's choices; it is
// the panel's view (PodcastPanelView) from its construction to its destruction. The
// plug-in's configuration is a small window of its control ports (shown, never waited for).
//
// Threading contract: user-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/forms/image_list.h"
#include "remote/podcast/podcast_panel.h"
#include "remote/podcast/podcast_panel_view.h"
#include "remote/records/settings_records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vorna {

class LanguageTexts;

class PodcastWindow final : public QWidget, public PodcastPanelView {
public:
    PodcastWindow(PodcastPanel& panel, const LanguageTexts& texts, std::span<const encoder_preset> presets,
                  QWidget* parent = nullptr);
    ~PodcastWindow() override;

    // The panel's controls from the settings (the building steps 1-5 of the panel).
    void show_settings();
    // PodcastPanelView: the render loop's display.
    void show_expanding(const std::string& text) override;
    void show_element(const std::string& line, const std::string& extra, int picture, std::uint32_t back,
                      std::uint32_t fore) override;
    void show_progress(int value, int maximum) override;
    void show_clock(const std::string& text) override;
    void set_button_caption(const std::string& caption) override;
    void show_plugins();
    // WM_APP_PODCAST_DONE: the element texts, their tool tips and the progress bar reset.
    void reset_display() override;

    // The event procedures.
    void cbcfgcodecpodcast_Click();
    void cbcfgpodcastvelocita_Click();
    void cbcfgpodcastquanti_Click();
    void chkcfgpodcast_Click(int i);
    void cmdcartellapodcast_Click();
    void cbpodcastplugin_Click();
    void cmdpodcastplugin_Click();
    void cmdremovepodcastdsp_Click();
    void okcreapodcast_Click();
    // A click at x pixels of the bar's width.
    void prgpodcast_MouseDown(int x);

    QPushButton* okcreapodcast() const { return ok_; }
    QComboBox* cbpodcastplugin() const { return plugins_; }
    QLabel* imgprgpodcast() const { return picture_; }
    QLabel* lbprgpodcast() const { return element_; }
    QLabel* lbprgpodcastproprieta() const { return properties_; }
    QProgressBar* prgpodcast() const { return progress_; }
    QWidget* plugin_settings_window() const { return plugin_settings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The building steps 1-4 (all but the plug-in list) and step 5.
    void show_controls();
    void list_plugins();
    void colour_option(int i);
    std::string text(int n) const;

    PodcastPanel& panel_;
    const LanguageTexts& texts_;
    std::span<const encoder_preset> presets_;
    ImageList iml_;  // the element pictures
    QLabel* clock_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* element_ = nullptr;
    QLabel* properties_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QComboBox* codec_ = nullptr;
    QComboBox* speed_ = nullptr;
    QLabel* folder_ = nullptr;
    QPushButton* folder_button_ = nullptr;
    std::array<QCheckBox*, 4> options_{};
    std::array<QLabel*, 4> option_labels_{};
    QComboBox* plugins_ = nullptr;
    QComboBox* scope_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPointer<QWidget> plugin_settings_;
    bool filling_ = false;
    bool plugins_listed_ = false;  // the plug-in list is filled at the first show or show_settings
};

}  // namespace vorna

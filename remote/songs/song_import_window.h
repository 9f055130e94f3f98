// The song import window importacanzoni: the source (a folder with its first level of subfolders,
// chosen files, or a video-site address with its audio-only option), the tag options (no tags, or
// the values of the four tag combos for every new song) and the start button. The options are kept
// in the settings record (+19916 source, +19352 tag options, +19912 video-site options).
//
// The start button first asks for the folder or the files with the program's choosers, without
// waiting: the answer arrives as the button's tag and a second click (the choosers' protocol), which
// then starts the import.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "remote/settings/chooser_requests.h"
#include "remote/settings/operator_messages.h"
#include "remote/settings/settings_state.h"
#include "remote/songs/song_import.h"
#include "remote/songs/song_importer.h"
#include "remote/songs/song_tables.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vorna {

class SongImportWindow final : public QObject {
public:
    // The start button runs the importer's songprocess; the genre names come from the archive's
    // songs (CanzoneContaGeneri) before the third combo is filled.
    SongImportWindow(SettingsState& config, SongTables& archive, QWidget* owner, SongImporter& importer,
                     OperatorMessages& messages, ChooserRequests& choosers);
    ~SongImportWindow() override;

    // build_song_import_window: built on the first call, then the third tag combo refilled, the
    // address emptied and the window shown.
    void build_song_import_window();
    Form* importacanzoni() const { return form_; }

    QRadioButton* source_option(int i) const;  // optimporta (0..2)
    QCheckBox* tag_option(int i) const;        // chkoperazione (0..1)
    QComboBox* tag_combo(int i) const;         // cbtagimporta (0..3)
    QCheckBox* subfolders() const;             // chkimportasottocartellecanzoni
    QLineEdit* address_box() const;            // tbimportacanzoneyoutube
    QCheckBox* audio_only() const;             // chkimportacanzoneyoutube (0)
    QPushButton* start_button() const;         // cmdokaggiungicanzoni

    // ---- events ----------------------------------------------------------------------------------
    void optimporta_Click(int i);
    void lboptimporta_Click(int i);
    void chkoperazione_Click(int i);
    void chkimportacanzoneyoutube_Click();
    void cmdokaggiungicanzoni_Click();
    void importacanzoni_Close(bool& cancel);

    // The values of the tag combos as the new songs get them.
    ImportTagValues tag_values() const;

private:
    void build();
    void fill_genre_combo();
    void show_tag_values(bool shown);
    void start(SongImportJob job);

    SettingsState& config_;
    SongTables& archive_;
    QWidget* owner_;
    SongImporter& importer_;
    OperatorMessages& messages_;
    ChooserRequests& choosers_;
    QPointer<Form> form_;
    std::array<QRadioButton*, 3> options_{};
    std::array<QLabel*, 3> option_labels_{};
    std::array<QCheckBox*, 2> tag_options_{};
    std::array<QLabel*, 4> tag_labels_{};
    std::array<QComboBox*, 4> tag_combos_{};
    QCheckBox* subfolders_ = nullptr;
    QWidget* video_frame_ = nullptr;
    QLineEdit* address_ = nullptr;
    QCheckBox* audio_only_ = nullptr;
    QPushButton* start_ = nullptr;
};

}  // namespace vorna

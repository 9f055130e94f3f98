// The speech window formspeech: a text (page 1) or a text file (page 2), the voice, genre and
// speaking-style lists, and the command bar 180 save as file, 181 pre-listen and 182 insert. It works on
// the playlist editor's working element; the speech itself is the speech job's (SpeechGenerator).
// Built once, hidden on close, its lists filled again every time it is shown.
//
// Threading: user-interface thread only. The file choosers are non-blocking: their answer comes back
// through the hooks' continuations.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/media/speech_job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace vorna {

class CommandButton;

struct SpeechWindowHooks {
    std::function<void(CommandButton* button)> add_button;
    // A file chooser (filter, starting folder); then gets the chosen path ("" when cancelled).
    std::function<void(const std::string& filter, const std::string& folder,
                       std::function<void(const std::string& path)> then)>
        choose_file;
    std::function<std::string(bool output)> last_folder;  // speech-text or speech-output folder
    std::function<void(bool output, const std::string& folder)> set_last_folder;
    std::function<void(const std::string& title, const std::string& text, int kind)> show_message;
    std::function<void(const playout_element& e)> prelisten;
    // The editor's working element, whether it replaces one, and the target position (0 = none).
    std::function<playout_element()> working_element;
    std::function<bool()> replacing;
    std::function<int()> target_position;
    std::function<void(const playout_element& e, bool replace)> put_element;  // then the main refresh
    std::function<float()> default_overlay_volume;
};

// The element of the window's choices for a command button (before the speech is made): kind 11, the
// voice, genre code, style and text (line breaks made blanks, 128 + 128 characters).
struct SpeechChoices {
    std::int32_t voice_index = 0;
    std::string voice_text, genre;  // genre "" for any
    std::int32_t style = 1504;
    std::string text;
};
playout_element speech_element(const SpeechChoices& c, int button, const playout_element* working,
                               bool inserting);

class SpeechWindow : public QObject {
public:
    SpeechWindow(const LanguageTexts& texts, SpeechJob& job, QWidget* owner, SpeechWindowHooks hooks);
    ~SpeechWindow() override;

    // build_formspeech_window: builds on first use, fills the lists, loads the working element, shows.
    void build_formspeech_window();
    // The command bar (180..182).
    void speech_window_buttons(int number);

    QWidget* formspeech() const { return form_; }
    QTabWidget* tabspeech() const { return tabs_; }
    QPlainTextEdit* tbvoicefrase() const { return text_; }
    QLabel* lbframevoicefrase() const { return text_label_; }
    QLabel* lbvoicefile() const { return file_label_; }
    QLabel* anteprimavoicefile() const { return preview_; }
    QComboBox* cbvoicename() const { return voices_; }
    QComboBox* cbvoicegenere() const { return genres_; }
    QComboBox* cbvoicestile() const { return styles_; }
    CommandButton* command(int number) const;

    // cmdvoicefile_Click with a chosen path: the file's folder kept, its path and text shown.
    void show_text_file(const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Language text 327 and why the speech job started nothing (its refusal).
    std::string refusal_text() const;
    void build();
    void fill_lists();
    void load_element(const playout_element& e);
    void text_changed();
    void voice_changed();

    const LanguageTexts& texts_;
    SpeechJob& job_;
    QPointer<QWidget> owner_;
    SpeechWindowHooks hooks_;
    QPointer<QWidget> form_;
    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* text_label_ = nullptr;
    QLabel* file_label_ = nullptr;
    QLabel* preview_ = nullptr;
    QComboBox* voices_ = nullptr;
    QComboBox* genres_ = nullptr;
    QComboBox* styles_ = nullptr;
    QLabel* genre_label_ = nullptr;
    std::map<int, CommandButton*> buttons_;
    playout_element pending_{};  // the element of a job under way
    bool busy_ = false;
    bool typed_ = false;  // the command's text is the phrase page's
};

}  // namespace vorna

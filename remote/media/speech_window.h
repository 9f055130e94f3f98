// The speech window formspeech: a text (page 1) or a text file (page 2), the voice, genre and
// speaking-style lists, and the command bar 180 save as file, 181 pre-listen and 182 insert. It works on
// the playlist editor's working element; the speech itself is the speech job's (SpeechGenerator).
// Built once, hidden on close, its lists filled again every time it is shown.
//
// Threading: user-interface thread only. The file choosers are non-blocking: their answer comes back
// through the SpeechFileChoice port's continuations.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "platform/text/language_texts.h"
#include "remote/media/speech_file_choice.h"
#include "remote/media/speech_job.h"
#include "remote/media/speech_target.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace vorna {

class CommandButton;
class CommandButtonBars;
class OperatorMessages;

// What the speech window works through.
struct SpeechWindowPorts {
    SpeechTarget& target;                 // the editor's element, and where Insert puts one
    SpeechFileChoice& files;              // the text file and speech file choosers
    OperatorMessages& messages;           // what a save or a refused speech tells the operator
    const studio_settings_block& studio;  // the default overlay volume of a spoken element
    // The command bars that take its buttons (may be null: the buttons act only through the window's
    // owner, speech_window_buttons).
    CommandButtonBars* bars = nullptr;
    // Pre-listen: the owner opens the spoken element in its pre-listen window (empty: nothing opens).
    std::function<void(const playout_element& spoken)> prelisten;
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
    SpeechWindow(const LanguageTexts& texts, SpeechJob& job, QWidget* owner, SpeechWindowPorts ports);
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
    void build();
    void fill_lists();
    void load_element(const playout_element& e);
    void text_changed();
    void voice_changed();

    const LanguageTexts& texts_;
    SpeechJob& job_;
    QPointer<QWidget> owner_;
    SpeechWindowPorts ports_;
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

// The template editor formrtf: a rich-text box laid out like an A4 page, its toolbar (bold, italic,
// underline, smaller and larger font, the alignment group, picture, print, save), the font and printer
// combos. The menu opens it on the two report templates, stampacliente on a filled report. Built once,
// only hidden when closed.
//
// The box is a QTextEdit holding the RTF subset of rtf_document.h. Its find follows the rich-edit find
// the reports use (options bit 0 clear searches forward, bit 1 whole words, bit 2 match case, bit 3
// reports without selecting). The studio's original program patched its forms runtime in memory to get
// that rich-edit box; a window that makes its own box needs none of that.
//
// What differs from the studio's original program, for safety:
// - A template is written through a temporary file and a rename, so a failed save leaves the last good
//   file; the save is reported as done only when the file was written.
// - A picture goes straight into the document at the caret; the clipboard is left alone.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QPointer>

#include <functional>

#include <string>

#include "platform/forms/form.h"
#include "spot/schedule/break_writes.h"

class QComboBox;
class QFontComboBox;
class QTextEdit;
class QToolBar;
class QToolButton;
class QAction;
class QLabel;

namespace vorna {

class ChooserDialogs;
struct ChooserRequest;
class LanguageTexts;
class OperatorMessages;
struct settings_record;

// What the editor works with besides the texts: the breaks' writes (a report template saved on disk
// counts as a change of the breaks, so that the next save-and-send takes it along), the message window,
// the file dialogs (opened over the editor, never waited for) and the settings record, whose chooser
// folder 6 is the picture dialog's start folder and takes the folder of a chosen picture.
struct RtfEditorPorts {
    BreakWrites& writes;
    OperatorMessages& messages;
    ChooserDialogs& dialogs;
    settings_record& settings;
};

class RtfEditorWindow {
public:
    RtfEditorWindow(const LanguageTexts& texts, RtfEditorPorts ports, QWidget* owner);
    ~RtfEditorWindow();

    // Printing goes to this PDF file instead of the printer of cbprinter ("" the printer again).
    void set_pdf_output(std::string path) { pdf_output_ = std::move(path); }

    // build_rtf_editor_window: builds on the first call, shows on every call.
    void build_rtf_editor_window();
    // Loads RTF text into the box (false when it is not RTF: the box is then empty).
    bool load_rtf(const std::string& rtf);
    // Loads a file (local path); false when it cannot be read or is not RTF.
    bool load_file(const std::string& path);
    // The editor's current file name (local path): what a save writes or proposes.
    void set_file_name(const std::string& path) { file_name_ = path; }
    const std::string& file_name() const { return file_name_; }
    void set_caption(const std::string& caption);
    std::string document_rtf() const;

    Form* formrtf() const { return form_; }
    QTextEdit* rtfeditor() const { return editor_; }
    QToolBar* tlbeditrtf() const { return toolbar_; }
    QAction* button(int number) const;  // 1..13; separators 6 and 10 have no action
    QFontComboBox* cbeditrtf() const { return fonts_; }
    QComboBox* cbprinter() const { return printers_; }

    void formrtf_ReSize();
    void rtfeditor_SelChange();
    void cbeditrtf_Click();
    void tlbeditrtf_ButtonClick(int number);

    // print_rtf: the whole document, pages of the printer's size less 1 cm on every side. false when
    // printing failed (the message then shown).
    bool print_rtf();
    // Inserts the picture file at the caret; false (and the message) when it cannot be loaded.
    bool insert_picture(const std::string& path);
    // The rich-edit find: the position found, or -1 (the selection then unchanged). start -1: from the
    // selection's start; end -1: to the end of the text.
    int find(const std::string& text, int start = -1, int end = -1, int options = 0);

private:
    void build();
    void save();
    // The dialog over the editor; then gets the chosen path (not after a cancel, nor once the editor
    // has gone).
    void choose_file(ChooserRequest request, std::function<void(const std::string& path)> then);
    bool write_to(const std::string& path);

    void message(const std::string& title, const std::string& text, int kind);

    const LanguageTexts& texts_;
    RtfEditorPorts ports_;
    std::string pdf_output_;
    QWidget* owner_;
    QPointer<Form> form_;
    QTextEdit* editor_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* actions_[14] = {};
    QFontComboBox* fonts_ = nullptr;
    QComboBox* printers_ = nullptr;
    QLabel* font_label_ = nullptr;
    QLabel* printer_label_ = nullptr;
    std::string file_name_;
    bool updating_ = false;  // the buttons follow the selection: no formatting from their signals
};

}  // namespace vorna

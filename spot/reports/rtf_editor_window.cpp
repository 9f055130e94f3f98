/*
 * Shows and edits one RTF document in a window with a toolbar, a font box and a printer box, and
 * saves, prints and searches it. The window is built on first use, by showing it or by loading a
 * text, and the document lives in the Qt editor, converted by read_rtf and write_rtf at its
 * borders. Control runs in a loop: a click changes the format of the selection, while a moved
 * cursor or selection sets the buttons and the font box from the text, with updating_ keeping the
 * two from feeding each other. File choosers answer through a callback. Failures to write, print
 * or insert a picture end in a message to the operator and a false result.
 */
#include "spot/reports/rtf_editor_window.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <span>

#include "platform/core/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/pictures.h"
#include "platform/records/record_file.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_field.h"
#include "platform/text/language_texts.h"
#include "platform/text/qt_text.h"
#include "platform/text/text_helpers.h"
#include "remote/records/settings_records.h"
#include "remote/settings/file_choosers.h"
#include "remote/settings/operator_messages.h"
#include "spot/reports/rtf_document.h"

namespace vorna {

namespace {

// Least width and height of the window in pixels, and the starting height when there is no taller
// owner.
constexpr int kMinimumSide = 730;
constexpr int kMessageSuccess = 1;
constexpr int kPictureFolder = 6;  // the settings' chooser folder of the picture dialog

// One toolbar button. When text is null the caption comes from the language texts under
// language_text. number is at once the index in actions_, the case in tlbeditrtf_ButtonClick and
// part of the object name, so changing one means changing them all.
struct ButtonSpec {
    int number;
    const char* picture;
    const char* text;  // or
    int language_text;
    bool checkable;
};

// The order here is the order on the toolbar. The numbers have gaps at 6 and 10, and actions_ has
// to reach index 13.
constexpr ButtonSpec kButtons[] = {
    {1, ":font_style_bold", "bold", 0, true},
    {2, ":font_style_italics", "italics", 0, true},
    {3, ":font_style_underline", "underline", 0, true},
    {4, ":minus", "-", 0, false},
    {5, ":plus", "+", 0, false},
    {7, ":text_align_left", nullptr, 979, true},
    {8, ":text_align_center", nullptr, 561, true},
    {9, ":text_align_right", nullptr, 980, true},
    {11, ":Photo-Add_n-32", "Photo", 0, false},
    {12, ":printer", nullptr, 289, false},
    {13, ":save_as", nullptr, 99, false},
};

}  // namespace

RtfEditorWindow::RtfEditorWindow(const LanguageTexts& texts, RtfEditorPorts ports, QWidget* owner)
    : texts_(texts), ports_(ports), owner_(owner) {}

// Deleting null does nothing, so a window that was never built needs no special case.
RtfEditorWindow::~RtfEditorWindow() { delete form_.data(); }

// Numbers outside 1..13 give null instead of reading past the array.
QAction* RtfEditorWindow::button(int number) const {
    return number >= 1 && number <= 13 ? actions_[number] : nullptr;
}

// Builds the form the first time and afterwards brings the same one to the front, with the text it
// holds.
void RtfEditorWindow::build_rtf_editor_window() {
    if (!form_) build();
    form_->show();
    form_->raise();
}

// Creates the form and its controls once; the callers test for an existing form or editor first.
// The signals are connected after the controls they touch exist, and the first sizing comes last
// because it measures toolbar and editor.
void RtfEditorWindow::build() {
    form_ = new Form("formrtf", owner_);
    form_->setWindowTitle("RTF Editor");
    form_->setStyleSheet("QWidget#formrtf { background-color: #3c323c; }");
    form_->setMinimumSize(kMinimumSide, kMinimumSide);
    // 100 pixels less than the owner, but not under the minimum: an owner 1000 high gives 900, one
    // 700 high gives 730.
    const int height = owner_ ? std::max(kMinimumSide, owner_->height() - 100) : kMinimumSide;
    form_->resize(800, height);
    if (owner_) form_->move(owner_->x(), 10);
    form_->set_hide_on_close(true);

    auto* layout = new QVBoxLayout(form_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    toolbar_ = new QToolBar(form_);
    toolbar_->setObjectName("tlbeditrtf");
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // At most one of the three alignment buttons is down at a time; rtfeditor_SelChange has to
    // lift this rule to show none.
    auto* align = new QActionGroup(toolbar_);
    align->setExclusive(true);
    for (const ButtonSpec& b : kButtons) {
        if (b.number == 7 || b.number == 11) toolbar_->addSeparator();
        const std::string text = b.text ? b.text : texts_.text(b.language_text);
        QAction* a = toolbar_->addAction(picture_icon(b.picture, 24), to_qstring(text));
        a->setObjectName(QStringLiteral("tlbeditrtf_%1").arg(b.number));
        a->setCheckable(b.checkable);
        if (b.number >= 7 && b.number <= 9) align->addAction(a);
        if (b.number == 4) a->setShortcut(QKeySequence("-"));
        if (b.number == 5) a->setShortcut(QKeySequence("+"));
        actions_[b.number] = a;
        const int n = b.number;
        // triggered comes from the user's action and not from setChecked, so setting the buttons
        // from the text does not run the click handler. Qt has already toggled a checkable button
        // by then, so the handler reads its new state.
        QObject::connect(a, &QAction::triggered, form_, [this, n] {
            guarded("tlbeditrtf_ButtonClick", [&] { tlbeditrtf_ButtonClick(n); });
        });
    }
    layout->addWidget(toolbar_);

    auto* combos = new QHBoxLayout;
    combos->setContentsMargins(2, 0, 2, 0);
    font_label_ = new QLabel(to_qstring(texts_.text(881) + ":"), form_);
    font_label_->setObjectName("lbeditrtf");
    font_label_->setStyleSheet("color: white;");
    font_label_->setFixedSize(100, 22);
    fonts_ = new QFontComboBox(form_);
    fonts_->setObjectName("cbeditrtf");
    fonts_->setFixedWidth(220);
    printer_label_ = new QLabel(to_qstring(texts_.text(268) + ":"), form_);
    printer_label_->setObjectName("lbprinter");
    printer_label_->setStyleSheet("color: white;");
    printer_label_->setFixedSize(100, 22);
    printers_ = new QComboBox(form_);
    printers_->setObjectName("cbprinter");
    printers_->setFixedWidth(220);
    // With no printer installed the box stays empty, and print_rtf then reports an error unless it
    // prints to a PDF file.
    printers_->addItems(QPrinterInfo::availablePrinterNames());
    if (printers_->count() > 0) printers_->setCurrentIndex(0);
    combos->addWidget(font_label_);
    combos->addWidget(fonts_);
    combos->addSpacing(66);
    combos->addWidget(printer_label_);
    combos->addWidget(printers_);
    combos->addStretch();
    layout->addLayout(combos);

    editor_ = new QTextEdit(form_);
    editor_->setObjectName("rtfeditor");
    editor_->setAcceptRichText(true);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text wraps at a fixed width like a page; formrtf_ReSize sets that width.
    editor_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 58);
    row->addWidget(editor_, 0, Qt::AlignHCenter);
    layout->addLayout(row, 1);

    // Both signals are needed: the cursor can move with nothing selected, and a selection can
    // change while the cursor stays. When both come for one action, the handler simply runs twice.
    QObject::connect(editor_, &QTextEdit::cursorPositionChanged, form_,
                     [this] { guarded("rtfeditor_SelChange", [&] { rtfeditor_SelChange(); }); });
    QObject::connect(editor_, &QTextEdit::selectionChanged, form_,
                     [this] { guarded("rtfeditor_SelChange", [&] { rtfeditor_SelChange(); }); });
    // activated comes only from a choice by the user. A signal for each change of the box would
    // put the font shown for the selection back into the text.
    QObject::connect(fonts_, &QComboBox::activated, form_,
                     [this](int) { guarded("cbeditrtf_Click", [&] { cbeditrtf_Click(); }); });
    form_->set_resize_handler([this] { guarded("formrtf_ReSize", [&] { formrtf_ReSize(); }); });
    formrtf_ReSize();
}

// Fits the page to the window's height and takes its width from the A4 ratio. Until the layout has
// placed the editor its top is 0, so the toolbar's height plus 26 for the row of boxes stands in
// for it.
void RtfEditorWindow::formrtf_ReSize() {
    if (!form_ || !editor_) return;
    // The minimum size keeps the window at 730 x 730 at least; the page keeps the A4 proportion.
    const int top =
        editor_->geometry().top() > 0 ? editor_->geometry().top() : toolbar_->sizeHint().height() + 26;
    // 58 is the margin left free under the editor in build(). A form 730 high with the editor at
    // 92 gives h = 580 and w = 580 / 1.414 = 410, and the text wraps at 370. The lower limits keep
    // both sizes positive in a very low window.
    const int h = std::max(100, form_->height() - top - 58);
    const int w = static_cast<int>(h / 1.414);
    editor_->setFixedSize(std::min(w, form_->width()), h);
    editor_->setLineWrapColumnOrWidth(std::max(40, w - 40));
}

// Without effect before the window is built, so a caller has to show it or load a text first.
void RtfEditorWindow::set_caption(const std::string& caption) {
    if (form_) form_->setWindowTitle(to_qstring(caption));
}

// Can run before the window is shown, as it builds the form without showing it. On false the
// editor is left empty, since read_rtf clears the document first.
bool RtfEditorWindow::load_rtf(const std::string& rtf) {
    if (!editor_) build();
    const bool ok = read_rtf(rtf, *editor_->document());
    // Called directly, as replacing the text need not move the cursor, and the buttons would then
    // still show the old text's format.
    rtfeditor_SelChange();
    return ok;
}

// A file that cannot be opened leaves the present text alone. file_name_, which save() goes by, is
// not set here.
bool RtfEditorWindow::load_file(const std::string& path) {
    QFile f(to_qstring(path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    return load_rtf(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Empty when the window was never built, which differs from an empty document: that still gives a
// full RTF frame.
std::string RtfEditorWindow::document_rtf() const {
    return editor_ ? write_rtf(*editor_->document()) : std::string();
}

// Sets the buttons and the font box from the selected text. updating_ stops a nested call and also
// blocks tlbeditrtf_ButtonClick meanwhile. It is cleared only at the end, so a return added in
// between would leave the toolbar dead.
void RtfEditorWindow::rtfeditor_SelChange() {
    if (!editor_ || updating_) return;
    updating_ = true;
    const QTextCursor c = editor_->textCursor();
    // The state of the selection: the first character's, or "mixed" when another one differs.
    QTextCursor probe(editor_->document());
    const int from = c.selectionStart(), to = c.selectionEnd();
    bool mixed_bold = false, mixed_italic = false, mixed_underline = false, mixed_font = false;
    // With nothing selected this is the format the next typed character will get.
    QTextCharFormat first = c.charFormat();
    if (to > from) {
        // A cursor's character format is that of the character before it, so the first selected
        // character is read at from + 1. For a selection from 3 to 6 the positions read are 4, 5
        // and 6.
        probe.setPosition(from + 1);
        first = probe.charFormat();
        for (int p = from + 2; p <= to; ++p) {
            probe.setPosition(p);
            const QTextCharFormat f = probe.charFormat();
            mixed_bold |= (f.fontWeight() >= QFont::Bold) != (first.fontWeight() >= QFont::Bold);
            mixed_italic |= f.fontItalic() != first.fontItalic();
            mixed_underline |= f.fontUnderline() != first.fontUnderline();
            mixed_font |= f.fontFamilies() != first.fontFamilies();
        }
    }
    // A mixed selection shows the button up, so the first click makes the whole selection bold and
    // the second one takes it off. Italic and underline work the same way.
    actions_[1]->setChecked(!mixed_bold && first.fontWeight() >= QFont::Bold);
    actions_[2]->setChecked(!mixed_italic && first.fontItalic());
    actions_[3]->setChecked(!mixed_underline && first.fontUnderline());
    const QStringList families = first.fontFamilies().toStringList();
    // An empty box stands for several fonts. When the text names no family, the box keeps what it
    // showed.
    if (mixed_font)
        fonts_->setEditText(QString());
    else if (!families.isEmpty())
        fonts_->setCurrentFont(QFont(families.front()));
    // Paragraph alignment: the group shows the selected paragraphs' common alignment.
    QTextBlock b = editor_->document()->findBlock(from);
    const QTextBlock last = editor_->document()->findBlock(to);
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    bool mixed_align = false;
    // Goes over each paragraph the selection touches, even one it covers only in part, as
    // alignment belongs to whole paragraphs.
    for (; b.isValid() && b.position() <= last.position(); b = b.next())
        mixed_align |= (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask) != a;
    // Justified text has no button of its own and shows as left.
    QAction* pressed = mixed_align             ? nullptr
                       : a == Qt::AlignHCenter ? actions_[8]
                       : a == Qt::AlignRight   ? actions_[9]
                                               : actions_[7];
    if (pressed) {
        pressed->setChecked(true);
    } else {
        // An exclusive group does not let its pressed button be released, so the rule is lifted
        // for the change and then put back.
        for (int n : {7, 8, 9}) {
            actions_[n]->actionGroup()->setExclusive(false);
            actions_[n]->setChecked(false);
            actions_[n]->actionGroup()->setExclusive(true);
        }
    }
    updating_ = false;
}

// Merging sets only the family and leaves size, weight and colour of the selection as they are.
// With nothing selected it applies to what is typed next.
void RtfEditorWindow::cbeditrtf_Click() {
    QTextCharFormat f;
    f.setFontFamilies({fonts_->currentText()});
    editor_->mergeCurrentCharFormat(f);
}

// Carries out one toolbar button. The format cases fill f with the one property they change and
// merge it, so the rest of the selection's format stays.
void RtfEditorWindow::tlbeditrtf_ButtonClick(int number) {
    if (updating_ || !editor_) return;
    QTextCursor c = editor_->textCursor();
    // Gives the size of the first selected character, or of the text at the cursor, and tells
    // through mixed whether another selected character differs. A character without a size counts
    // as 12 points, the same default the RTF writer uses.
    auto sizes = [&](bool& mixed) {
        const int from = c.selectionStart(), to = c.selectionEnd();
        QTextCursor probe(editor_->document());
        probe.setPosition(to > from ? from + 1 : from);
        const double size =
            probe.charFormat().fontPointSize() > 0 ? probe.charFormat().fontPointSize() : 12.0;
        mixed = false;
        // Starts at the second selected character; for an empty selection or a single character
        // the loop does not run and mixed stays false.
        for (int p = from + 2; p <= to; ++p) {
            probe.setPosition(p);
            const double s =
                probe.charFormat().fontPointSize() > 0 ? probe.charFormat().fontPointSize() : 12.0;
            mixed |= s != size;
        }
        return size;
    };
    QTextCharFormat f;
    switch (number) {
        case 1:
            f.setFontWeight(actions_[1]->isChecked() ? QFont::Bold : QFont::Normal);
            editor_->mergeCurrentCharFormat(f);
            break;
        case 2:
            f.setFontItalic(actions_[2]->isChecked());
            editor_->mergeCurrentCharFormat(f);
            break;
        case 3:
            f.setFontUnderline(actions_[3]->isChecked());
            editor_->mergeCurrentCharFormat(f);
            break;
        case 4: {
            bool mixed = false;
            const double size = sizes(mixed);
            // One point smaller with a floor of 9: 12 becomes 11, and both 10 and 9 give 9. A
            // mixed selection is first brought to one size, 10, from which the next click steps
            // on.
            f.setFontPointSize(mixed ? 10.0 : std::max(10.0, size) - 1.0);
            editor_->mergeCurrentCharFormat(f);
            break;
        }
        case 5: {
            bool mixed = false;
            const double size = sizes(mixed);
            // One point larger with no upper limit; a mixed selection becomes 12 throughout.
            f.setFontPointSize(mixed ? 12.0 : size + 1.0);
            editor_->mergeCurrentCharFormat(f);
            break;
        }
        case 7:
        case 8:
        case 9:
            // A click on the alignment already pressed leaves it pressed, as the group is
            // exclusive, and sets the same alignment again.
            if (actions_[number]->isChecked())
                editor_->setAlignment(number == 7   ? Qt::AlignLeft
                                      : number == 8 ? Qt::AlignHCenter
                                                    : Qt::AlignRight);
            break;
        case 11:
            // Returns before the picture is in the text if the dialog answers later; all that
            // follows the choice belongs in the callback. The filter only narrows the list, as
            // load_picture_bitmap decides by the file's content.
            choose_file({.kind = ChooserKind::open_file,
                         .filters = split_dialog_filter(texts_.text(732) + "|*.jp*;*.jpeg;*.png"),
                         .start_folder = read_field(ports_.settings.last_folder[kPictureFolder]),
                         .title = from_qstring(actions_[11]->text()),
                         .flags = chooser_flag::file_must_exist},
                        [this](const std::string& path) {
                            // The folder is remembered before the picture is tried, so the next
                            // dialog starts there even if this file turns out not to be usable.
                            write_field(ports_.settings.last_folder[kPictureFolder], path_folder(path));
                            insert_picture(path);
                        });
            break;
        case 12:
            print_rtf();
            break;
        case 13:
            save();
            break;
        default:
            break;
    }
}

// Writes the whole document to the path. A failure has already been shown when this returns false,
// so callers only have to stop. rtf has to outlive the call, as the span merely points into it.
bool RtfEditorWindow::write_to(const std::string& path) {
    const std::string rtf = document_rtf();
    ErrorInfo error;
    if (write_file_atomic(path, std::span(reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size()),
                          &error))
        return true;
    message(texts_.text(99), texts_.text(191) + "\r\n" + path + "\r\n" + error_report_text(error), 0);
    return false;
}

void RtfEditorWindow::message(const std::string& title, const std::string& text, int kind) {
    ports_.messages.show_message(title, text, kind);
}

// The two report templates are written straight back to file_name_, and only while they still hold
// the placeholder the report text replaces; without it nothing is written and the operator is told
// which one is lacking. Documents of other names go through a file chooser.
void RtfEditorWindow::save() {
    // Compared in lower case and by base name, so folder, extension and capitals do not matter:
    // "LogItem.rtf" is the log template.
    const std::string base = ansi_lower_case(path_base_name(file_name_));
    const bool log = base == "logitem";
    if (log || base == "printitem") {
        const char* placeholder = log ? "%log%" : "%schedule%";
        const std::string title = texts_.text(log ? 1543 : 1542);
        if (!editor_->document()->find(placeholder).isNull()) {
            // write_to has shown the error; returning here keeps the success message and the
            // notice to ports_.writes for a file that was really written.
            if (!write_to(file_name_)) return;
            message(title, texts_.text(196) + "\r\n" + file_name_, kMessageSuccess);
            ports_.writes.breaks_written(-1);
        } else {
            message(title, texts_.text(1544) + "\r\n" + placeholder, 0);
        }
        return;
    }
    // file_name_ is only the name suggested. The choice does not change it, so the next save
    // suggests the same name again.
    choose_file({.kind = ChooserKind::save_file,
                 .filters = {{"Rtf", "*.rtf"}},
                 .file_name = file_name_,
                 .title = from_qstring(actions_[13]->text()),
                 .flags = chooser_flag::overwrite_prompt},
                [this](const std::string& path) {
                    if (!write_to(path)) return;
                    message(from_qstring(form_->windowTitle()), texts_.text(196) + "\r\n" + path,
                            kMessageSuccess);
                });
}

// Opens the chooser over this window and passes on the first path chosen; after a cancel nothing
// happens.
void RtfEditorWindow::choose_file(ChooserRequest request, std::function<void(const std::string& path)> then) {
    request.parameter = window_handle(form_);
    // The callback holds its own guarded pointer to the form and tests it when the answer comes.
    // then works on this object, whose destructor deletes the form, so a late answer for a
    // closed-down editor is dropped.
    ports_.dialogs.open(request, [form = form_, then = std::move(then)](const ChooserAnswer& answer) {
        if (form && answer.chosen && !answer.paths.empty()) then(answer.paths.front());
    });
}

// Prints to the PDF file in pdf_output_ if one is set, otherwise to the printer chosen in the box.
// Whatever is thrown on the way ends as a message and false, so the caller needs no handler.
bool RtfEditorWindow::print_rtf() {
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName("Stampa RichEdit");
        if (!pdf_output_.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(to_qstring(pdf_output_));
            printer.setPageSize(QPageSize(QPageSize::A4));
        } else if (printers_ && printers_->count() > 0) {
            printer.setPrinterName(printers_->currentText());
        } else {
            // Thrown rather than reported here, so that a missing printer takes the same path to
            // the operator as other printing errors.
            throw std::runtime_error("no printer");
        }
        // Set after the page size, so that the 10 mm margins are worked out for the page really
        // used.
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // A copy is printed so that laying out pages for the printer leaves the document on the
        // screen as it is; it is freed on an exception too.
        std::unique_ptr<QTextDocument> copy(editor_->document()->clone());
        copy->print(&printer);
        message(texts_.text(289), texts_.text(1545), kMessageSuccess);
        return true;
    } catch (...) {
        message(texts_.text(289),
                texts_.text(327) + "\r\n" + error_report_text(error_info_of(std::current_exception())), 0);
        return false;
    }
}

// Two failures have their own message: a path that does not exist, and a file that cannot be read
// as PNG or JPEG. In both cases the text stays as it was.
bool RtfEditorWindow::insert_picture(const std::string& path) {
    std::error_code ec;
    // The form with an error code does not throw; a path that cannot be examined counts as not
    // found.
    if (!std::filesystem::exists(path, ec)) {
        message("", path + " not found.", 0);
        return false;
    }
    QTextImageFormat picture;
    if (!load_picture_bitmap(path, *editor_->document(), picture)) {
        message(from_qstring(actions_[11]->text()), texts_.text(420) + "\r\n" + path, 0);
        return false;
    }
    // Goes in at the cursor and takes the place of selected text. The image itself is already a
    // resource of this same document, which the format refers to by name.
    editor_->textCursor().insertImage(picture);
    return true;
}

// Returns the position where the match starts, or -1. A start or end below 0 stands for the
// selection's, but an open end after a given start means the end of the document.
int RtfEditorWindow::find(const std::string& text, int start, int end, int options) {
    QTextDocument* doc = editor_->document();
    QTextCursor sel = editor_->textCursor();
    int from = start >= 0 ? start : sel.selectionStart();
    int to = end >= 0 ? end : (start >= 0 ? doc->characterCount() : sel.selectionEnd());
    // With neither limit given and nothing selected the range would be empty, so the search runs
    // from the cursor to the end: a cursor at 5 searches from 5 onward.
    if (start < 0 && end < 0 && to <= from) to = doc->characterCount();
    // Flipping bit 0 makes 0 the plain forward search, while a caller sets 1 to search backward.
    // Of the other bits, 2 asks for whole words, 4 for matching case and 8 for leaving the
    // selection alone.
    const int flags = options ^ 1;  // bit 0 set: forward
    QTextDocument::FindFlags f;
    if (flags & 2) f |= QTextDocument::FindWholeWords;
    if (flags & 4) f |= QTextDocument::FindCaseSensitively;
    const QString needle = to_qstring(text);
    QTextCursor found;
    if (flags & 1) {
        QTextCursor at(doc);
        // characterCount includes the final paragraph mark, so the last place a cursor can stand
        // is one less.
        at.setPosition(std::min(from, doc->characterCount() - 1));
        found = doc->find(needle, at, f);
        // This is the first match after from; if it already ends past to, later ones do as well,
        // and there is no need to search on.
        if (!found.isNull() && found.selectionEnd() > to) found = QTextCursor();
    } else {
        QTextCursor at(doc);
        at.setPosition(std::min(to, doc->characterCount() - 1));
        found = doc->find(needle, at, f | QTextDocument::FindBackward);
        // The same backward: the nearest match before to is tried, and if it starts before from,
        // those further back do too.
        if (!found.isNull() && found.selectionStart() < from) found = QTextCursor();
    }
    if (found.isNull()) return -1;
    // Selecting the match moves the cursor, which also updates the toolbar; with bit 8 the caller
    // gets only the position.
    if (!(flags & 8)) editor_->setTextCursor(found);
    return found.selectionStart();
}

}  // namespace vorna

// Where a control's texts are shown and the room they have; eliding and whole-text tooltips.
#include "platform/forms/text_fit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace vorna {

namespace {

// Works out which texts a control shows, the size each one needs and the room it has, and deals
// with those that do not fit. shown_texts picks a measuring function by the control's class; each
// appends entries holding text, place, need and room. whole_text_at looks through these entries
// for the tooltip filter, while TextFitStyle shortens texts separately, at the moment they are
// drawn. The measuring functions repeat the arithmetic of Qt's own drawing, so a change in one of
// their margins shifts the point at which a text counts as cut. install_text_fit puts the filter
// and the style in place for the whole application.
constexpr char kElideProperty[] = "vorna_elide_text";
constexpr char kTipFilterName[] = "vorna_text_fit_tips";

// The size a plain text takes in a font: the widest of its lines, and their height.
QSize plain_text_size(const QFontMetrics& fm, const QString& text, int flags = 0) {
    return fm.size(flags, text);
}

// Whether the text a label shows is rich text (a document) rather than plain text.
bool shows_rich_text(const QLabel* label) {
    return label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QRect aligned(const QWidget* w, Qt::Alignment alignment, QSize need, const QRect& room) {
    // The size is cut to the room first, so the rectangle of an oversized text covers its room and
    // does not spill over the neighbours.
    return QStyle::alignedRect(w->layoutDirection(), alignment, need.boundedTo(room.size()), room);
}

// rect is the place where the mouse finds the text; need and room are kept apart from it, because
// rect has already been cut to the room and no longer tells whether the text fits.
ShownText make_text(const QString& text, const QRect& rect, QSize need, QSize room) {
    ShownText s;
    s.text = text;
    s.rect = rect;
    s.need_width = need.width();
    s.need_height = need.height();
    s.room_width = room.width();
    s.room_height = room.height();
    return s;
}

void label_texts(const QLabel* label, std::vector<ShownText>& out) {
    // A label showing a picture or a film has no text to measure, and neither has one holding only
    // blanks.
    if (label->text().trimmed().isEmpty() || !label->pixmap().isNull() || label->movie()) return;
    QRect room = label->contentsRect();
    const int m = label->margin();
    room.adjust(m, m, -m, -m);
    const QFontMetrics fm = label->fontMetrics();
    int indent = label->indent();
    // QLabel's rule for a negative indent: half the width of an "x" when the label has a frame,
    // nothing when it has none.
    if (indent < 0 && label->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        // visualAlignment swaps left and right for right-to-left layouts. The indent is then taken
        // only from the edge the text is aligned to, so a centred text loses nothing.
        const Qt::Alignment a = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (a & Qt::AlignRight) room.setRight(room.right() - indent);
        if (a & Qt::AlignTop) room.setTop(room.top() + indent);
        if (a & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
    }
    QSize need;
    QString whole = label->text();
    if (shows_rich_text(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        // A QTextDocument has a margin of its own by default, which would be counted as text.
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        // The entry carries the plain text, so a tooltip made from it shows the words without the
        // markup.
        whole = doc.toPlainText();
        if (label->wordWrap()) {
            // The width must be set before measuring, as it decides the line breaks and so the
            // height. The needed width is capped at the room, so a wrapped rich text can be too
            // large only in height.
            doc.setTextWidth(room.width());
            need = QSize(std::min(qCeil(doc.idealWidth()), room.width()), qCeil(doc.size().height()));
        } else {
            need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
        }
    } else if (label->wordWrap()) {
        // The rectangle is practically endless downwards, so the result holds the height of all
        // the wrapped lines, including those the label has no room for.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 100000),
                                        Qt::TextWordWrap | label->alignment(), whole);
        need = r.size();
    } else {
        need = plain_text_size(fm, whole);
    }
    out.push_back(make_text(whole, aligned(label, label->alignment(), need, room), need, room.size()));
}

// The room of a button's caption: the style's contents rectangle, less its icon.
void button_texts(const QAbstractButton* b, std::vector<ShownText>& out) {
    const QString text = b->text();
    if (text.isEmpty()) return;
    const QFontMetrics fm = b->fontMetrics();
    // With TextShowMnemonic the "&" of "&Open" is taken as a mark for the underlined letter and
    // adds no width.
    const QSize text_size = plain_text_size(fm, text, Qt::TextShowMnemonic);
    // The icon's width and a gap of 4 pixels; a 16-pixel icon takes 20.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    if (auto* tool = qobject_cast<const QToolButton*>(b)) {
        const Qt::ToolButtonStyle style = tool->toolButtonStyle();
        if (style == Qt::ToolButtonIconOnly && !b->icon().isNull()) return;
        // A tool button that follows the style is counted as showing its icon alone, so its
        // caption is not reported.
        if (style == Qt::ToolButtonFollowStyle && !b->icon().isNull()) return;
        QSize need = tool->sizeHint();
        QSize room = tool->size();
        // For a tool button the size hint stands in for the needed width, as it already includes
        // the icon and borders: a hint of 90 on a button 70 wide means the caption is short of
        // room. Only the height comes from the text itself.
        out.push_back(make_text(text, tool->rect(), QSize(need.width(), text_size.height()),
                                QSize(room.width(), room.height())));
        return;
    }
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    // The style keeps a different contents rectangle for each kind of button; check boxes and
    // radio buttons lose the space of their mark.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(b)) contents = QStyle::SE_RadioButtonContents;
    if (auto* push = qobject_cast<const QPushButton*>(b); push && push->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    const QRect room = b->style()->subElementRect(contents, &opt, b);
    // The icon is added to the need and not taken from the room: a caption of 50 with a 16-pixel
    // icon needs 70.
    const QSize need(text_size.width() + icon, text_size.height());
    // Push buttons centre their caption, the others start it at the left; rect has to follow, or
    // the mouse would be looked for in the wrong place.
    const Qt::Alignment a = contents == QStyle::SE_PushButtonContents ? Qt::AlignCenter
                                                                      : Qt::AlignLeft | Qt::AlignVCenter;
    out.push_back(make_text(text, aligned(b, a, need, room), need, room.size()));
}

// What the first and last letters of a text reach beyond their advance.
int overhang(const QFontMetrics& fm, const QString& text) {
    if (text.isEmpty()) return 0;
    // A negative bearing means that the letter's ink passes its advance box. Bearings of -1 at the
    // front and -2 at the back give 3; positive ones count as 0.
    return std::max(0, -fm.leftBearing(text.front())) + std::max(0, -fm.rightBearing(text.back()));
}

// The room a text box gives a text: the style's contents, less the text margins, the two pixels the
// box keeps on either side, the cursor and what the text's end letters reach beyond their advance (the
// box scrolls a text that needs more).
QRect line_edit_room(const QLineEdit* e, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    // A box without a frame must pass a line width of 0, or the style would take off a border that
    // is not drawn.
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    room = room.marginsRemoved(e->textMargins());
    const QFontMetrics fm = e->fontMetrics();
    // Takes 2 pixels on the left and 3 plus the overhang on the right: contents 100 wide leave 95
    // for a text without overhang, and 92 with an overhang of 3.
    room.adjust(2, 0, -2 - overhang(fm, text) - 1, 0);
    return room;
}

void line_edit_texts(const QLineEdit* e, std::vector<ShownText>& out) {
    // A text hidden by its echo mode is not reported; otherwise the tooltip could show a password
    // in the clear.
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
    const QRect room = line_edit_room(e, e->text());
    const QFontMetrics fm = e->fontMetrics();
    const QSize need(fm.horizontalAdvance(e->text()), fm.height());
    // The height of the room is raised to the need, so only a lack of width makes the text count
    // as cut, not a box a pixel too low.
    out.push_back(make_text(e->text(), aligned(e, e->alignment(), need, room), need,
                            QSize(room.width(), std::max(room.height(), need.height()))));
}

void combo_texts(const QComboBox* c, std::vector<ShownText>& out) {
    // An editable combo box shows its text in a line edit of its own, which is measured as such
    // when it is asked about itself.
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    opt.currentIcon = c->itemIcon(c->currentIndex());
    opt.iconSize = c->iconSize();
    QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    // The icon stands inside the edit field, so its width and a 4-pixel gap are lost to the text.
    if (!opt.currentIcon.isNull()) room.setLeft(room.left() + opt.iconSize.width() + 4);
    room.adjust(1, 0, -1, 0);  // as the style draws the label
    const QFontMetrics fm = c->fontMetrics();
    const QSize need(fm.horizontalAdvance(opt.currentText), fm.height());
    out.push_back(make_text(opt.currentText, aligned(c, Qt::AlignLeft | Qt::AlignVCenter, need, room), need,
                            QSize(room.width(), std::max(room.height(), need.height()))));
}

void group_box_texts(const QGroupBox* g, std::vector<ShownText>& out) {
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    // The style places the title; the check box is among the sub-controls because it pushes the
    // title aside.
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QSize text = plain_text_size(g->fontMetrics(), g->title(), Qt::TextShowMnemonic);
    // The title is drawn from its left edge and may not reach past the box's right edge.
    const QSize room(std::max(0, g->width() - label.left()), std::max(label.height(), text.height()));
    out.push_back(make_text(g->title(), label, text, room));
}

void tab_bar_texts(const QTabBar* bar, std::vector<ShownText>& out) {
    const QFontMetrics fm = bar->fontMetrics();
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
        const QRect r = bar->tabRect(i);
        if (!r.intersects(bar->rect())) continue;  // scrolled away
        // What a tab holds besides its text is added to the need, as the room is the whole tab. A
        // text of 60 with a style space of 24, a 16-pixel icon and a close button of 16 needs 60 +
        // 24 + 20 + 16 = 120.
        int extra = space;
        if (!bar->tabIcon(i).isNull()) extra += bar->iconSize().width() + 4;
        for (QTabBar::ButtonPosition p : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* w = bar->tabButton(i, p); w && w->isVisibleTo(bar)) extra += w->width();
        const QSize text = plain_text_size(fm, bar->tabText(i), Qt::TextShowMnemonic);
        // rect is the whole tab, so the mouse finds the text anywhere on it.
        out.push_back(make_text(bar->tabText(i), r, QSize(text.width() + extra, text.height()), r.size()));
    }
}

void header_texts(const QHeaderView* h, std::vector<ShownText>& out) {
    const QAbstractItemModel* model = h->model();
    if (!model || h->orientation() != Qt::Horizontal) return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int mark = h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
    const QRect view = h->viewport()->rect();
    for (int section = 0; section < h->count(); ++section) {
        if (h->isSectionHidden(section) || h->sectionSize(section) <= 0) continue;
        // section is the logical index; sectionViewportPosition turns it into the place on screen,
        // with moved columns and scrolling taken into account.
        const QRect r(h->sectionViewportPosition(section), 0, h->sectionSize(section), view.height());
        if (!r.intersects(view)) continue;
        const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        QFont font = h->font();
        // The model may give a column a font of its own; a bold one needs more width than the
        // header's.
        if (const QVariant f = model->headerData(section, Qt::Horizontal, Qt::FontRole); f.isValid())
            font = qvariant_cast<QFont>(f);
        const QFontMetrics fm(font);
        // A margin on either side, and for the sorted column the arrow with one more margin: with
        // a margin of 4 and a mark of 16, 8 becomes 28.
        int extra = 2 * margin;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section) extra += mark + margin;
        const QSize need(fm.horizontalAdvance(text) + extra, fm.height());
        out.push_back(make_text(text, r, need, QSize(r.width(), std::max(r.height(), need.height()))));
    }
}

QString action_text(const QAction* a) {
    QString t = a->text();
    // Qt shows what follows a tab as the shortcut, in a column of its own: "Open\tCtrl+O" is
    // measured as "Open".
    const qsizetype tab = t.indexOf(QLatin1Char('\t'));
    if (tab >= 0) t.truncate(tab);
    return t;
}

void menu_bar_texts(const QMenuBar* bar, std::vector<ShownText>& out) {
    const QFontMetrics fm = bar->fontMetrics();
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator() || a->text().isEmpty()) continue;
        const QRect r = bar->actionGeometry(a);
        const QSize text = plain_text_size(fm, action_text(a), Qt::TextShowMnemonic);
        // An entry the bar has no room for goes behind its extension button.
        const bool shown = bar->rect().contains(r) && !r.isEmpty();
        // The room is all or nothing: an entry that lies wholly in the bar gets exactly what it
        // needs, any other gets a width of 0 and so counts as cut.
        out.push_back(make_text(action_text(a), r, text, shown ? text : QSize(0, text.height())));
    }
}

// A menu is as wide as its widest entry needs unless the screen or its owner keeps it narrower; each
// entry then loses what the menu lacks.
void menu_texts(const QMenu* menu, std::vector<ShownText>& out) {
    const QFontMetrics fm = menu->fontMetrics();
    // With a size hint of 240 and a real width of 200 the shortfall is 40, and an entry whose text
    // needs 120 gets a room of 80. A menu wider than its hint has a shortfall of 0.
    const int shortfall = std::max(0, menu->sizeHint().width() - menu->width());
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator() || a->text().isEmpty()) continue;
        const QSize text = plain_text_size(fm, action_text(a), Qt::TextShowMnemonic);
        out.push_back(make_text(action_text(a), menu->actionGeometry(a), text,
                                QSize(text.width() - shortfall, text.height())));
    }
}

// The lines of a wrapped text that its place has room for, the last of them elided.
QString wrapped_lines(const QFontMetrics& fm, const QFont& font, const QRect& rect, const QString& text) {
    // The number of whole lines that fit: a height of 40 with a line spacing of 16 gives 2. At
    // least one line is kept, however low the place is.
    const int room = std::max(1, rect.height() / std::max(1, fm.lineSpacing()));
    QTextLayout layout(text, font);
    QTextOption option;
    // A word longer than the line is broken inside, where wrapping at words alone would let it run
    // out of the rectangle.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < room; ++i) {
        QTextLine line = layout.createLine();
        // The text ended before the room did, so no line is elided.
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        // The last line is offered all the remaining text, so elidedText adds the dots only when
        // something is really left over. simplified turns line breaks into blanks, as the rest has
        // to stand on one line.
        const QString rest = text.mid(line.textStart());
        lines << (i == room - 1 ? fm.elidedText(rest.simplified(), Qt::ElideRight, rect.width())
                                : text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// The look of the programs on the platform's own style: a single-line text wider than the place it
// is drawn in loses its end to "…", so that no letter is ever cut in half.
class TextFitStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override {
        if ((flags & Qt::TextWordWrap) && !text.isEmpty() && painter) {
            const QFontMetrics fm = painter->fontMetrics();
            // Wrapped text is touched only when it is too high; one that fits falls through to the
            // plain drawing at the end.
            if (fm.boundingRect(rect, flags, text).height() > rect.height()) {
                // The lines are already broken, so the wrap flag is taken off; left on, the base
                // style could break them again and need more height.
                QProxyStyle::drawItemText(painter, rect, flags & ~Qt::TextWordWrap, pal, enabled,
                                          wrapped_lines(fm, painter->font(), rect, text), role);
                return;
            }
        }
        if (!(flags & Qt::TextWordWrap) && !text.isEmpty() && painter) {
            const QFontMetrics fm = painter->fontMetrics();
            // The same mnemonic flags go to measuring and to shortening, so that an "&" is treated
            // as it will be when drawn.
            const int mnemonic = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
            // Each line is shortened by itself: in a two-line text with only the second too wide,
            // the first stays whole.
            QStringList lines = text.split(QLatin1Char('\n'));
            bool elided = false;
            for (QString& line : lines) {
                if (fm.size(mnemonic, line).width() <= rect.width()) continue;
                line = fm.elidedText(line, Qt::ElideRight, rect.width(), mnemonic);
                elided = true;
            }
            if (elided) {
                QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, lines.join(QLatin1Char('\n')), role);
                return;
            }
        }
        // Reached by texts that fit and by empty ones, which go to the base style unchanged.
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, role);
    }
};

// Shows the whole text of an elided one when the operator rests the mouse on it.
class WholeTextTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        QWidget* control = w;
        QPoint pos = help->pos();
        // A header's tooltips come to its viewport.
        if (auto* h = qobject_cast<QHeaderView*>(w->parentWidget()); h && h->viewport() == w) {
            control = h;
            // From here on the header is the control, so the position has to be in its coordinates
            // and no longer in the viewport's.
            pos = w->mapTo(h, pos);
        }
        const QString whole = whole_text_at(control, pos);
        // Nothing is cut here: the event goes on, and the control can show a tooltip of its own.
        if (whole.isEmpty()) return false;
        QToolTip::showText(help->globalPos(), whole, w);
        return true;
    }
};

}  // namespace

std::vector<ShownText> shown_texts(const QWidget* control) {
    std::vector<ShownText> out;
    // A hidden control shows nothing, and its layout may not have given it a final size yet. A
    // control of a kind not listed below gives an empty list too.
    if (!control || !control->isVisible()) return out;
    if (auto* l = qobject_cast<const QLabel*>(control)) {
        label_texts(l, out);
    } else if (auto* b = qobject_cast<const QAbstractButton*>(control)) {
        button_texts(b, out);
    } else if (auto* e = qobject_cast<const QLineEdit*>(control)) {
        line_edit_texts(e, out);
    } else if (auto* c = qobject_cast<const QComboBox*>(control)) {
        combo_texts(c, out);
    } else if (auto* g = qobject_cast<const QGroupBox*>(control)) {
        group_box_texts(g, out);
    } else if (auto* t = qobject_cast<const QTabBar*>(control)) {
        tab_bar_texts(t, out);
    } else if (auto* h = qobject_cast<const QHeaderView*>(control)) {
        header_texts(h, out);
    } else if (auto* mb = qobject_cast<const QMenuBar*>(control)) {
        menu_bar_texts(mb, out);
    } else if (auto* m = qobject_cast<const QMenu*>(control)) {
        menu_texts(m, out);
    }
    return out;
}

void keep_size_elide_text(QWidget* control) {
    if (!control) return;
    // The mark is a dynamic property on the widget itself, so it lives as long as the widget and
    // needs no table; elides_text reads it back.
    control->setProperty(kElideProperty, true);
    // Tab bars and headers shorten their texts by a mode of their own, which has to be switched on
    // besides the mark.
    if (auto* bar = qobject_cast<QTabBar*>(control)) bar->setElideMode(Qt::ElideRight);
    if (auto* h = qobject_cast<QHeaderView*>(control)) h->setTextElideMode(Qt::ElideRight);
}

// A control that was never marked has no such property; its empty value reads as false.
bool elides_text(const QWidget* control) { return control && control->property(kElideProperty).toBool(); }

int width_showing(const QLineEdit* box, const QString& text) {
    if (!box) return 0;
    // The text's width plus all that the box keeps for itself: a box 120 wide with a room of 105
    // keeps 15, so a text of 200 asks for 215. The room is taken for the new text, since its end
    // letters decide the overhang.
    return box->fontMetrics().horizontalAdvance(text) + box->width() - line_edit_room(box, text).width();
}

int width_showing(const QComboBox* combo, const QString& text) {
    if (!combo) return 0;
    // The edit field grows with the box: what the box keeps around it is the same at any width.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    // A trial width, not a limit. If the style leaves a field of 370 out of 400, the box keeps 30,
    // and a text of 150 in a box that is not editable asks for 150 + 2 + 30 = 182.
    opt.rect = QRect(0, 0, 400, std::max(combo->height(), combo->sizeHint().height()));
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm = combo->fontMetrics();
    int inside = 2;  // the label's pixel on either side
    if (combo->isEditable()) {
        // The same deductions as in line_edit_room, as an editable box shows its text in a line
        // edit; the two must change together.
        inside = 2 * 2 + overhang(fm, text) + 1;
    }
    return fm.horizontalAdvance(text) + inside + opt.rect.width() - field.width();
}

QString whole_text_at(const QWidget* control, const QPoint& pos) {
    // A tooltip set on the control itself goes first; the whole text is offered only where there
    // is none. Tabs and header sections with their own tooltips are treated likewise below.
    if (!control || !control->toolTip().isEmpty()) return {};
    if (auto* bar = qobject_cast<const QTabBar*>(control)) {
        const int tab = bar->tabAt(pos);
        if (tab >= 0 && !bar->tabToolTip(tab).isEmpty()) return {};
    }
    if (auto* h = qobject_cast<const QHeaderView*>(control); h && h->model()) {
        const int section = h->logicalIndexAt(pos);
        if (section >= 0 && h->model()->headerData(section, Qt::Horizontal, Qt::ToolTipRole).isValid())
            return {};
    }
    // The first text that lies under the mouse and is cut gives the answer; texts that fit give
    // none, so they get no needless tooltip.
    for (const ShownText& s : shown_texts(control))
        if (s.rect.contains(pos) && !s.fits()) return s.text;
    return {};
}

void install_text_fit() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The filter's name serves as the sign that all this was done already, so a second call leaves
    // both the filter and the style alone.
    if (!app || app->findChild<QObject*>(kTipFilterName, Qt::FindDirectChildrenOnly)) return;
    auto* tips = new WholeTextTips(app);
    tips->setObjectName(kTipFilterName);
    app->installEventFilter(tips);
    // An application already drawing with TextFitStyle keeps it. setStyle takes ownership of the
    // new one.
    if (!dynamic_cast<TextFitStyle*>(QApplication::style())) QApplication::setStyle(new TextFitStyle);
}

}  // namespace vorna

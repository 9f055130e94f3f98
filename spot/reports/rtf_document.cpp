/*
 * Turns RTF text into a Qt text document and back, and loads picture files into such a document.
 * Reading goes through one Reader: it walks the tokens once, keeps a stack of groups whose state
 * nested groups inherit, and sends each token to the handler of its group's destination, which
 * fills the font table, the colour table, the current picture or the document. Tables must
 * therefore come before the text that uses them. Writing goes the other way round: the body is
 * built first, because its runs decide which fonts and colours the tables in front of it hold.
 * Both directions share the same default size, the same pixel scale and the picture properties
 * that keep the original file bytes.
 */
#include "spot/reports/rtf_document.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/text/code_page.h"
#include "spot/reports/rtf_text.h"

namespace vorna {

namespace {

// The header gives these numbers as plain literals so that it needs no Qt include; this check
// stops the build if they ever differ from Qt's user property range.
static_assert(kRtfPictureBytes == QTextFormat::UserProperty + 1 &&
              kRtfPictureKind == QTextFormat::UserProperty + 2);
// Used by the reader for text without \fs and by the writer for a run without a size, so both
// sides agree on what an unset size means.
constexpr double kDefaultPoints = 12.0;
// A twip is 1/1440 inch, so 1440 / 96 = 15; a goal width of 1500 twips is 100 pixels.
constexpr int kTwipsPerPixel = 15;  // at 96 pixels an inch

// Where the tokens of a group go. Only body reaches the document directly; skip swallows
// everything up to the group's closing brace.
enum class Dest { body, fonts, colours, picture, skip };

struct Group {
    Dest dest = Dest::body;
    QTextCharFormat format;
    Qt::Alignment align = Qt::AlignLeft;
    int uc = 1;
};

// Collected while a \pict group is open and turned into an image when it closes. The goal sizes
// are in twips; 0 means the RTF gave none.
struct Picture {
    QByteArray hex;
    QByteArray kind;
    int goal_w = 0, goal_h = 0;
};

// The document's picture: the image as a resource under a new name, its bytes and kind with its
// format; sizes in pixels (0: the image's own).
QTextImageFormat add_picture(QTextDocument& doc, const QImage& image, const QByteArray& bytes,
                             const QByteArray& kind, double width, double height) {
    // The format count is only a starting guess for a free name. If "rtfpicture7" is taken, the
    // loop tries "rtfpicture7_1", "rtfpicture7_2" and so on; reusing a name would replace the
    // image of a picture already in the document.
    const QString name = QStringLiteral("rtfpicture%1").arg(doc.allFormats().size());
    QString unique = name;
    for (int n = 1; doc.resource(QTextDocument::ImageResource, QUrl(unique)).isValid(); ++n)
        unique = name + QStringLiteral("_%1").arg(n);
    doc.addResource(QTextDocument::ImageResource, QUrl(unique), image);
    QTextImageFormat f;
    f.setName(unique);
    f.setWidth(width > 0 ? width : image.width());
    f.setHeight(height > 0 ? height : image.height());
    // The writer takes these bytes as they are. Without them it would encode the image again as
    // PNG, and a JPEG would change its format on the next save.
    f.setProperty(kRtfPictureBytes, bytes);
    f.setProperty(kRtfPictureKind, QString::fromLatin1(kind));
    return f;
}

// Reads one token list into one document. Tables, group stack and fallback count are kept for a
// single run, so each document needs a new Reader.
class Reader {
public:
    explicit Reader(QTextDocument& d) : doc_(d), cursor_(&d) {}

    // The bottom group stands for the state outside all braces and stays on the stack to the end.
    // fresh is true for just the token after an opening brace, the only place where a destination
    // word changes the group's destination.
    void run(const std::vector<RtfToken>& tokens) {
        groups_.push_back(Group{});
        groups_.back().format = plain();
        bool fresh = false;
        for (const RtfToken& t : tokens) {
            const bool first = fresh;
            fresh = false;
            if (t.kind == RtfToken::group_open) {
                groups_.push_back(groups_.back());
                // A group nested in a picture carries other data; its digits would otherwise be
                // mixed into the picture's hex.
                if (groups_.back().dest == Dest::picture) groups_.back().dest = Dest::skip;
                fresh = true;
                fallback_ = 0;
                continue;
            }
            if (t.kind == RtfToken::group_close) {
                end_group();
                continue;
            }
            // Taken after the stack has changed for this token. The handlers below neither push
            // nor pop, so the reference stays valid while they run.
            Group& g = groups_.back();
            // The destination is set before the switch, so the word that names it already goes to
            // the new handler, which passes over it.
            if (first) start_destination(t, g);
            switch (g.dest) {
                case Dest::skip:
                    break;
                case Dest::fonts:
                    font_token(t);
                    break;
                case Dest::colours:
                    colour_token(t);
                    break;
                case Dest::picture:
                    picture_token(t);
                    break;
                case Dest::body:
                    body_token(t, g);
                    break;
            }
        }
        // The last paragraph has no \par to give it its alignment. By now its group is closed and
        // its state gone, so the alignment remembered with the last text is used.
        QTextBlockFormat bf = cursor_.blockFormat();
        bf.setAlignment(last_align_);
        cursor_.setBlockFormat(bf);
    }

private:
    // The format of \plain and of the start: font 0 of the table, if known, at the default size.
    // Before the font table is read no family is set.
    QTextCharFormat plain() const {
        QTextCharFormat f;
        auto it = fonts_.find(0);
        if (it != fonts_.end()) f.setFontFamilies({it->second});
        f.setFontPointSize(kDefaultPoints);
        return f;
    }

    void start_destination(const RtfToken& t, Group& g) {
        // "\*" marks a destination that a reader may ignore. The whole group is skipped, even when
        // the word after it is a known one, because that word is no longer the first token.
        if (t.kind == RtfToken::control_symbol && t.raw == "\\*") {
            g.dest = Dest::skip;
        } else if (t.kind == RtfToken::control_word) {
            if (t.word == "fonttbl") {
                g.dest = Dest::fonts;
            } else if (t.word == "colortbl") {
                g.dest = Dest::colours;
            } else if (t.word == "pict") {
                g.dest = Dest::picture;
                // Starts from nothing, so that hex digits, kind and sizes of the picture before do
                // not carry over.
                picture_ = Picture{};
            } else if (t.word == "stylesheet" || t.word == "info" || t.word == "header" ||
                       t.word == "footer" || t.word == "listtable" || t.word == "listoverridetable") {
                g.dest = Dest::skip;
            }
        }
    }

    void end_group() {
        // The bottom group is kept even when the RTF has more closing braces than opening ones, so
        // groups_.back() stays valid in run().
        if (groups_.size() <= 1) return;
        const Dest closing = groups_.back().dest;
        groups_.pop_back();
        fallback_ = 0;
        // The picture is inserted only if the group around it is body text. A \pict inside a
        // skipped group is still collected, but dropped here.
        if (closing == Dest::picture && groups_.back().dest == Dest::body) insert_picture();
        // The first group of the document's body after the font table sets the plain format's font.
        if (closing == Dest::fonts && groups_.back().dest != Dest::fonts) groups_.back().format = plain();
    }

    // Handles entries such as "\f0 Arial;": \f picks the number, text is gathered until the
    // semicolon, and only then is the name stored. A name spread over several tokens is joined,
    // and one without its semicolon is not stored.
    void font_token(const RtfToken& t) {
        if (t.kind == RtfToken::control_word && t.word == "f" && t.has_number) {
            font_index_ = t.number;
            font_name_.clear();
        } else if (t.kind == RtfToken::text) {
            for (char c : t.raw) {
                if (c == ';') {
                    fonts_[font_index_] = to_q(font_name_).trimmed();
                    font_name_.clear();
                } else if (c != '\r' && c != '\n') {
                    font_name_ += c;
                }
            }
        }
    }

    // Each semicolon closes one entry, so the position in colours_ is the number \cf uses. With
    // ";\red255\green0\blue0;" entry 0 has no components and becomes an invalid colour, meaning
    // the default one, and entry 1 is red.
    void colour_token(const RtfToken& t) {
        if (t.kind == RtfToken::control_word && t.has_number) {
            if (t.word == "red") rgb_[0] = t.number;
            if (t.word == "green") rgb_[1] = t.number;
            if (t.word == "blue") rgb_[2] = t.number;
            has_rgb_ = true;
        } else if (t.kind == RtfToken::text) {
            for (char c : t.raw)
                if (c == ';') {
                    colours_.push_back(has_rgb_ ? QColor(rgb_[0], rgb_[1], rgb_[2]) : QColor());
                    rgb_[0] = rgb_[1] = rgb_[2] = 0;
                    has_rgb_ = false;
                }
        }
    }

    void picture_token(const RtfToken& t) {
        if (t.kind == RtfToken::control_word) {
            if (t.word == "pngblip") picture_.kind = "png";
            if (t.word == "jpegblip") picture_.kind = "jpeg";
            if (t.word == "picwgoal") picture_.goal_w = t.number;
            if (t.word == "pichgoal") picture_.goal_h = t.number;
        } else if (t.kind == RtfToken::text) {
            // The hex data is broken into lines, so whatever is not a hex digit is dropped here.
            for (char c : t.raw)
                if (std::isxdigit(static_cast<unsigned char>(c))) picture_.hex += c;
        }
    }

    void insert_picture() {
        const QByteArray bytes = QByteArray::fromHex(picture_.hex);
        QImage image;
        // With no known kind, or with data Qt cannot decode, nothing is inserted and the text
        // around the picture goes on.
        if (picture_.kind.isEmpty() || !image.loadFromData(bytes)) return;  // not a picture we show
        // The goals become pixels, 1500 / 15 = 100; a missing goal gives 0, for which add_picture
        // takes the image's own size.
        cursor_.insertImage(add_picture(doc_, image, bytes, picture_.kind,
                                        picture_.goal_w / double(kTwipsPerPixel),
                                        picture_.goal_h / double(kTwipsPerPixel)));
    }

    void text(const QString& s, const Group& g) {
        last_align_ = g.align;
        const int skip = std::min<int>(fallback_, static_cast<int>(s.size()));
        fallback_ -= skip;
        // Control characters other than the tab are not text (the writer could not write them back).
        QString shown;
        for (qsizetype i = skip; i < s.size(); ++i)
            if (s[i].unicode() >= 0x20 || s[i] == u'\t') shown += s[i];
        if (!shown.isEmpty()) cursor_.insertText(shown, g.format);
    }

    void body_token(const RtfToken& t, Group& g) {
        if (t.kind == RtfToken::text) {
            if (t.raw == "\r" || t.raw == "\n") return;
            text(to_q(t.raw), g);
            return;
        }
        if (t.kind == RtfToken::control_symbol) {
            const char s = t.raw.size() > 1 ? t.raw[1] : 0;
            if (s == '\'') {
                // A byte without its two hex digits reads as "?".
                bool ok = t.raw.size() == 4;
                // toInt clears ok when the two characters are not hex digits. "\'e9" gives the
                // byte 0xE9, which to_q then converts by the code page.
                const int value = ok ? QByteArray::fromStdString(t.raw.substr(2)).toInt(&ok, 16) : 0;
                text(to_q(std::string(1, ok ? static_cast<char>(value) : '?')), g);
            } else if (s == '\\' || s == '{' || s == '}') {
                text(QString(QChar(s)), g);
            } else if (s == '~') {
                text(QString(QChar(0xA0)), g);
            } else if (s == '\r' || s == '\n') {
                // A backslash right before a line break means the same as \par.
                paragraph(g);
            }
            return;
        }
        const std::string& w = t.word;
        // A switch word without a number or with a number other than 0 turns on, and 0 turns off:
        // \b and \b1 are bold, \b0 is not.
        const bool on = !t.has_number || t.number != 0;
        if (w == "par") {
            paragraph(g);
        } else if (w == "line") {
            // Breaks the line inside the same block, so the paragraph and its alignment go on;
            // escape() writes the same character back as \line.
            text(QString(QChar(QChar::LineSeparator)), g);
        } else if (w == "tab") {
            text(QStringLiteral("\t"), g);
        } else if (w == "pard") {
            g.align = Qt::AlignLeft;
        } else if (w == "ql") {
            g.align = Qt::AlignLeft;
        } else if (w == "qc") {
            g.align = Qt::AlignHCenter;
        } else if (w == "qr") {
            g.align = Qt::AlignRight;
        } else if (w == "qj") {
            g.align = Qt::AlignJustify;
        } else if (w == "plain") {
            g.format = plain();
        } else if (w == "b") {
            g.format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (w == "i") {
            g.format.setFontItalic(on);
        } else if (w == "ul") {
            g.format.setFontUnderline(on);
        } else if (w == "ulnone") {
            g.format.setFontUnderline(false);
        } else if (w == "fs" && t.has_number && t.number > 0) {
            // \fs counts half points: \fs25 is 12.5 points. Zero and negative sizes leave the size
            // as it is.
            g.format.setFontPointSize(t.number / 2.0);
        } else if (w == "f" && t.has_number) {
            auto it = fonts_.find(t.number);
            // A number missing from the font table keeps the font in force.
            if (it != fonts_.end()) g.format.setFontFamilies({it->second});
        } else if (w == "cf" && t.has_number) {
            // The sign is tested before k is used, since a negative number turns into a huge
            // index. \cf0, a number past the table and an entry without components go back to the
            // default colour.
            const std::size_t k = static_cast<std::size_t>(t.number);
            if (t.number > 0 && k < colours_.size() && colours_[k].isValid())
                g.format.setForeground(colours_[k]);
            else
                g.format.clearForeground();
        } else if (w == "uc" && t.has_number) {
            g.uc = t.number;
        } else if (w == "u" && t.has_number) {
            text(QString(QChar(static_cast<char16_t>(static_cast<std::uint16_t>(t.number)))), g);
            // Set after the character is inserted, or text() would count the character itself as
            // its own substitute.
            fallback_ = g.uc;
        }
    }

    // Gives the paragraph that ends here the alignment in force at its \par, then opens the next
    // one with the same block format, which its own \par sets again.
    void paragraph(const Group& g) {
        QTextBlockFormat bf = cursor_.blockFormat();
        bf.setAlignment(g.align);
        cursor_.setBlockFormat(bf);
        cursor_.insertBlock(bf, g.format);
    }

    static QString to_q(const std::string& ansi) {
        const std::u16string u = ansi_to_utf16(ansi);
        return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
    }

    QTextDocument& doc_;
    QTextCursor cursor_;
    std::vector<Group> groups_;
    // By \f number, as a font table may leave gaps or list its numbers out of order.
    std::map<int, QString> fonts_;
    int font_index_ = 0;
    std::string font_name_;
    std::vector<QColor> colours_;
    int rgb_[3] = {0, 0, 0};
    bool has_rgb_ = false;
    Picture picture_;
    int fallback_ = 0;
    Qt::Alignment last_align_ = Qt::AlignLeft;  // of the last paragraph's text
};

std::string escape(const QString& text) {
    std::string out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else if (u >= 0x80) {
            out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?";
        }
    }
    return out;
}

// A run without a family of its own gets the document's default font, so that each run can name an
// entry of the font table.
QString family_of(const QTextCharFormat& f, const QTextDocument& d) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? d.defaultFont().family() : families.front();
}

}  // namespace

bool load_picture_bitmap(const std::string& path, QTextDocument& document, QTextImageFormat& picture) {
    QFile f(QString::fromStdU16String(ansi_to_utf16(path)));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // The kind comes from the first bytes of the file, not from its extension, so a wrongly named
    // picture still gets the right \pict word on saving.
    const QByteArray kind = bytes.startsWith("\x89PNG") ? "png" : bytes.startsWith("\xFF\xD8") ? "jpeg" : "";
    QImage image;
    if (kind.isEmpty() || !image.loadFromData(bytes)) return false;
    // Reached only once the image is decoded, so a failure leaves the document untouched. The
    // picture is a resource from here on, but the caller still has to insert its format into the
    // text.
    picture = add_picture(document, image, bytes, kind, 0, 0);
    return true;
}

bool read_rtf(std::string_view rtf, QTextDocument& document) {
    document.clear();
    if (rtf.substr(0, 5) != "{\\rtf") return false;
    Reader(document).run(rtf_tokens(rtf));
    return true;
}

std::string write_rtf(const QTextDocument& document) {
    // The fonts and colours in the order the document first uses them.
    std::vector<QString> fonts;
    std::vector<QColor> colours;
    auto font_index = [&](const QString& family) {
        for (std::size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == family) return static_cast<int>(i);
        fonts.push_back(family);
        return static_cast<int>(fonts.size() - 1);
    };
    // Numbers start at 1, because entry 0 of the colour table is the empty one for the default
    // colour.
    auto colour_index = [&](const QColor& c) {
        for (std::size_t i = 0; i < colours.size(); ++i)
            if (colours[i] == c) return static_cast<int>(i + 1);
        colours.push_back(c);
        return static_cast<int>(colours.size());
    };
    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // \pard comes first in each paragraph, so no alignment carries over from the one before.
        // Alignments other than centre, right and justified are written as left.
        body += a == Qt::AlignHCenter   ? "\\pard\\qc"
                : a == Qt::AlignRight   ? "\\pard\\qr"
                : a == Qt::AlignJustify ? "\\pard\\qj"
                                        : "\\pard\\ql";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                QByteArray bytes = img.property(kRtfPictureBytes).toByteArray();
                QString kind = img.property(kRtfPictureKind).toString();
                const QImage image =
                    qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(img.name())));
                // An image that came in without its file bytes, such as a pasted one, is encoded
                // as PNG from the document's resource.
                if (bytes.isEmpty()) {
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    image.save(&buffer, "PNG");
                    kind = QStringLiteral("png");
                }
                const QByteArray hex = bytes.toHex();
                // Qt joins neighbours of equal format into one fragment, so the same picture twice
                // in a row is one fragment of length 2 and has to be written twice.
                for (int n = 0; n < frag.length(); ++n) {
                    // \picw and \pich give the image's own pixels, the goals its size in the text
                    // in twips; the reader goes by the goals, so a resized picture keeps its size.
                    body += "{\\pict\\" + kind.toStdString() + "blip\\picw" + std::to_string(image.width()) +
                            "\\pich" + std::to_string(image.height()) + "\\picwgoal" +
                            std::to_string(std::lround(img.width() * kTwipsPerPixel)) + "\\pichgoal" +
                            std::to_string(std::lround(img.height() * kTwipsPerPixel));
                    // 128 digits, or 64 bytes of the picture, on each line.
                    for (qsizetype k = 0; k < hex.size(); k += 128)
                        body += "\r\n" + hex.mid(k, 128).toStdString();
                    body += "}";
                }
                continue;
            }
            const std::string text = escape(frag.text());
            if (text.empty()) continue;  // nothing of it can be written: no empty run
            const double points = f.fontPointSize() > 0 ? f.fontPointSize() : kDefaultPoints;
            // Each run stands in its own braces, so its format ends with it and needs no words to
            // switch it off. Sizes are rounded to half points: 10.5 is \fs21.
            body += "{\\f" + std::to_string(font_index(family_of(f, document))) + "\\fs" +
                    std::to_string(std::lround(points * 2));
            // Weights below bold, semi-bold among them, are written as normal text.
            if (f.fontWeight() >= QFont::Bold) body += "\\b";
            if (f.fontItalic()) body += "\\i";
            if (f.fontUnderline()) body += "\\ul";
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                body += "\\cf" + std::to_string(colour_index(f.foreground().color()));
            // The space ends the last control word, so that letters or digits at the start of the
            // text are not read as part of it.
            body += " " + text + "}";
        }
        // \par separates paragraphs and does not end the last one; otherwise each save and load
        // would add an empty paragraph.
        if (block.next().isValid()) body += "\\par";
        body += "\r\n";
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    // A document without text runs names no font, yet \deff0 needs an entry 0 to point to.
    if (fonts.empty()) fonts.push_back(document.defaultFont().family());
    for (std::size_t i = 0; i < fonts.size(); ++i)
        out += "{\\f" + std::to_string(i) + " " + utf16_to_ansi(fonts[i].toStdU16String()) + ";}";
    // The semicolon right after \colortbl is entry 0, the default colour, which is why
    // colour_index counts from 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colours) {
        out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
               std::to_string(c.blue()) + ";";
    }
    out += "}\r\n" + body + "}\r\n";
    return out;
}

}  // namespace vorna

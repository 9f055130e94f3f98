// Named pictures: theme glyphs tinted and combined, and a few pictures drawn by the program.
#include "platform/forms/pictures.h"

#include <QEvent>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

#include "platform/core/log.h"

namespace vorna {

namespace {

// Turns a picture name and a pixel size into a pixmap. The name selects a recipe from a constant
// table; the recipe leads either to a drawing routine or to a theme glyph that is tinted and then
// given an overlay and a badge. Results, including the placeholder for a picture that cannot be
// made, are kept in Qt's global pixmap cache, so painting happens on a cache miss. Window
// backgrounds use the same path, but not before the window's first show event.
struct PictureRecipe {
    const char* name;
    const char* glyph;    // theme glyph, or "@..." for a picture the program draws
    unsigned tint;        // 0xRRGGBB
    const char* overlay;  // small glyph in the lower right corner, or nullptr
    unsigned overlay_tint;
    char badge;  // 0, '+', '-', 'x' or 'v' in the upper left corner
};

constexpr PictureRecipe recipes[] = {
#include "platform/forms/picture_table.inc"
};

// A linear search by exact, case-sensitive name; if a name stood in the table twice, the earlier
// entry would win.
const PictureRecipe* find_recipe(std::string_view name) {
    for (const PictureRecipe& r : recipes)
        if (name == r.name) return &r;
    return nullptr;
}

QColor hex_colour(unsigned v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

// The glyph rendered into a square of side px, tinted; a null image when the glyph is missing.
QImage tinted_glyph(const char* glyph, int px, const QColor& tint) {
    // The image needs an alpha channel: the tinting below relies on the untouched pixels staying
    // transparent.
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/icons/adwaita/%1.svg").arg(QLatin1String(glyph)));
    if (!svg.isValid()) return {};
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, px, px));
    // SourceIn keeps the alpha already in the image and replaces the colour, so the fill tints the
    // glyph with its smooth edges and leaves the transparent surroundings alone.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), tint);
    return img;
}

void draw_badge(QPainter& p, QRectF r, char badge) {
    // Red for 'x' and '-', green for the other badges.
    QColor fill = badge == 'x' || badge == '-' ? QColor(0xd3, 0x2f, 0x2f) : QColor(0x2e, 0x7d, 0x32);
    p.setPen(QPen(QColor(20, 20, 20), std::max(1.0, r.width() / 12)));
    p.setBrush(fill);
    p.drawEllipse(r);
    // The mark is inset by 27% of the width on each side: in a badge 100 wide it spans 46.
    const double m = r.width() * 0.27;
    const QRectF in = r.adjusted(m, m, -m, -m);
    p.setPen(QPen(Qt::white, std::max(1.5, r.width() / 6), Qt::SolidLine, Qt::RoundCap));
    switch (badge) {
        case '+':
            p.drawLine(QPointF(in.center().x(), in.top()), QPointF(in.center().x(), in.bottom()));
            // A plus is the vertical stroke here and the horizontal stroke of the minus below.
            [[fallthrough]];
        case '-':
            p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
            break;
        case 'x':
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
            break;
        case 'v':
            p.drawLine(QPointF(in.left(), in.center().y()),
                       QPointF(in.left() + in.width() * 0.4, in.bottom()));
            p.drawLine(QPointF(in.left() + in.width() * 0.4, in.bottom()), in.topRight());
            break;
        default:
            break;
    }
}

// A red rounded button with a white play triangle: the video-site pictures.
void draw_video_site(QPainter& p, QRectF r) {
    // Trims 4% of the width and 18% of the height on each side, so a square area of 100 gives a
    // button 92 by 64.
    const QRectF b = r.adjusted(r.width() * 0.04, r.height() * 0.18, -r.width() * 0.04, -r.height() * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawRoundedRect(b, b.height() * 0.28, b.height() * 0.28);
    QPainterPath tri;
    const QPointF c = b.center();
    const double h = b.height() * 0.46;
    // The triangle is h high and h wide, its left edge 0.45 h before the centre and its tip 0.55 h
    // after it.
    tri.moveTo(c.x() - h * 0.45, c.y() - h / 2);
    tri.lineTo(c.x() + h * 0.55, c.y());
    tri.lineTo(c.x() - h * 0.45, c.y() + h / 2);
    tri.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(tri);
}

// The station logo: a green "V" with radio waves on the dark background.
void draw_logo(QPainter& p, QRectF r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 60));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.height() * 0.15, r.height() * 0.15);
    const double s = std::min(r.width(), r.height());
    QPen pen(colour, std::max(2.0, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c(r.left() + s * 0.42, r.center().y());
    QPainterPath v;
    v.moveTo(c.x() - s * 0.22, c.y() - s * 0.25);
    v.lineTo(c.x(), c.y() + s * 0.27);
    v.lineTo(c.x() + s * 0.22, c.y() - s * 0.25);
    p.drawPath(v);
    for (int i = 1; i <= 2; ++i) {
        const double rad = s * 0.14 * i;
        // Both arcs are centred on the upper right end of the V, with radii of 14% and 28% of the
        // shorter side.
        const QRectF arc(c.x() + s * 0.22 - rad, c.y() - s * 0.25 - rad, 2 * rad, 2 * rad);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
        // one runs from -30 to 70 degrees.
        p.drawArc(arc, -30 * 16, 100 * 16);
    }
    // The lettering needs a wide area: 200 by 100 gets it (200 > 160), 150 by 100 shows the mark
    // alone.
    if (r.width() > r.height() * 1.6) {
        QFont f;
        f.setBold(true);
        f.setPixelSize(static_cast<int>(r.height() * 0.34));
        p.setFont(f);
        p.drawText(r.adjusted(s * 0.85, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("VORNA RADIO"));
    }
}

// A blue flag with a ring of twelve yellow stars.
void draw_flag(QPainter& p, QRectF r) {
    p.fillRect(r, QColor(0x00, 0x33, 0x99));
    const QPointF c = r.center();
    const double ring = std::min(r.width(), r.height()) * 0.33, dot = std::max(1.0, ring * 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xcc, 0x00));
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 30 degrees close the circle.
        const double a = i * M_PI / 6;
        p.drawEllipse(QPointF(c.x() + ring * std::cos(a), c.y() + ring * std::sin(a)), dot, dot);
    }
}

void draw_background(QPainter& p, QRectF r, const QColor& base, bool wave_grid) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base.darker(130));
    p.fillRect(r, g);
    if (!wave_grid) return;
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    for (double x = r.left(); x < r.right(); x += std::max(8.0, r.width() / 24))
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
}

QPixmap placeholder(QSize size) {
    QPixmap pm(size);
    pm.fill(QColor(90, 90, 90));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f;
    f.setBold(true);
    f.setPixelSize(std::max(6, std::min(size.width(), size.height()) * 2 / 3));
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// Paints one recipe at exactly the given size. A null pixmap means that a glyph could not be
// loaded; picture then puts the placeholder in its place.
QPixmap render(const PictureRecipe& r, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, size.width(), size.height());
    // As a string_view the name is compared by its characters; comparing the raw pointers would
    // test addresses.
    const std::string_view glyph = r.glyph;
    if (glyph == "@videosite") {
        draw_video_site(p, area);
    } else if (glyph == "@logo") {
        draw_logo(p, area, hex_colour(r.tint));
    } else if (glyph == "@flag") {
        draw_flag(p, area);
    } else if (glyph == "@background" || glyph == "@waveback") {
        draw_background(p, area, hex_colour(r.tint), glyph == "@waveback");
    } else {
        // Glyph pictures are square: they take the shorter side and are centred in the longer one
        // by origin.
        const int side = std::min(size.width(), size.height());
        const int margin = std::max(1, side / 16);
        const QImage base = tinted_glyph(r.glyph, side - 2 * margin, hex_colour(r.tint));
        if (base.isNull()) return {};
        const QPointF origin((size.width() - side) / 2.0, (size.height() - side) / 2.0);
        p.drawImage(origin + QPointF(margin, margin), base);
        if (r.overlay) {
            // The overlay's dark plate covers 11/20 of the side, rounded down. For a side of 32 it
            // is 17 wide and starts 15 from the square's left and top edges; its glyph is 17 - 2 *
            // 2 = 13 wide, centred on the plate.
            const int os = side * 11 / 20;
            const QRectF box(origin.x() + side - os, origin.y() + side - os, os, os);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(25, 25, 25, 230));
            p.drawRoundedRect(box, os * 0.2, os * 0.2);
            const int inner = os - 2 * std::max(1, os / 8);
            const QImage over = tinted_glyph(r.overlay, inner, hex_colour(r.overlay_tint));
            // A missing overlay discards the whole picture, so it shows as the placeholder and not
            // as the base glyph without its addition.
            if (over.isNull()) return {};
            p.drawImage(box.topLeft() + QPointF((os - inner) / 2.0, (os - inner) / 2.0), over);
        }
        // Drawn last, so the badge lies over the glyph and over any part of the plate it meets.
        if (r.badge) draw_badge(p, QRectF(origin.x(), origin.y(), side * 0.45, side * 0.45), r.badge);
    }
    return pm;
}

}  // namespace

QPixmap picture(std::string_view name, QSize size) {
    // An empty size gives a null pixmap, with no placeholder, log line or cache entry.
    if (size.width() <= 0 || size.height() <= 0) return {};
    // The size belongs to the key because each size is rendered separately; "x" at 16 by 16 has
    // the key "vorna-picture/x/16x16".
    const QString key = QStringLiteral("vorna-picture/%1/%2x%3")
                            .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                            .arg(size.width())
                            .arg(size.height());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    const PictureRecipe* r = find_recipe(name);
    if (r) pm = render(*r, size);
    // Reached both for a name without a recipe and for a recipe whose glyph is missing. The
    // placeholder is cached like a real picture, so the log line is not repeated while that entry
    // stays in the cache.
    if (pm.isNull()) {
        write_debug_log("Picture not found: " + std::string(name));
        pm = placeholder(size);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap picture(std::string_view name, int size) { return picture(name, QSize(size, size)); }

QIcon picture_icon(std::string_view name, int size) {
    QIcon icon;
    const QPixmap pm = picture(name, size);
    icon.addPixmap(pm, QIcon::Normal);
    // With a pixmap of its own for the selected state, the icon keeps its colours in a selected
    // row; otherwise Qt's style would derive a tinted one.
    icon.addPixmap(pm, QIcon::Selected);
    return icon;
}

namespace {

// Puts the background in place at the window's first show event (before it is first painted), then
// goes.
class BackgroundAtFirstShow : public QObject {
public:
    // The window becomes the parent, so it also deletes this object if it is destroyed without
    // ever being shown.
    BackgroundAtFirstShow(QWidget* window, std::string_view name, QSize size)
        : QObject(window), name_(name), size_(size) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            // Removed at once, so that later shows do not set the background again.
            window->removeEventFilter(this);
            // A child widget does not paint its palette's window brush unless this is on.
            window->setAutoFillBackground(true);
            QPalette p = window->palette();
            p.setBrush(QPalette::Window, QBrush(picture(name_, size_)));
            window->setPalette(p);
            // Deferred, because this object is still running its own event filter.
            deleteLater();
        }
        // The event is never consumed; the window handles its show event as usual.
        return false;
    }

private:
    // An owned copy: the caller's string_view may no longer be valid when the window is first
    // shown.
    std::string name_;
    QSize size_;
};

}  // namespace

// Does nothing for a null window. The picture is fetched at the first show, so a window already
// visible gets its background when it is next shown.
void set_background_picture(QWidget* window, std::string_view name, QSize size) {
    if (window) new BackgroundAtFirstShow(window, name, size);
}

// Looks at the table alone: a listed picture whose glyph is missing still counts as existing.
bool picture_exists(std::string_view name) { return find_recipe(name) != nullptr; }

std::vector<std::string> picture_names() {
    std::vector<std::string> out;
    for (const PictureRecipe& r : recipes) out.emplace_back(r.name);
    return out;
}

}  // namespace vorna

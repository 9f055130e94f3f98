// Check boxes with separate caption labels.
#include "platform/forms/check_caption.h"

#include <QPalette>
#include <QPointer>

namespace vorna {

namespace {
void colour_caption(const QCheckBox* box, Label* caption) {
    set_text_colour(caption, box->isChecked() ? check_caption_set_colour : check_caption_clear_colour);
}
}  // namespace

void link_check_caption(QCheckBox* box, Label* caption) {
    if (!box || !caption) return;
    // The box is a white square with a black tick whatever the window's colours, as on the platform.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(p);
    QPointer<QCheckBox> guard(box);
    QObject::connect(caption, &Label::clicked, box, [guard] {
        if (guard) guard->click();
    });
    QObject::connect(box, &QCheckBox::toggled, caption,
                     [box, caption](bool) { colour_caption(box, caption); });
    colour_caption(box, caption);
}

CheckWithCaption make_check_box(QWidget* parent, std::string_view name, const QString& caption, int index) {
    CheckWithCaption pair;
    pair.box = make_control_at<QCheckBox>(parent, name, index);
    const std::string label_name = "lb" + std::string(name);
    pair.caption = make_control_at<Label>(parent, label_name, index, caption);
    link_check_caption(pair.box, pair.caption);
    return pair;
}

}  // namespace vorna

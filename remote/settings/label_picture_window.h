// A picture label as the picture helpers (picture_helpers.h) see it: its tag, sizes, background and
// picture. Used by the pre-listen window and the spot program's windows.
//
// Threading contract: user-interface thread only.
#pragma once

#include <QLabel>
#include <QPixmap>

#include "platform/forms/controls.h"
#include "remote/settings/picture_helpers.h"

namespace vorna {

class LabelPicture final : public PictureTarget {
public:
    explicit LabelPicture(QLabel* label) : label_(label) {}
    std::string tag() const override { return vorna::tag(label_); }
    void set_tag(const std::string& text) override { vorna::set_tag(label_, text); }
    int width() const override { return label_->width(); }
    int client_width() const override { return label_->contentsRect().width(); }
    int client_height() const override { return label_->contentsRect().height(); }
    std::uint32_t back_colour() const override { return vorna::back_colour(label_); }
    std::intptr_t window_handle() const override { return vorna::window_handle(label_); }
    void set_picture(const QImage& image) override {
        if (image.isNull()) {
            label_->setPixmap(QPixmap());
        } else {
            label_->setPixmap(QPixmap::fromImage(
                image.scaled(label_->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }

private:
    QLabel* label_;
};

}  // namespace vorna

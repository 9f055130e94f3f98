// Image lists: numbered pictures (1-based) of one size, as the list views and picture buttons use them.
//
// User-interface thread only. The main program's lists are IML (32 x 32, the 56 element pictures),
// IML48 (the same 56 at 48 x 48, position 53 holding ":vornastudio") and IML24 (24 x 24, seven
// pictures); another program builds its own from picture names.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

class ImageList {
public:
    ImageList() = default;
    ImageList(std::string name, int size, std::vector<std::string> pictures);
    ImageList(std::string name, int size, std::span<const std::string_view> pictures);

    const std::string& name() const { return name_; }
    int size() const { return size_; }  // side in pixels
    int count() const { return static_cast<int>(names_.size()); }
    bool has(int number) const { return number >= 1 && number <= count(); }

    // Picture number n (1-based). Numbers outside 1..count give a null icon or pixmap, so that a row
    // with such a number (0 = no picture, or one past the end) shows no picture. A picture is drawn
    // the first time it is asked for: making a list draws none.
    const QIcon& icon(int number) const;
    QPixmap pixmap(int number) const;
    // The picture name at that number ("" outside 1..count).
    const std::string& picture_name(int number) const;

private:
    std::string name_;
    int size_ = 32;
    std::vector<std::string> names_;
    mutable std::vector<QIcon> icons_;  // null until drawn
};

// The picture names of the main program's element lists in their order (numbers 1..56,
// kElementPictureNames of picture_names.h).
const std::vector<std::string>& element_picture_names();

// The main program's image lists.
ImageList make_iml();    // "IML", 32 x 32
ImageList make_iml48();  // "IML48", 48 x 48
ImageList make_iml24();  // "IML24", 24 x 24

}  // namespace vorna

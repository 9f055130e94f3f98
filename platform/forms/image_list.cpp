// Image lists and the main program's three lists.
#include "platform/forms/image_list.h"

#include "platform/forms/picture_names.h"
#include "platform/forms/pictures.h"

namespace vorna {

// Turns 1-based picture numbers into icons and pixmaps by way of a list of picture names, and
// builds the program's three lists. Icons are cached in a vector parallel to the names, so both
// must keep the same length; pixmaps are fetched anew on each call. The names member is declared
// before the icons, which lets the icon vector take its length here.
ImageList::ImageList(std::string name, int size, std::vector<std::string> pictures)
    : name_(std::move(name)), size_(size), names_(std::move(pictures)), icons_(names_.size()) {}

ImageList::ImageList(std::string name, int size, std::span<const std::string_view> pictures)
    : ImageList(std::move(name), size, std::vector<std::string>(pictures.begin(), pictures.end())) {}

const QIcon& ImageList::icon(int number) const {
    // Static, because the function returns a reference that must outlive the call.
    static const QIcon none;
    if (!has(number)) return none;
    QIcon& icon = icons_[static_cast<std::size_t>(number - 1)];
    // Number 1 is slot 0. An icon that comes back null is asked for again next time.
    if (icon.isNull()) icon = picture_icon(names_[static_cast<std::size_t>(number - 1)], size_);
    return icon;
}

QPixmap ImageList::pixmap(int number) const {
    return has(number) ? picture(names_[static_cast<std::size_t>(number - 1)], size_) : QPixmap();
}

const std::string& ImageList::picture_name(int number) const {
    static const std::string none;
    return has(number) ? names_[static_cast<std::size_t>(number - 1)] : none;
}

const std::vector<std::string>& element_picture_names() {
    static const std::vector<std::string> names(kElementPictureNames.begin(), kElementPictureNames.end());
    return names;
}

ImageList make_iml() { return ImageList("IML", 32, element_picture_names()); }

ImageList make_iml48() {
    // A copy, so the change below leaves the shared names as they are.
    std::vector<std::string> names = element_picture_names();
    names[52] = ":vornastudio";  // position 53
    return ImageList("IML48", 48, std::move(names));
}

ImageList make_iml24() {
    return ImageList(
        "IML24", 24,
        {":cellulare24", ":email24", ":nuovoutente24", ":bobina", ":antenna2", ":listener", ":video24"});
}

}  // namespace vorna

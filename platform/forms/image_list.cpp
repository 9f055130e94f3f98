// Image lists and the main program's three lists.
#include "platform/forms/image_list.h"

#include "platform/forms/pictures.h"

namespace vorna {

ImageList::ImageList(std::string name, int size, std::vector<std::string> pictures)
    : name_(std::move(name)), size_(size), names_(std::move(pictures)), icons_(names_.size()) {}

const QIcon& ImageList::icon(int number) const {
    static const QIcon none;
    if (!has(number)) return none;
    QIcon& icon = icons_[static_cast<std::size_t>(number - 1)];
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
    static const std::vector<std::string> names = {
        ":preascolto32",
        ":canzonecasuale",
        ":evento-icona",
        ":filecasuale-icona",
        ":cdaudio32",
        ":url-icona",
        ":eseguibile32",
        ":vocesintetica-icona",
        ":annuncio32",
        ":minilist-icona",
        ":datascadenza32",
        ":audioeditor32",
        ":suonasubito",
        ":menorosso-icona32",
        ":messaggio-icona",
        ":riattivasequenzeorarie-icona",
        ":disattivasequenzeorarie-icona",
        ":sequenze-icona",
        ":warning",
        ":voicetrack32",
        ":voiceintro32",
        ":comandointerno32",
        ":filestandard-icona",
        ":comandoshell32",
        ":messaggio-icona",
        ":sottofondo32",
        ":fermasottofondo32",
        ":canzone-icona",
        ":annunciomenuorario32",
        ":annunciomenudata32",
        ":annunciomenucanzone32",
        ":sostituisci32",
        ":rimuovi32",
        ":invialn1verdeicona",
        ":sposta32",
        ":copia32",
        ":incolla32",
        ":proprieta-icona",
        ":inserisci32",
        ":windowsmedia32",
        ":shoutcast32",
        ":download",
        ":voiceoutro32",
        ":information",
        ":playlistdalvivo-icona",
        ":media_play_green",
        ":checkbox Unchecked 32",
        ":recorder",
        ":stop",
        ":video_32",
        ":youtube32",
        ":foto-icona",
        ":microphone2",
        ":microphone2",
        ":preascolto32rosso3",
        ":video32rosso",
    };
    return names;
}

ImageList make_iml() { return ImageList("IML", 32, element_picture_names()); }

ImageList make_iml48() {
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

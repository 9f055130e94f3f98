// Reading the tags, pictures and chapters of a media file through TagLib.
#include "platform/tags/media_tags.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstring>
#include <fstream>

#include "platform/records/record_file.h"
#include "platform/text/code_page.h"

namespace vorna {

namespace {

// Reads a media file's tags into one common form: text items with upper-case names and UTF-16
// values, pictures, chapters and tables of contents. MediaTags::load opens the file through
// TagLib, picks a branch by the concrete file class and lets the helpers append to the object's
// lists. Xiph comments take a second path: their raw block is fetched and decoded by
// parse_vorbis_comment so that the fields stay in stored order, with TagLib's own map as the
// fallback. Everything is copied out of TagLib's objects, because these go away when load returns.
// Both loaders start by clearing, so results of two files never mix.
std::u16string utf16_of(const TagLib::String& s) { return utf8_to_utf16(s.to8Bit(true)); }
std::string bytes_of(const TagLib::ByteVector& v) { return std::string(v.data(), v.size()); }
std::vector<std::uint8_t> data_of(const TagLib::ByteVector& v) {
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()),
                                     reinterpret_cast<const std::uint8_t*>(v.data()) + v.size());
}

// Changes only a to z and leaves other bytes alone, so UTF-8 sequences survive and the result does
// not depend on the locale.
std::string upper_ascii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A key with several values gives one item per value, all under the same name, so callers must
// expect repeated names.
void add_properties(std::vector<TagItem>& out, const TagLib::PropertyMap& map) {
    for (const auto& [key, values] : map)
        for (const auto& v : values) out.push_back({upper_ascii(key.to8Bit(true)), utf16_of(v)});
}

// Big-endian, as FLAC block lengths are stored: the bytes 00 01 02 give 258.
std::uint32_t be24(const unsigned char* p) { return (p[0] << 16) | (p[1] << 8) | p[2]; }

// The Vorbis comment block of a native FLAC file (behind an optional ID3v2 tag), read by hand so
// that the fields keep their order; empty when there is none.
std::string flac_comment_block(const std::string& path) {
    // The file is opened a second time here, independently of TagLib. Every failure ends in an
    // empty text, which add_ordered_xiph takes as the signal to use TagLib's map.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    unsigned char head[10];
    if (!in.read(reinterpret_cast<char*>(head), 4)) return {};
    std::uint64_t offset = 0;
    if (std::memcmp(head, "ID3", 3) == 0) {
        if (!in.read(reinterpret_cast<char*>(head + 4), 6)) return {};
        // ID3v2 sizes carry 7 bits per byte: 00 00 02 01 is (2 << 7) | 1 = 257. The size leaves
        // out the 10-byte header, so the stream marker is looked for at 267, or at 277 when flag
        // 0x10 announces a 10-byte footer.
        const std::uint32_t size = (head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
        offset = 10 + size + ((head[5] & 0x10) ? 10 : 0);
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(head), 4)) return {};
    }
    if (std::memcmp(head, "fLaC", 4) != 0) return {};
    // The cap on the number of blocks ends the walk even if no header ever carries the last-block
    // flag.
    for (int blocks = 0; blocks < 1024; ++blocks) {
        unsigned char bh[4];
        if (!in.read(reinterpret_cast<char*>(bh), 4)) return {};
        // The top bit of the first header byte marks the last metadata block, the lower seven bits
        // hold the type. Type 4 is the Vorbis comment.
        const bool last = (bh[0] & 0x80) != 0;
        const int type = bh[0] & 0x7F;
        const std::uint32_t length = be24(bh + 1);
        if (type == 4) {
            std::string block(length, '\0');
            // A block cut short by the end of the file is dropped whole instead of being returned
            // half filled.
            if (!in.read(block.data(), length)) return {};
            return block;
        }
        in.seekg(length, std::ios::cur);
        // The last-block test comes after the type test, so a comment block that is itself the
        // last one is still found. Going on past the last block would read audio data as headers.
        if (last || !in) return {};
    }
    return {};
}

// The comment packet of an Ogg stream without its codec signature.
std::string ogg_comment_packet(TagLib::Ogg::File& f, std::size_t signature_size, std::string_view signature) {
    // Packet 0 is the codec's identification header, the comments follow in packet 1. The length
    // check comes first, so the signature comparison stays inside the packet as long as
    // signature_size is not below the signature's own length, which holds for the callers here.
    const TagLib::ByteVector p = f.packet(1);
    if (p.size() < signature_size) return {};
    if (!signature.empty() && std::string_view(p.data(), signature.size()) != signature) return {};
    return std::string(p.data() + signature_size, p.size() - signature_size);
}

// A block that parses is final, even when it yields no fields. An empty or malformed block falls
// back to the map, which is sorted by key, so the stored order is lost there. A null xiph then
// adds nothing.
void add_ordered_xiph(std::vector<TagItem>& out, const std::string& block, TagLib::Ogg::XiphComment* xiph) {
    if (!block.empty()) {
        if (auto fields = parse_vorbis_comment(block)) {
            for (auto& [name, value] : *fields) {
                // Pictures embedded as text fields are left out of the items; load takes them from
                // TagLib's picture list.
                if (name == "METADATA_BLOCK_PICTURE" || name == "COVERART") continue;
                out.push_back({name, utf8_to_utf16(value)});
            }
            return;
        }
    }
    if (!xiph) return;
    for (const auto& [key, values] : xiph->fieldListMap())
        for (const auto& v : values) out.push_back({upper_ascii(key.to8Bit(true)), utf16_of(v)});
}

void add_flac_pictures(std::vector<TagPicture>& out, const TagLib::List<TagLib::FLAC::Picture*>& list) {
    for (const TagLib::FLAC::Picture* p : list)
        out.push_back({p->mimeType().to8Bit(true), static_cast<std::int32_t>(p->type()),
                       utf16_of(p->description()), data_of(p->data())});
}

// Walks the frames in tag order and sends each to the list it belongs to. Frame kinds without a
// branch here are passed over silently.
void read_id3v2(const TagLib::ID3v2::Tag& tag, std::vector<TagItem>& items, std::vector<TagPicture>& pictures,
                std::vector<TagChapter>& chapters, std::vector<TagTableOfContents>& tocs) {
    for (const TagLib::ID3v2::Frame* frame : tag.frameList()) {
        const std::string id = bytes_of(frame->frameID());
        if (id == "APIC") {
            // The id alone does not prove the C++ type of the frame, so the cast is checked before
            // any picture field is used.
            const auto* apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
            if (apic)
                pictures.push_back({apic->mimeType().to8Bit(true), static_cast<std::int32_t>(apic->type()),
                                    utf16_of(apic->description()), data_of(apic->picture())});
        } else if (id == "CHAP") {
            const auto* chap = dynamic_cast<const TagLib::ID3v2::ChapterFrame*>(frame);
            if (!chap) continue;
            TagChapter c{bytes_of(chap->elementID()), chap->startTime(), chap->endTime(), {}};
            // A chapter's title sits in a TIT2 frame embedded in the CHAP frame. Only the first
            // one counts, and without one the title stays empty.
            const auto& titles = chap->embeddedFrameList("TIT2");
            if (!titles.isEmpty()) c.title = utf16_of(titles.front()->toString());
            chapters.push_back(std::move(c));
        } else if (id == "CTOC") {
            const auto* toc = dynamic_cast<const TagLib::ID3v2::TableOfContentsFrame*>(frame);
            if (!toc) continue;
            TagTableOfContents t{bytes_of(toc->elementID()), toc->isTopLevel(), toc->isOrdered(), {}};
            for (const auto& child : toc->childElements()) t.child_ids.push_back(bytes_of(child));
            // The child ids are element ids of other frames, kept as raw bytes just like
            // TagChapter's element_id, so they can be handed to find_chapter.
            tocs.push_back(std::move(t));
        } else if (const auto* txxx =
                       dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
            // The user text frame derives from the plain text frame, so it has to be tested first;
            // the wider test below would match it too.
            add_properties(items, txxx->asProperties());
        } else if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
            add_properties(items, text->asProperties());
        } else if (const auto* comm = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame)) {
            add_properties(items, comm->asProperties());
        } else if (const auto* uslt = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame)) {
            add_properties(items, uslt->asProperties());
        }
    }
}

// Accepts null. A tag that exists but holds no frames counts as absent, which lets load go on to
// the next kind of tag.
bool has_frames(const TagLib::ID3v2::Tag* tag) { return tag && !tag->frameList().isEmpty(); }

}  // namespace

// Decodes little-endian lengths: vendor text, field count, then length-prefixed NAME=value fields.
// With a 3-byte vendor text the count is at 7 and the first length at 11; if that field is
// "TITLE=Hi" (8 bytes at 15), the next length is at 23. A length that overruns the data makes the
// whole result nullopt; bytes after the last counted field are ignored.
std::optional<std::vector<std::pair<std::string, std::string>>> parse_vorbis_comment(std::string_view data) {
    auto u32 = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at + 4 > data.size()) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                          (static_cast<std::uint32_t>(p[3]) << 24));
    };
    const auto vendor = u32(0);
    // A vendor length was read, so at least 4 bytes exist and the subtraction cannot wrap below
    // zero.
    if (!vendor || *vendor > data.size() - 4) return std::nullopt;
    std::size_t at = 4 + *vendor;
    const auto count = u32(at);
    if (!count) return std::nullopt;
    at += 4;
    std::vector<std::pair<std::string, std::string>> out;
    // The count comes from the data and is not used to reserve memory. Each round consumes at
    // least 4 bytes, so an exaggerated count ends in nullopt once the data runs out.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = u32(at);
        if (!length || *length > data.size() - at - 4) return std::nullopt;
        const std::string_view field = data.substr(at + 4, *length);
        at += 4 + *length;
        const std::size_t eq = field.find('=');
        // A field without "=" or with an empty name is skipped without failing the block. Only the
        // first "=" splits: "A=B=C" gives the name A and the value "B=C".
        if (eq == std::string_view::npos || eq == 0) continue;
        out.emplace_back(upper_ascii(std::string(field.substr(0, eq))), std::string(field.substr(eq + 1)));
    }
    return out;
}

void MediaTags::clear() {
    loaded_ = false;
    format_ = TagFileFormat::none;
    items_.clear();
    pictures_.clear();
    chapters_.clear();
    tocs_.clear();
}

// Fills the object without a file, so format_ stays none and there are no chapters. The parameters
// are the object's own copies, which is why clear() may run before they are moved in.
void MediaTags::load_items(std::vector<TagItem> items, std::vector<TagPicture> pictures) {
    clear();
    items_ = std::move(items);
    pictures_ = std::move(pictures);
    loaded_ = true;
}

// On false the object is left cleared, not with the previous file's tags. True means only that the
// file could be opened; the lists may still be empty.
bool MediaTags::load(const std::string& local_path) {
    clear();
    // The false tells TagLib not to read the audio properties, which are not needed here. ref owns
    // the file object, so f and all tag pointers are valid only until this method returns.
    TagLib::FileRef ref(local_path.c_str(), false);
    if (ref.isNull() || !ref.file() || !ref.file()->isValid()) return false;
    TagLib::File* f = ref.file();

    if (auto* mp = dynamic_cast<TagLib::MPEG::File*>(f)) {
        format_ = TagFileFormat::mpeg;
        // The first kind of tag present wins and the others are not merged in: ID3v2 with frames,
        // then APE, then ID3v1.
        if (has_frames(mp->ID3v2Tag()))
            read_id3v2(*mp->ID3v2Tag(), items_, pictures_, chapters_, tocs_);
        else if (mp->hasAPETag())
            add_properties(items_, mp->APETag()->properties());
        else if (mp->hasID3v1Tag())
            add_properties(items_, mp->ID3v1Tag()->properties());
    } else if (auto* fl = dynamic_cast<TagLib::FLAC::File*>(f)) {
        format_ = TagFileFormat::flac;
        if (fl->hasXiphComment())
            add_ordered_xiph(items_, flac_comment_block(local_path), fl->xiphComment());
        else if (has_frames(fl->ID3v2Tag()))
            read_id3v2(*fl->ID3v2Tag(), items_, pictures_, chapters_, tocs_);
        // Runs whichever tag supplied the items, so FLAC picture blocks are added after any
        // pictures that came from ID3v2 frames.
        add_flac_pictures(pictures_, fl->pictureList());
    } else if (auto* ov = dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) {
        format_ = TagFileFormat::ogg_vorbis;
        // The signature is 7 bytes: the packet type 3 and the six letters of "vorbis". What
        // follows it has the layout that parse_vorbis_comment expects.
        add_ordered_xiph(items_, ogg_comment_packet(*ov, 7, "\x03vorbis"), ov->tag());
        if (ov->tag()) add_flac_pictures(pictures_, ov->tag()->pictureList());
    } else if (auto* op = dynamic_cast<TagLib::Ogg::Opus::File*>(f)) {
        format_ = TagFileFormat::ogg_opus;
        add_ordered_xiph(items_, ogg_comment_packet(*op, 8, "OpusTags"), op->tag());
        if (op->tag()) add_flac_pictures(pictures_, op->tag()->pictureList());
    } else if (auto* sp = dynamic_cast<TagLib::Ogg::Speex::File*>(f)) {
        format_ = TagFileFormat::ogg_speex;
        // A Speex comment packet has no signature, so the field data starts at byte 0.
        add_ordered_xiph(items_, ogg_comment_packet(*sp, 0, {}), sp->tag());
        if (sp->tag()) add_flac_pictures(pictures_, sp->tag()->pictureList());
    } else if (auto* of = dynamic_cast<TagLib::Ogg::FLAC::File*>(f)) {
        format_ = TagFileFormat::ogg_flac;
        // No raw block is fetched for FLAC in Ogg; the empty text leads straight to TagLib's map,
        // so items come in key order.
        add_ordered_xiph(items_, {}, of->tag());
        if (of->tag()) add_flac_pictures(pictures_, of->tag()->pictureList());
    } else if (auto* m4 = dynamic_cast<TagLib::MP4::File*>(f)) {
        format_ = TagFileFormat::mp4;
        if (TagLib::MP4::Tag* tag = m4->tag()) {
            add_properties(items_, tag->properties());
            if (tag->contains("covr")) {
                for (const auto& art : tag->item("covr").toCoverArtList()) {
                    const char* mime = art.format() == TagLib::MP4::CoverArt::PNG   ? "image/png"
                                       : art.format() == TagLib::MP4::CoverArt::BMP ? "image/bmp"
                                       : art.format() == TagLib::MP4::CoverArt::GIF ? "image/gif"
                                                                                    : "image/jpeg";
                    // MP4 cover art carries neither a type nor a description, so each cover gets
                    // type 3, the front cover in the numbering of ID3v2 and FLAC pictures, and an
                    // empty description. Formats other than PNG, BMP and GIF are labelled JPEG.
                    pictures_.push_back({mime, 3, {}, data_of(art.data())});
                }
            }
        }
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) {
        format_ = TagFileFormat::wav;
        if (has_frames(wav->ID3v2Tag()))
            read_id3v2(*wav->ID3v2Tag(), items_, pictures_, chapters_, tocs_);
        else if (wav->hasInfoTag())
            add_properties(items_, wav->InfoTag()->properties());
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(f)) {
        format_ = TagFileFormat::aiff;
        if (has_frames(aiff->tag())) read_id3v2(*aiff->tag(), items_, pictures_, chapters_, tocs_);
    } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(f)) {
        format_ = TagFileFormat::asf;
        if (TagLib::ASF::Tag* tag = asf->tag()) {
            add_properties(items_, tag->properties());
            for (const auto& attr : tag->attribute("WM/Picture")) {
                const TagLib::ASF::Picture pic = attr.toPicture();
                // An attribute that does not decode to a picture is skipped; the remaining ones
                // are still read.
                if (!pic.isValid()) continue;
                pictures_.push_back({pic.mimeType().to8Bit(true), static_cast<std::int32_t>(pic.type()),
                                     utf16_of(pic.description()), data_of(pic.picture())});
            }
        }
    } else if (dynamic_cast<TagLib::APE::File*>(f)) {
        format_ = TagFileFormat::ape;
        add_properties(items_, f->properties());
    } else {
        format_ = TagFileFormat::other;
        add_properties(items_, f->properties());
    }
    loaded_ = true;
    return true;
}

// Compares the id bytes exactly and returns the first match, or null when there is none. The
// pointer refers into chapters_, so it must not be kept across clear, load or load_items.
const TagChapter* MediaTags::find_chapter(std::string_view element_id) const {
    for (const TagChapter& c : chapters_)
        if (c.element_id == element_id) return &c;
    return nullptr;
}

// Writes the stored bytes unchanged and does not look at the MIME type, so choosing a fitting file
// extension is up to the caller. An index past the end gives false and writes nothing.
bool MediaTags::save_picture(std::size_t index, const std::string& local_path) const {
    if (index >= pictures_.size()) return false;
    return write_file_atomic(local_path, std::span<const std::uint8_t>(pictures_[index].data));
}

// Expects exactly the last 879 bytes of a file; any other length gives false, and the length test
// first keeps substr(751) in range. The second "TAG" at 751 leaves 879 - 751 = 128 bytes, the size
// of an ID3v1 tag, so the first "TAG" opens a separate 751-byte stretch in front of it.
bool ends_with_program_trailer(std::string_view last) {
    return last.size() == 879 && last.substr(0, 3) == "TAG" && last.substr(751, 3) == "TAG";
}

}  // namespace vorna

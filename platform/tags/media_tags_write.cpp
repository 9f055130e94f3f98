// Writing standard tags, pictures and chapters through TagLib on a copy that replaces the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/fd_io.h"
#include "platform/tags/media_tags.h"
#include "platform/text/code_page.h"

namespace vorna {

namespace {

// The text goes through utf16_to_utf8, so a lone surrogate in the input reaches the tag as U+FFFD.
TagLib::String tag_string(const std::u16string& s) {
    return TagLib::String(utf16_to_utf8(s), TagLib::String::UTF8);
}
// The bytes are copied into the TagLib vector, so the TagPicture need not outlive it. TagLib
// counts in unsigned int, hence the narrowing of the size.
TagLib::ByteVector byte_vector(const std::vector<std::uint8_t>& d) {
    return TagLib::ByteVector(reinterpret_cast<const char*>(d.data()), static_cast<unsigned int>(d.size()));
}

// Callers may pass no error string; the reason is then dropped and only the false return tells of
// the failure.
void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The picture is allocated for a new owner: both FLAC::File::addPicture and
// XiphComment::addPicture take it over and delete it, so the result must go straight to one of
// them and must not be deleted here.
TagLib::FLAC::Picture* flac_picture(const TagPicture& p) {
    auto* pic = new TagLib::FLAC::Picture;
    pic->setMimeType(TagLib::String(p.mime_type, TagLib::String::UTF8));
    pic->setType(static_cast<TagLib::FLAC::Picture::Type>(p.picture_type));
    pic->setDescription(tag_string(p.description));
    pic->setData(byte_vector(p.data));
    return pic;
}

// Old frames go first, so an empty list leaves the tag without pictures. The tag owns each frame
// after addFrame.
void replace_id3v2_pictures(TagLib::ID3v2::Tag& tag, const std::vector<TagPicture>& pictures) {
    tag.removeFrames("APIC");
    for (const TagPicture& p : pictures) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType(TagLib::String(p.mime_type, TagLib::String::UTF8));
        frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.picture_type));
        frame->setDescription(tag_string(p.description));
        // UTF-16 can hold every character a description may have, which Latin-1 cannot, and
        // ID3v2.3 and ID3v2.4 both know it.
        frame->setTextEncoding(TagLib::String::UTF16);
        frame->setPicture(byte_vector(p.data));
        tag.addFrame(frame);
    }
}

// Tables of contents go together with the chapters because they refer to chapters by element id;
// an old table would list ids that no longer exist. An empty list ends here, leaving neither kind
// of frame.
void replace_id3v2_chapters(TagLib::ID3v2::Tag& tag, const std::vector<TagChapter>& chapters) {
    tag.removeFrames("CTOC");
    tag.removeFrames("CHAP");
    if (chapters.empty()) return;
    TagLib::ByteVectorList children;
    // The table lists the same ids that the CHAP frames get below, in the order of the vector,
    // which is the order a player follows in an ordered table.
    for (const TagChapter& c : chapters)
        children.append(TagLib::ByteVector(c.element_id.data(), c.element_id.size()));
    auto* toc = new TagLib::ID3v2::TableOfContentsFrame(TagLib::ByteVector("toc"), children);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    tag.addFrame(toc);
    for (const TagChapter& c : chapters) {
        TagLib::ID3v2::FrameList embedded;
        // A chapter without a title gets no TIT2 frame at all, which reads back as an empty title.
        if (!c.title.empty()) {
            auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
            title->setText(tag_string(c.title));
            embedded.append(title);
        }
        // 0xFFFFFFFF as start and end offset tells readers to ignore byte offsets and use the
        // times in milliseconds, so the frame stays right when the tag changes size and moves the
        // audio.
        tag.addFrame(
            new TagLib::ID3v2::ChapterFrame(TagLib::ByteVector(c.element_id.data(), c.element_id.size()),
                                            c.start_ms, c.end_ms, 0xFFFFFFFF, 0xFFFFFFFF, embedded));
    }
}

// The file's ID3v2 tag for chapters and pictures, created when the format keeps one; nullptr otherwise.
TagLib::ID3v2::Tag* id3v2_of(TagLib::File* f) {
    // Passing true creates the tag in memory when the MP3 has none. A FLAC file matches none of
    // these casts and gets nullptr, so apply_update stores its pictures through the FLAC branch
    // and refuses chapters.
    if (auto* mp = dynamic_cast<TagLib::MPEG::File*>(f)) return mp->ID3v2Tag(true);
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) return wav->ID3v2Tag();
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(f)) return aiff->tag();
    return nullptr;
}

// The comment block of the four Ogg kinds, asked for when pictures are replaced. A native FLAC
// file is not among them because apply_update handles its pictures on the file object.
TagLib::Ogg::XiphComment* xiph_of(TagLib::File* f) {
    if (auto* ov = dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) return ov->tag();
    if (auto* op = dynamic_cast<TagLib::Ogg::Opus::File*>(f)) return op->tag();
    if (auto* sp = dynamic_cast<TagLib::Ogg::Speex::File*>(f)) return sp->tag();
    if (auto* of = dynamic_cast<TagLib::Ogg::FLAC::File*>(f)) return of->tag();
    return nullptr;
}

// Tags, pictures and chapters are changed in memory one after the other and written by one save at
// the end, so an unsupported part returns false before anything reaches the disk.
bool apply_update(TagLib::File* f, const MediaTagUpdate& u, std::string* error) {
    if (!u.items.empty()) {
        // setProperties removes names that are missing from the map it gets, so the map starts
        // from the file's present properties and not from an empty one.
        TagLib::PropertyMap props = f->properties();
        // All named keys are erased before any value is added. Erasing and adding in one pass
        // would lose values: with ARTIST "A" and ARTIST "B", the second erase would drop "A"; this
        // way the result is the list A, B.
        for (const TagItem& item : u.items) props.erase(TagLib::String(item.name, TagLib::String::UTF8));
        for (const TagItem& item : u.items) {
            // The name is already erased, so skipping the empty value is what removes the tag.
            if (item.value.empty()) continue;
            const TagLib::String key(item.name, TagLib::String::UTF8);
            if (props.contains(key))
                props[key].append(tag_string(item.value));
            else
                props.insert(key, TagLib::StringList(tag_string(item.value)));
        }
        f->setProperties(props);
    }
    if (u.pictures) {
        if (TagLib::ID3v2::Tag* tag = id3v2_of(f)) {
            replace_id3v2_pictures(*tag, *u.pictures);
        } else if (auto* fl = dynamic_cast<TagLib::FLAC::File*>(f)) {
            fl->removePictures();
            for (const TagPicture& p : *u.pictures) fl->addPicture(flac_picture(p));
        } else if (TagLib::Ogg::XiphComment* xiph = xiph_of(f)) {
            xiph->removeAllPictures();
            for (const TagPicture& p : *u.pictures) xiph->addPicture(flac_picture(p));
        } else if (auto* m4 = dynamic_cast<TagLib::MP4::File*>(f)) {
            TagLib::MP4::Tag* tag = m4->tag();
            if (!tag) {
                set_error(error, "no MP4 tag");
                return false;
            }
            TagLib::MP4::CoverArtList list;
            for (const TagPicture& p : *u.pictures) {
                // The atom keeps a format code and the image data only, so picture type and
                // description are not stored for MP4. A MIME type other than the three named is
                // marked as JPEG.
                const auto format = p.mime_type == "image/png"   ? TagLib::MP4::CoverArt::PNG
                                    : p.mime_type == "image/bmp" ? TagLib::MP4::CoverArt::BMP
                                    : p.mime_type == "image/gif" ? TagLib::MP4::CoverArt::GIF
                                                                 : TagLib::MP4::CoverArt::JPEG;
                list.append(TagLib::MP4::CoverArt(format, byte_vector(p.data)));
            }
            // An empty list removes the atom instead of storing one without images.
            if (list.isEmpty())
                tag->removeItem("covr");
            else
                tag->setItem("covr", TagLib::MP4::Item(list));
        } else {
            set_error(error, "pictures are not supported for this format");
            return false;
        }
    }
    if (u.chapters) {
        TagLib::ID3v2::Tag* tag = id3v2_of(f);
        if (!tag) {
            set_error(error, "chapters need an ID3v2 tag");
            return false;
        }
        replace_id3v2_chapters(*tag, *u.chapters);
    }
    bool saved;
    // MP3 files need the explicit form: only the ID3v2 tag is written, StripNone leaves other tags
    // in place, and DoNotDuplicate stops TagLib from copying values between ID3v1 and ID3v2. The
    // plain save() would write the other tag kinds too.
    if (auto* mp = dynamic_cast<TagLib::MPEG::File*>(f))
        saved = mp->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    else
        saved = f->save();
    if (!saved) set_error(error, "TagLib could not save the file");
    return saved;
}

// The name stays in the directory of the target so that the final rename does not cross file
// systems. Process id and counter keep concurrent writes apart, as in "a.mp3.tags-4242-0.tmp".
std::string temporary_name(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tags-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

// The steps depend on their order: remember the trailer, copy, cut the trailer from the copy, let
// TagLib write, append the trailer, sync, rename. Until the rename, only the copy is modified.
bool write_media_tags(const std::string& local_path, const MediaTagUpdate& update, std::string* error) {
    namespace fs = std::filesystem;
    struct stat st {};
    if (::stat(local_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        set_error(error, "file not found: " + local_path);
        return false;
    }
    // The program's trailer at the end is kept aside and put back after TagLib has written.
    std::string trailer;
    {
        const int fd = ::open(local_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            set_error(error, std::string("cannot open: ") + std::strerror(errno));
            return false;
        }
        // A shorter file has no room for the trailer, and the offset below would be negative. An
        // empty `trailer` means "none" to the later steps.
        if (st.st_size >= 879) {
            std::string last(879, '\0');
            if (pread_all(fd, last.data(), last.size(), st.st_size - 879) && ends_with_program_trailer(last))
                trailer = std::move(last);
        }
        ::close(fd);
    }

    const std::string temp = temporary_name(local_path);
    std::error_code ec;
    fs::copy_file(local_path, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // The message is taken before the cleanup because remove() overwrites ec.
        set_error(error, "cannot copy the file: " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    // Common exit once the copy exists: it records the reason, deletes the copy and returns false.
    // The cleanup has its own error code so that the reported reason stays the first one.
    auto fail = [&](std::string text) {
        set_error(error, std::move(text));
        std::error_code ignore;
        fs::remove(temp, ignore);
        return false;
    };
    // Without the cut TagLib would take the last 128 bytes for an ID3v1 tag of the file. A copy of
    // 5,000,879 bytes becomes 5,000,000 here.
    if (!trailer.empty() && ::truncate(temp.c_str(), st.st_size - 879) != 0)
        return fail(std::string("cannot cut the trailer: ") + std::strerror(errno));

    {
        // The inner block makes FileRef close the copy before it is reopened below. The false
        // skips reading the audio properties, which tagging does not need.
        TagLib::FileRef ref(temp.c_str(), false);
        if (ref.isNull() || !ref.file() || !ref.file()->isValid())
            return fail("not a media file TagLib can write");
        std::string why;
        if (!apply_update(ref.file(), update, &why)) return fail(why);
    }

    // TagLib may have changed the length, so O_APPEND puts the trailer at the new end. The copy is
    // opened even without a trailer, for the mode and the sync.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot reopen: ") + std::strerror(errno));
    bool ok = trailer.empty() || write_all(fd, trailer.data(), trailer.size());
    // The copy takes over the permission bits of the original. Syncing before the rename keeps a
    // crash from leaving the final name on data that never reached the disk.
    ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    // close() may change errno, so the value is kept for the message.
    const int saved_errno = errno;
    ::close(fd);
    if (!ok) return fail(std::string("cannot finish the copy: ") + std::strerror(saved_errno));
    // rename swaps the name in one step: other programs see either the old file or the complete
    // new one.
    if (::rename(temp.c_str(), local_path.c_str()) != 0)
        return fail(std::string("cannot replace the file: ") + std::strerror(errno));
    return true;
}

}  // namespace vorna

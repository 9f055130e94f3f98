// Our layer on TagLib: the standard tags of a media file (ID3v2 with chapters, ID3v1, APE, Xiph
// comments of Ogg and FLAC, MP4 atoms, RIFF INFO, ASF attributes), its cover pictures, and writing them.
//
// Reading lists every tag as one item: a name of one vocabulary for all formats, upper case (TagLib's
// property names: ARTIST, TITLE, ALBUM, GENRE, DATE, RELEASEDATE, TRACKNUMBER, BPM, COMMENT,
// COMPOSER, COPYRIGHT, ISRC, LABEL, ...; a Xiph field keeps its own name, upper-cased), and one value
// as UTF-16. A tag with several values gives one item per value. Items keep the order of the file
// where the format has one (ID3v2 frames, Xiph comments); MP4, APE and the others list their tags by
// name. An MP3 file lists its ID3v2 frames, or, without them, its APE items, or else its ID3v1 tag.
//
// Writing never touches what lies behind the audio: a file that ends with the program's 879-byte
// trailer (an extended block beginning with "TAG" followed by an ID3v1 tag) keeps it byte for byte,
// and an ID3v1 tag is neither created nor rewritten for MP3 files. A write works on a copy beside
// the file that replaces it only when everything succeeded, so a failed write leaves the file as it
// was.
//
// Threading: a MediaTags object belongs to one thread at a time; the free functions may run on any
// thread for different files (the song import runs them on its worker).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

struct TagItem {
    std::string name;  // upper case, see above
    std::u16string value;
};

struct TagPicture {
    std::string mime_type;          // "image/jpeg", "image/png", ...
    std::int32_t picture_type = 3;  // ID3v2/FLAC picture type; 3 front cover
    std::u16string description;
    std::vector<std::uint8_t> data;
};

// An ID3v2 chapter (CHAP frame): its element id, times in milliseconds, and the text of its embedded
// title frame (TIT2), empty when it has none.
struct TagChapter {
    std::string element_id;
    std::uint32_t start_ms = 0;
    std::uint32_t end_ms = 0;
    std::u16string title;
};

// An ID3v2 table of contents (CTOC frame) and the element ids of its entries, in order.
struct TagTableOfContents {
    std::string element_id;
    bool top_level = false;
    bool ordered = false;
    std::vector<std::string> child_ids;
};

enum class TagFileFormat {
    none,
    mpeg,
    flac,
    ogg_vorbis,
    ogg_opus,
    ogg_flac,
    ogg_speex,
    mp4,
    wav,
    aiff,
    asf,
    ape,
    other
};

class MediaTags {
public:
    // Reads the tags of a local file. False when the file cannot be opened as a media file that
    // TagLib knows; the object is then empty.
    bool load(const std::string& local_path);
    // Tags that come from elsewhere (a stream's metadata): the items and pictures as given.
    void load_items(std::vector<TagItem> items, std::vector<TagPicture> pictures = {});
    void clear();

    bool loaded() const { return loaded_; }
    TagFileFormat format() const { return format_; }
    const std::vector<TagItem>& items() const { return items_; }
    const std::vector<TagPicture>& pictures() const { return pictures_; }
    const std::vector<TagChapter>& chapters() const { return chapters_; }
    const std::vector<TagTableOfContents>& tables_of_contents() const { return tocs_; }
    // The chapter with that element id, nullptr when there is none.
    const TagChapter* find_chapter(std::string_view element_id) const;

    // Writes picture `index` to a local file (through a temporary file and a rename). False when
    // there is no such picture or the file cannot be written.
    bool save_picture(std::size_t index, const std::string& local_path) const;

private:
    bool loaded_ = false;
    TagFileFormat format_ = TagFileFormat::none;
    std::vector<TagItem> items_;
    std::vector<TagPicture> pictures_;
    std::vector<TagChapter> chapters_;
    std::vector<TagTableOfContents> tocs_;
};

// What write_media_tags changes; everything else in the file stays.
struct MediaTagUpdate {
    // Each name given replaces all values of that name (several items of one name give several
    // values); an item with an empty value removes the name.
    std::vector<TagItem> items;
    // When set, replaces every cover picture of the file (an empty list removes them).
    std::optional<std::vector<TagPicture>> pictures;
    // When set (files with ID3v2 tags: MP3, WAV, AIFF), replaces the chapters and their tables of
    // contents by these chapters under one top-level ordered table of contents "toc".
    std::optional<std::vector<TagChapter>> chapters;
};

// Applies the update to a local file. False with a reason in *error when the file cannot be opened,
// written or renamed; the file is then unchanged.
bool write_media_tags(const std::string& local_path, const MediaTagUpdate& update,
                      std::string* error = nullptr);

// Whether the last bytes of a file image hold the program's trailer ("TAG" at 879 and at 128 bytes
// before the end).
bool ends_with_program_trailer(std::string_view last_879_bytes);

// The comment fields of a Vorbis comment block in their order, names upper-cased (ASCII), values as
// UTF-8; nullopt when the block is malformed. `data` starts at the vendor length.
std::optional<std::vector<std::pair<std::string, std::string>>> parse_vorbis_comment(std::string_view data);

}  // namespace vorna

// The RTF subset of the template editor as a Qt text document: paragraphs with their alignment
// (\ql \qc \qr \qj), character formats (\b \i \ul, \fN of the font table, \fsN, \cfN of the colour
// table, \plain), tabs and line breaks, characters as \'xx (code page) or \uN, and PNG or JPEG pictures
// (\pict\pngblip or \jpegblip, hex data, \picwgoal and \pichgoal). Other control words are passed over,
// and so are the groups of other destinations.
//
// The writer is deterministic: a document read from what it wrote writes the same bytes again, so a
// template saved and loaded stays byte-stable.
//
// Threading: no state; a document belongs to the thread that uses it.
#pragma once

#include <string>
#include <string_view>

class QTextDocument;
class QTextImageFormat;

namespace vorna {

// The properties of a picture's image format that keep its file bytes and their kind ("png" or "jpeg"),
// so a save writes the picture as it was loaded (QTextFormat::UserProperty + 1 and + 2).
inline constexpr int kRtfPictureBytes = 0x100001;
inline constexpr int kRtfPictureKind = 0x100002;

// Replaces the document's content with the RTF's. false (the document then empty) when the text does
// not start with "{\rtf".
bool read_rtf(std::string_view rtf, QTextDocument& document);

// The document as RTF (lines end in CR LF).
std::string write_rtf(const QTextDocument& document);

// load_picture_bitmap: a PNG or JPEG file (local path) as a picture of the document, at its size in
// pixels, its bytes kept for the save. false when the file cannot be read or holds no such picture.
bool load_picture_bitmap(const std::string& path, QTextDocument& document, QTextImageFormat& picture);

}  // namespace vorna

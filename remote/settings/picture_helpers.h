// Picture helpers: covers, logos and video stills prepared for picture controls and the video output.
//
// Converted pictures are cached as bitmap files in <App>/Temp/ under names that hold the source's
// name, the size or width, the colour and the target control, so showing the same picture again
// reads the cached file instead of converting again. Pictures are converted with QImage; a format
// QImage cannot read is converted by ffmpeg first, and covers are squared by ffmpeg. ffmpeg is the
// program on the search path (the system's package); when it is missing those conversions are
// skipped and logged. Every file written goes through a temporary file that is renamed when whole.
//
// Threading contract: imposta_immagine and imposta_immaginetv touch a picture control and run on the
// user-interface thread. convertipngtobmp and fit_picture_to_cover_size touch only files (and QImage,
// which any thread may use) and may run on any thread; fit_picture_to_cover_size waits for ffmpeg.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/language_texts.h"

namespace vorna {

// A picture control as these helpers see it. The window layer wraps its control (found from the
// window handle that the callers hold) in one of these.
class PictureTarget {
public:
    virtual ~PictureTarget() = default;
    virtual std::string tag() const = 0;
    virtual void set_tag(const std::string& text) = 0;
    virtual int width() const = 0;  // the control's width in pixels
    virtual int client_width() const = 0;
    virtual int client_height() const = 0;
    virtual std::uint32_t back_colour() const = 0;  // 0x00BBGGRR
    virtual std::intptr_t window_handle() const = 0;
    // Shows the picture; a null image gives the control an empty picture.
    virtual void set_picture(const QImage& image) = 0;
    virtual void repaint() {}
};

// Where ffmpeg is looked for (empty = $PATH), and the texts of the error messages.
struct PictureTools {
    std::vector<std::string> program_search_path;
    const LanguageTexts* texts = nullptr;
};

// Shows a picture file in the control unless the control's tag already names it. A PNG is shown
// through its bitmap copy (convertipngtobmp at the control's width and back colour); file then holds
// the bitmap's path. option -1 converts the PNG again.
void imposta_immagine(std::string& file, PictureTarget* control, int option);

// The bitmap copy of a PNG laid over a plain background of colour (0x00BBGGRR): <App>/Temp/ + the
// file's ASCII-safe name + "_" + width + "_" + RRGGBB + ".bmp". Made when missing or when option is
// -1; the path is returned also when the picture could not be converted.
std::string convertipngtobmp(const std::string& file, int width, std::uint32_t colour, int option);

// Whether a file name of <App>/Temp/ is one of the cached conversions of the picture file: its
// ASCII-safe file name, "_", then width "_" RRGGBB (convertipngtobmp) or W "x" H "_" control handle
// (imposta_immaginetv), then ".bmp". The names of other pictures and other files never match, also
// those that merely hold the same letters.
bool is_picture_conversion_of(std::string_view name, std::string_view picture_file);
// Removes the cached conversions of the picture file from the folder (ends with "/"), so that a new
// picture of the same name is converted again; returns how many went. Any thread.
int remove_picture_conversions(const std::string& temp_folder, std::string_view picture_file);

// The size the video output's picture gets for a control of w x h client pixels: at most 1920 x 1080,
// proportions kept.
void tv_picture_size(int& w, int& h);

// Shows a picture scaled into the control's client area and centred on black, cached per size and
// control. tools says where ffmpeg is for formats QImage cannot read.
void imposta_immaginetv(const std::string& file, PictureTarget* control, const PictureTools& tools = {});

// The square cover size N of the studio's cover-size text ("500x500", "1000", "64:64"): the number
// before the first "x", else before the first ":", else in the first 4 characters; 320 when below
// 128 or above 4096.
int cover_size_from_text(std::string_view cover_size_text);

// Rewrites a cover as an N x N picture (fitted, centred on near-black 0x010101) with ffmpeg. Returns
// true when the file was replaced; on failure the cover stays as it was.
bool fit_picture_to_cover_size(const std::string& file, std::string_view cover_size_text,
                               const PictureTools& tools = {});

}  // namespace vorna

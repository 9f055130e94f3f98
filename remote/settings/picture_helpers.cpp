// Picture helpers on QImage, with ffmpeg for covers and unreadable formats, cached in <App>/Temp/.
#include "remote/settings/picture_helpers.h"

#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/app_folder.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/hub/message_hub.h"
#include "platform/records/vb_format.h"
#include "platform/text/local_path.h"
#include "platform/text/text_helpers.h"
#include "remote/records/window_messages.h"
#include "remote/settings/components.h"

namespace vorna {

namespace {

namespace fs = std::filesystem;

// Longest wait for one ffmpeg run, in milliseconds. The error text in run_ffmpeg says "two
// minutes" in words, so the two must be changed together.
constexpr int kFfmpegTimeoutMs = 120'000;

bool exists(const std::string& path) {
    // With an error code given, a path that cannot be checked counts as missing instead of
    // throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string temp_folder() {
    const std::string folder = app_path("Temp/");
    std::error_code ec;
    // The folder is created on each call, so callers can write there at once. A failure is not
    // reported here; it shows when the caller opens its file.
    fs::create_directories(folder, ec);
    return folder;
}

std::string colour_hex(std::uint32_t colour) {
    char text[8];
    // The lowest byte is red, so the bytes come out in reverse order: 0x00FF8000 gives "0080FF".
    // The six digits and the closing zero fit in the eight characters.
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

// The start of the names of a picture's cached conversions: its ASCII-safe file name and "_".
std::string conversion_stem(std::string_view file) { return ascii_safe_name(path_file_name(file), 0) + "_"; }

bool all_digits(std::string_view text, bool hexadecimal = false) {
    // An empty text is refused. Only capital A to F count as hexadecimal because colour_hex writes
    // capitals, and the two must agree for cached names to be recognised.
    return !text.empty() && std::all_of(text.begin(), text.end(), [hexadecimal](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || (hexadecimal && c >= 'A' && c <= 'F');
    });
}

// Writes the image as BMP through a temporary file renamed when complete.
bool save_bitmap(const QImage& image, const std::string& path) {
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&f, "BMP")) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Runs ffmpeg with the arguments and waits (at most two minutes). error says why it failed.
bool run_ffmpeg(const std::string& ffmpeg, const QStringList& arguments, std::string& error) {
    QProcess p;
    p.setProgram(QString::fromStdString(ffmpeg));
    // At log level "error" the error channel holds little besides the reason of a failure, which
    // is quoted below.
    p.setArguments(QStringList{"-loglevel", "error"} + arguments);
    // ffmpeg reads keys from its standard input while it works; the null device keeps it from
    // waiting on or taking the program's own input.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    if (!p.waitForStarted(-1)) {
        error = p.errorString().toStdString();
        return false;
    }
    if (!p.waitForFinished(kFfmpegTimeoutMs)) {
        p.kill();
        // Waits again after the kill, so that the process is gone and no longer writes to its
        // output when the caller's temporary file is removed.
        p.waitForFinished(-1);
        error = "ffmpeg did not end within two minutes";
        return false;
    }
    // A crash and a non-zero exit code both count as failure. At most 300 characters of ffmpeg's
    // error output go into the error text.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = "ffmpeg exit code " + std::to_string(p.exitCode()) + ": " +
                QString::fromLocal8Bit(p.readAllStandardError()).trimmed().left(300).toStdString();
        return false;
    }
    return true;
}

// The picture at path; a format QImage cannot read goes through ffmpeg into a PNG first.
QImage load_picture(const std::string& path, const PictureTools& tools, std::string& error,
                    bool& ffmpeg_failed) {
    QImage image(QString::fromStdString(path));
    // Most of the work below is skipped when QImage can decode the file itself; ffmpeg is only
    // looked for after that fails.
    if (!image.isNull()) return image;
    const std::string ffmpeg = find_program("ffmpeg", tools.program_search_path);
    if (ffmpeg.empty()) {
        error = "cannot read the picture, and ffmpeg is not on the search path (Debian package ffmpeg)";
        return {};
    }
    // The name keeps its ".png" ending because ffmpeg chooses the output format by it. The object
    // deletes the file when the function returns, by which time the picture is loaded in memory.
    QTemporaryFile png(QString::fromStdString(temp_folder() + "picture_XXXXXX.png"));
    if (!png.open()) {
        error = "cannot create a temporary file in " + temp_folder();
        return {};
    }
    png.close();
    // "-y" is needed because the temporary file already exists and ffmpeg would otherwise refuse
    // to overwrite it. "-frames:v 1" takes a single picture, also from a video.
    if (!run_ffmpeg(ffmpeg, {"-y", "-i", QString::fromStdString(path), "-frames:v", "1", png.fileName()},
                    error)) {
        // Set only when ffmpeg was started for this picture and failed. A missing ffmpeg or
        // temporary file leaves it false, and imposta_immaginetv then logs the error without
        // showing a message.
        ffmpeg_failed = true;
        return {};
    }
    image = QImage(png.fileName());
    if (image.isNull()) error = "ffmpeg gave no readable picture";
    return image;
}

// Replaces target by source whole: a rename, or across file systems a copy beside the target first.
bool replace_file(const std::string& source, const std::string& target, std::string& error) {
    // A rename within one file system swaps the file in one step, so a reader finds either the old
    // or the new content, never half of it.
    if (std::rename(source.c_str(), target.c_str()) == 0) return true;
    // EXDEV means that source and target lie on different file systems, where rename cannot work.
    // Other errors would not be cured by copying, so they end here.
    if (errno != EXDEV) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        return false;
    }
    const std::string beside = target + ".fit-tmp";
    std::error_code ec;
    fs::copy_file(source, beside, fs::copy_options::overwrite_existing, ec);
    if (ec || std::rename(beside.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + (ec ? ec.message() : std::string(std::strerror(errno)));
        // Removes the partial copy; the target has not been touched. The error text is built
        // before this line because remove overwrites ec.
        fs::remove(beside, ec);
        return false;
    }
    fs::remove(source, ec);
    return true;
}

void show_ffmpeg_error(const PictureTools& tools, const std::string& ffmpeg, const std::string& text) {
    // The title falls back to the bare program name when no path was found, and the caption stays
    // empty when the caller gave no texts.
    const std::string title = ffmpeg.empty() ? std::string("ffmpeg") : ffmpeg;
    const std::string caption = tools.texts ? tools.texts->text(327) : std::string();
    post_message(WM_APP_SHOW_ERROR, 0, 0, text_pair(title, caption + "\r\n" + text));
}

}  // namespace

// Remembers the name as given in the control's tag, then swaps file for its bitmap if it is a PNG,
// and loads the result. A file that is not there clears the control.
void imposta_immagine(std::string& file, PictureTarget* control, int option) {
    try {
        if (!control) return;
        // This test comes before option is looked at, so -1 converts again only when the control's
        // tag differs from file.
        if (control->tag() == file) return;
        // The tag is set before file is rewritten, so it holds the PNG's name and not the
        // bitmap's; a later call with the same PNG name then returns early.
        control->set_tag(file);
        if (lower(path_extension(file)) == ".png")
            file = convertipngtobmp(file, control->width(), control->back_colour(), option);
        const std::string local = existing_local_path(file);
        if (exists(local))
            control->set_picture(QImage(QString::fromStdString(local)));
        else
            control->set_picture(QImage());
    } catch (...) {
        write_debug_log("Error on imposta_immagine - " + file + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

std::string convertipngtobmp(const std::string& file, int width, std::uint32_t colour, int option) {
    // The width only becomes part of the name; the bitmap keeps the picture's own size. Width 320
    // and colour 0x00FF8000 give a name ending in "_320_0080FF.bmp". is_picture_conversion_of
    // takes this pattern apart, so both must change together.
    const std::string target =
        temp_folder() + conversion_stem(file) + std::to_string(width) + "_" + colour_hex(colour) + ".bmp";
    try {
        // An existing copy is used without comparing it with the source. After a picture is
        // replaced under the same name, remove_picture_conversions or option -1 is what brings a
        // new conversion.
        if (option != -1 && exists(target)) return target;
        const QImage picture(QString::fromStdString(existing_local_path(file)));
        if (picture.isNull()) {
            write_debug_log("Error on convertipngtobmp " + file + " - " + target +
                            " - cannot read the picture");
            return target;
        }
        QImage flat(picture.size(), QImage::Format_RGB888);
        // The background must be filled before the picture is drawn: RGB888 has no transparency,
        // so the colour shows wherever the PNG is transparent.
        flat.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&flat);
            painter.drawImage(0, 0, picture);
        }
        if (!save_bitmap(flat, target))
            write_debug_log("Error on convertipngtobmp " + file + " - " + target +
                            " - cannot write the bitmap");
    } catch (const std::exception& e) {
        write_debug_log("Error on convertipngtobmp " + file + " - " + target + " - " + e.what());
    }
    return target;
}

bool is_picture_conversion_of(std::string_view name, std::string_view picture_file) {
    const std::string stem = conversion_stem(picture_file);
    if (!name.starts_with(stem) || !name.ends_with(".bmp")) return false;
    // The subtraction cannot go below zero: the stem ends in "_", a character that ".bmp" lacks,
    // so stem and ending cannot overlap in a name that passed both tests. For
    // "<stem>320_0080FF.bmp" this leaves "320_0080FF".
    std::string_view size = name.substr(stem.size(), name.size() - stem.size() - 4);
    const std::size_t blank = size.find('_');
    if (blank == std::string_view::npos) return false;
    std::string_view last = size.substr(blank + 1);
    size = size.substr(0, blank);
    const std::size_t x = size.find('x');
    // Without an "x" only the width form is possible: digits, then exactly six capital hexadecimal
    // digits. A longer picture name that begins with the same stem leaves other letters here and
    // is refused.
    if (x == std::string_view::npos) return all_digits(size) && last.size() == 6 && all_digits(last, true);
    // The window handle is a signed number and may be written with a minus sign.
    if (last.starts_with('-')) last.remove_prefix(1);
    return all_digits(size.substr(0, x)) && all_digits(size.substr(x + 1)) && all_digits(last);
}

int remove_picture_conversions(const std::string& temp_folder, std::string_view picture_file) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened gives an empty loop and the answer 0. Each file has its own
    // error code, so one that cannot be removed is logged and the rest are still tried.
    for (const fs::directory_entry& entry : fs::directory_iterator(temp_folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code each;
        if (!entry.is_regular_file(each) || !is_picture_conversion_of(name, picture_file)) continue;
        if (fs::remove(entry.path(), each)) ++removed;
        if (each)
            write_debug_log("Error on removing the picture copy " + entry.path().string() + " - " +
                            each.message());
    }
    return removed;
}

// Limits the width first, then the height that results. 2560 x 1600 becomes 1920 x 1200, which is
// still too high, and then 1728 x 1080. Smaller sizes stay as they are.
void tv_picture_size(int& w, int& h) {
    if (w > 1920) {
        h = static_cast<int>(std::lround(static_cast<double>(h) * 1920.0 / w));
        w = 1920;
    }
    if (h > 1080) {
        w = static_cast<int>(std::lround(static_cast<double>(w) * 1080.0 / h));
        h = 1080;
    }
}

void imposta_immaginetv(const std::string& file, PictureTarget* control, const PictureTools& tools) {
    std::string target;
    try {
        if (!control) return;
        const std::string local = existing_local_path(file);
        // A missing file leaves the control showing what it had, unlike a failed conversion, which
        // clears it below.
        if (!exists(local)) return;
        int w = control->client_width(), h = control->client_height();
        tv_picture_size(w, h);
        target = temp_folder() + conversion_stem(file) + std::to_string(w) + "x" + std::to_string(h) + "_" +
                 std::to_string(control->window_handle()) + ".bmp";
        // The lower limits keep w - 2 and h - 1 at 1 or more, so the scaled size below is never
        // zero.
        if (!exists(target) && w >= 3 && h >= 2) {
            std::string error;
            bool ffmpeg_failed = false;
            const QImage picture = load_picture(local, tools, error, ffmpeg_failed);
            if (picture.isNull()) {
                if (ffmpeg_failed)
                    show_ffmpeg_error(tools, find_program("ffmpeg", tools.program_search_path), error);
                write_debug_log("Error on imposta_immaginetv " + file + " - " + target + " - " + error);
            } else {
                // For a 1920 x 1080 control, a picture of that size is fitted into 1918 x 1079 and
                // drawn at x 1, y 0, leaving a thin black edge.
                const QImage scaled =
                    picture.scaled(w - 2, h - 1, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                QImage padded(w, h, QImage::Format_RGB888);
                padded.fill(Qt::black);
                {
                    QPainter painter(&padded);
                    painter.drawImage((w - scaled.width()) / 2, (h - scaled.height()) / 2, scaled);
                }
                if (!save_bitmap(padded, target))
                    write_debug_log("Error on imposta_immaginetv " + file + " - " + target +
                                    " - cannot write the bitmap");
            }
        }
        // The control is fed from the file in both cases, newly made or cached. If no file came
        // about, the null image empties the control.
        control->set_picture(exists(target) ? QImage(QString::fromStdString(target)) : QImage());
        control->repaint();
    } catch (...) {
        write_debug_log("Error on imposta_immaginetv " + file + " - " + target + " - " +
                        error_report_text(error_info_of(std::current_exception()), ""));
    }
}

// An "x" wins over a colon. "500x500" gives 500, "64:64" gives 64 and so falls back to 320, and
// "10000" is cut to "1000" and gives 1000.
int cover_size_from_text(std::string_view text) {
    const std::string t(cut_and_trim(text));
    std::string_view number;
    if (const size_t x = t.find('x'); x != std::string::npos)
        number = std::string_view(t).substr(0, x);
    else if (const size_t colon = t.find(':'); colon != std::string::npos)
        number = std::string_view(t).substr(0, colon);
    else
        number = std::string_view(t).substr(0, 4);
    const double n = vb_val(number);
    // Written as a negated range so that a value that is not a number would also end in 320. A
    // fraction is dropped below.
    if (!(n >= 128 && n <= 4096)) return 320;
    return static_cast<int>(n);
}

bool fit_picture_to_cover_size(const std::string& file, std::string_view cover_size_text,
                               const PictureTools& tools) {
    // Declared outside the try block so that the handler at the end can name the program in its
    // message.
    std::string ffmpeg;
    try {
        const int n = cover_size_from_text(cover_size_text);
        ffmpeg = find_program("ffmpeg", tools.program_search_path);
        if (ffmpeg.empty()) {
            write_debug_log(
                "fit_picture_to_cover_size: ffmpeg is not on the search path (Debian package ffmpeg); " +
                file + " stays as it is");
            return false;
        }
        const std::string local = existing_local_path(file);
        if (!exists(local)) {
            write_debug_log("Error on fit_picture_to_cover_size " + file + " - file not found");
            return false;
        }
        const std::string name = path_file_name(local);
        std::string copy = temp_folder() + name;
        std::error_code ec;
        // A cover that already lies in the Temp folder would be copied onto itself, so the working
        // copy then takes another name.
        if (fs::equivalent(copy, local, ec)) copy = temp_folder() + "cover_source_" + name;
        fs::copy_file(local, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            write_debug_log("Error on fit_picture_to_cover_size " + file + " - cannot copy to " + copy +
                            " - " + ec.message());
            return false;
        }
        // ffmpeg writes a new file (its format from the name's extension), which then replaces the cover.
        QTemporaryFile output(QString::fromStdString(temp_folder() + "cover_fit_XXXXXX_" + name));
        if (!output.open()) {
            write_debug_log("Error on fit_picture_to_cover_size " + file +
                            " - cannot create a temporary file");
            fs::remove(copy, ec);
            return false;
        }
        output.close();
        const std::string size = std::to_string(n);
        // The picture is fitted into the square with its proportions kept, then padded evenly.
        // With N 500, a 1000 x 800 cover becomes 500 x 400 with bars of 50 pixels above and below.
        const QString filter = QString::fromStdString("scale=" + size + ":" + size +
                                                      ":force_original_aspect_ratio=decrease,pad=" + size +
                                                      ":" + size + ":(ow-iw)/2:(oh-ih)/2:color=0x010101");
        std::string error;
        const std::string out_path = output.fileName().toStdString();
        bool ok = run_ffmpeg(
            ffmpeg, {"-y", "-i", QString::fromStdString(copy), "-vf", filter, output.fileName()}, error);
        // An exit code of 0 is not enough: an empty output file also counts as failure, so it
        // cannot replace the cover.
        if (ok && fs::file_size(out_path, ec) == 0) {
            ok = false;
            error = "ffmpeg wrote an empty picture";
        }
        // The cover itself is touched only here, after each earlier step has succeeded. The
        // working copy is removed either way.
        if (ok) ok = replace_file(out_path, local, error);
        fs::remove(copy, ec);
        if (!ok) write_debug_log("Error on fit_picture_to_cover_size " + file + " - " + error);
        return ok;
    } catch (...) {
        const std::string text = error_report_text(error_info_of(std::current_exception()), "");
        write_debug_log("Error on fit_picture_to_cover_size " + file + " - " + text);
        show_ffmpeg_error(tools, ffmpeg, text);
        return false;
    }
}

}  // namespace vorna

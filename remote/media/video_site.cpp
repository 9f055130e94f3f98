// youtubegeturl through yt-dlp, run asynchronously with an argument list.
#include "remote/media/video_site.h"

#include <QProcess>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"

namespace vorna {

namespace {

// Only the first four letters are compared, in any case, so "HTTP:" and "https:" both pass. The
// cast to unsigned char is needed because tolower is undefined for negative values.
bool starts_with_http(const std::string& s) {
    if (s.size() < 4) return false;
    std::string head = s.substr(0, 4);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head == "http";
}

}  // namespace

VideoSiteResolver::VideoSiteResolver(std::string app_folder, std::string program)
    : app_folder_(std::move(app_folder)), program_(std::move(program)) {}

// The number in the file name comes from the steady clock, so it is not a time of day.
// last_output_ is set before the address is checked and so also names the file of a run that was
// not started. An address without http is answered with empty texts before this call returns.
void VideoSiteResolver::youtubegeturl(const std::string& address, Resolved done) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    const std::string name = "yt-dlp_" + std::to_string(ms) + ".txt";
    const std::string output = app_folder_ + "Temp/" + name;
    const std::string errors = app_folder_ + "Debug/" + name;
    last_output_ = output;
    if (!starts_with_http(address)) {
        if (done) done("", "");
        return;
    }
    // With an error code these calls do not throw; a folder that exists already is no error.
    std::error_code ec;
    std::filesystem::create_directories(app_folder_ + "Temp", ec);
    std::filesystem::create_directories(app_folder_ + "Debug", ec);
    // runs_ is both the owner of the process and the context of the two handlers, so neither
    // handler runs once the object is gone.
    auto* process = new QProcess(&runs_);
    process->setStandardOutputFile(QString::fromStdString(output));
    process->setStandardErrorFile(QString::fromStdString(errors));
    // The exit code is not looked at: the answer is judged by the output file alone. A missing or
    // empty file leaves both texts empty. The title is handed over even when the media address was
    // rejected.
    QObject::connect(process, &QProcess::finished, &runs_,
                     [process, output, done](int, QProcess::ExitStatus) {
                         // The process is still emitting its signal here, so it may only be
                         // deleted later, from the event loop.
                         process->deleteLater();
                         std::string title, media;
                         try {
                             std::ifstream in(output);
                             std::getline(in, title);
                             std::getline(in, media);
                             while (!media.empty() && (media.back() == '\r' || media.back() == '\n'))
                                 media.pop_back();
                             while (!title.empty() && (title.back() == '\r' || title.back() == '\n'))
                                 title.pop_back();
                             write_debug_log("yt-dlp title=" + title);
                             if (!starts_with_http(media)) {
                                 write_debug_log("yt-dlp url=" + media);
                                 media.clear();
                             }
                         } catch (const std::exception& e) {
                             write_debug_log("Error on youtubegeturl " + output + " - " + e.what());
                             media.clear();
                         }
                         if (done) done(media, title);
                     });
    QObject::connect(process, &QProcess::errorOccurred, &runs_,
                     [process, output, done](QProcess::ProcessError e) {
                         // A program that never started emits no finished signal, so this handler
                         // gives the answer. Other errors, such as a crash, are followed by
                         // finished; answering them here too would run done twice.
                         if (e != QProcess::FailedToStart) return;
                         write_debug_log("Error on youtubegeturl " + output + " - " +
                                         process->errorString().toStdString());
                         process->deleteLater();
                         if (done) done("", "");
                     });
    // Started only after both handlers are connected, so that an immediate failure to start still
    // finds its handler.
    process->start(QString::fromStdString(program_),
                   QStringList{"--get-url", "--get-title", QString::fromStdString(address)});
}

}  // namespace vorna

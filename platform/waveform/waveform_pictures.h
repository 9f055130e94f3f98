// Finished waveform pictures on their way to the window: a thread hands a picture in and gets a
// number for it (the "bitmap handle" of the ready message), the window takes it out by that number.
// A picture nobody takes is dropped once newer ones push it out, so the store never grows beyond
// kKeptPictures.
//
// Threading contract: every member may be called on any thread (one mutex around the table).
#pragma once

#include <QImage>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vorna::waveform {

class WaveformPictures {
public:
    static constexpr std::size_t kKeptPictures = 8;

    // The number of the picture from now on (1 and up; never 0).
    std::intptr_t put(QImage picture);
    // The picture of that number, which leaves the store; nullopt when it is not (or no longer) there.
    std::optional<QImage> take(std::intptr_t number);
    // Drops the picture of that number (a picture for a channel that is no longer shown).
    void drop(std::intptr_t number) { take(number); }
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::pair<std::intptr_t, QImage>> pictures_;
    std::intptr_t next_ = 1;
};

}  // namespace vorna::waveform

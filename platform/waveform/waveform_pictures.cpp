// The store of finished waveform pictures.
#include "platform/waveform/waveform_pictures.h"

namespace vorna::waveform {

// Keeps finished pictures in one locked queue, oldest first: put adds at the back under a new
// number and drops from the front, while take searches by number and moves the picture out, so
// each is handed over once.
std::intptr_t WaveformPictures::put(QImage picture) {
    std::lock_guard lock(mutex_);
    const std::intptr_t number = next_++;
    if (next_ <= 0) next_ = 1;
    pictures_.emplace_back(number, std::move(picture));
    while (pictures_.size() > kKeptPictures) pictures_.pop_front();
    return number;
}

std::optional<QImage> WaveformPictures::take(std::intptr_t number) {
    std::lock_guard lock(mutex_);
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        if (it->first != number) continue;
        // Moved out first, because the erase destroys the entry.
        QImage picture = std::move(it->second);
        pictures_.erase(it);
        return picture;
    }
    return std::nullopt;
}

std::size_t WaveformPictures::size() const {
    std::lock_guard lock(mutex_);
    return pictures_.size();
}

}  // namespace vorna::waveform

// The user-interface texts by number: text N is line N of the language file (English.lng by default).
#pragma once

#include <string>
#include <vector>

namespace vorna {

class LanguageTexts {
public:
    // Text N, or the empty text when the language has no line N.
    const std::string& text(int n) const {
        static const std::string empty;
        return n >= 0 && static_cast<std::size_t>(n) < lines_.size() ? lines_[static_cast<std::size_t>(n)]
                                                                     : empty;
    }
    const std::string& operator()(int n) const { return text(n); }
    void set(int n, std::string value) {
        if (n < 0) return;
        if (static_cast<std::size_t>(n) >= lines_.size()) lines_.resize(static_cast<std::size_t>(n) + 1);
        lines_[static_cast<std::size_t>(n)] = std::move(value);
    }
    std::size_t size() const { return lines_.size(); }
    void clear() { lines_.clear(); }
    // Replaces every text at once: entry N becomes text N (the loader's all-or-nothing update).
    void assign(std::vector<std::string> lines) { lines_ = std::move(lines); }

private:
    std::vector<std::string> lines_;  // entry 0 unused; texts in the ANSI code page
};

}  // namespace vorna

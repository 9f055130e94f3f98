// Letter-case comparisons without copies.
#include "spot/schedule/folded_text.h"

#include "platform/text/code_page.h"

namespace vorna {

CaseFolding::CaseFolding() {
    std::string bytes(256, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    const std::string folded = ansi_lower_case(bytes);  // the folding maps each byte on its own
    for (std::size_t i = 0; i < lower_.size() && i < folded.size(); ++i)
        lower_[i] = static_cast<unsigned char>(folded[i]);
}

std::string CaseFolding::lower(std::string_view text) const {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower_[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace vorna

// Port: the date picker salvadata as other windows open it for their date labels (provided by the
// program's date picker, remote/songs/date_picker_window.h).
//
// Threading contract: user-interface thread; OK hands the day back later, on the same thread.
#pragma once

#include <cstdint>
#include <functional>

namespace vorna {

class DatePicking {
public:
    using Confirmed = std::function<void(int label, std::int32_t day)>;
    virtual ~DatePicking() = default;
    // build_salvadata_window: the picker for date label n showing the day; ok gets the label and the
    // chosen day when the operator confirms it.
    virtual void build_salvadata_window(int label, std::int32_t day, Confirmed ok) = 0;
};

}  // namespace vorna

// Port: the URL dialog singleurl as the URL list's commands open and confirm it (provided by the URL
// dialog window).
//
// Threading contract: user-interface thread only.
#pragma once

#include <cstdint>

namespace vorna {

class UrlEntryDialog {
public:
    // singleurl_dialog: the dialog filled for entry index (1..255) and shown.
    virtual void singleurl_dialog(std::int32_t index) = 0;
    // Whether the dialog is on show, and its OK.
    virtual bool visible() const = 0;
    virtual void oksingleurl_Click() = 0;

protected:
    ~UrlEntryDialog() = default;
};

}  // namespace vorna

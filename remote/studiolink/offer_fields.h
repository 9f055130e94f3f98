// Port: a field an offer to the studio carries after its "16" (provided by the spot program: the
// customer whose spot the file is).
//
// Threading contract: user-interface thread.
#pragma once

#include <optional>
#include <string>

namespace vorna {

class OfferFields {
public:
    // The field for the offer of the path (stored form) as that kind; none: the offer ends at "16".
    virtual std::optional<std::string> offer_extra_field(const std::string& path, int kind) const = 0;

protected:
    ~OfferFields() = default;
};

}  // namespace vorna

// Port: unpacking a package the studio sent (provided by the components).
//
// Threading contract: user-interface thread.
#pragma once

#include <string>

namespace vorna {

class PackageUnzip {
public:
    virtual ~PackageUnzip() = default;
    // Unzips a package into a folder; true on success.
    virtual bool unzip_package(const std::string& zip_path, const std::string& folder) = 0;
};

}  // namespace vorna

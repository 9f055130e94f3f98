// Port: a video site's page address resolved to its direct media address and its title (provided by
// VideoSiteResolver in video_site.h).
//
// Threading contract: user-interface thread; the answer comes later, on the same thread.
#pragma once

#include <functional>
#include <string>

namespace vorna {

class VideoSiteAddresses {
public:
    // media: the direct address ("" on failure); title: the page's title ("" when none).
    using Resolved = std::function<void(const std::string& media, const std::string& title)>;
    // youtubegeturl: resolves the page address; done gets the answer.
    virtual void youtubegeturl(const std::string& address, Resolved done) = 0;

protected:
    ~VideoSiteAddresses() = default;
};

}  // namespace vorna

// Port: what follows a load of the spot program's data files (provided by the spot program, which
// settles the loaded records and refreshes what is built on them).
//
// Threading contract: user-interface thread only, at the end of the load that calls it.
#pragma once

namespace vorna {

class SpotDataEvents {
public:
    // The customers were loaded (ClienteContaGeneri counts them by genre).
    virtual void customers_loaded() = 0;
    // The breaks and what follows them were loaded: the band and break-time filters, the genre names,
    // the URL and agenda tables, the caption, the status bar and page 1 of the tab strip.
    virtual void sequences_loaded() = 0;
    // Banners.dat was read into the banner table.
    virtual void banners_loaded() = 0;

protected:
    ~SpotDataEvents() = default;
};

}  // namespace vorna

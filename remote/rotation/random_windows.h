// Port: the rotation's two windows the playlist menu opens (provided by the rotation): the
// random-file chooser sceltacasuali and the random-song window frmcanzonecasuale.
//
// Threading contract: user-interface thread.
#pragma once

namespace vorna {

class RandomWindows {
public:
    virtual ~RandomWindows() = default;
    // Each is built on its first use, filled and shown.
    virtual void build_sceltacasuali_window() = 0;
    virtual void build_frmcanzonecasuale_window() = 0;
};

}  // namespace vorna

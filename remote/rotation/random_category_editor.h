// Port: the category editor freditacasuale opened for the selected rows of the random-files list
// (provided by the category editor window).
//
// Threading contract: user-interface thread.
#pragma once

#include <cstdint>

namespace vorna {

class RandomCategoryEditor {
public:
    // edita_genere_casuale for the entry (the first selected row); the rows selected now are the
    // ones its OK button changes.
    virtual void edit_categories(std::int32_t index) = 0;

protected:
    ~RandomCategoryEditor() = default;
};

}  // namespace vorna

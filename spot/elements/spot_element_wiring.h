// The spot program's element description on its state: the tables the description reads.
//
// Threading contract: user-interface thread; the objects read the state at each call.
#pragma once

#include "spot/elements/spot_element_description.h"
#include "spot/main/spot_state.h"

namespace vorna {

SpotDescriptionTables spot_description_tables(SpotState& state);

}  // namespace vorna

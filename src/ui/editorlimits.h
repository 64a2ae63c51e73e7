#pragma once
// Limits of the component editor's fields that the calculation does not know of.

#include <limits>

namespace tlm {

inline constexpr int MaxPartNr = 998;  // largest number the editor offers in a name

// Text fields take what a file may hold: a line edit would cut a text at 32,767 characters,
// and saving would then lose the rest.
inline constexpr int MaxNoteLength = std::numeric_limits<int>::max();

}  // namespace tlm

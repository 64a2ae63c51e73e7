#pragma once
// Limits of the component editor's fields that the calculation does not know of.

namespace tlm {

inline constexpr int MaxPartNr = 998;  // largest number the editor offers in a name

}  // namespace tlm

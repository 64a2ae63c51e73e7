#pragma once
// Translation of user-visible texts. Every English literal shown to the user passes
// through one of these when it is shown; with English they return the text unchanged.
#include <string>

namespace tlm {

// A text of the program's own ("default") domain.
std::string Tr(const char* text);
inline std::string Tr(const std::string& text) { return Tr(text.c_str()); }

// A text of a named domain ("dialogs", "units", "runtime").
std::string TrDomain(const char* domain, const char* text);

// A resource string: looked up in "default", then "runtime", then "units".
std::string TrResource(const char* text);

}  // namespace tlm

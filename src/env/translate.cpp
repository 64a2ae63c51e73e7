#include "env/translate.h"

namespace tlm {

std::string Tr(const char* text) { return text; }
std::string TrDomain(const char*, const char* text) { return text; }
std::string TrResource(const char* text) { return text; }

}  // namespace tlm

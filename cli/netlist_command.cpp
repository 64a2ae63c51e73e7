#include <cstdio>

#include "commands.h"

namespace tlm::cli {

int RunNetlist(const Args&) {
  std::fputs("tallowmere-cli: the netlist command is not available yet\n", stderr);
  return 2;
}

}  // namespace tlm::cli

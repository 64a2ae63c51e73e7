#include <cstdio>

#include "commands.h"

namespace tlm::cli {

int RunPlot(const Args&) {
  std::fputs("tallowmere-cli: the plot command is not available yet\n", stderr);
  return 2;
}

}  // namespace tlm::cli

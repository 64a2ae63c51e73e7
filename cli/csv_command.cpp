#include <cstdio>

#include "commands.h"

namespace tlm::cli {

int RunCsv(const Args&) {
  std::fputs("tallowmere-cli: the csv command is not available yet\n", stderr);
  return 2;
}

}  // namespace tlm::cli

#pragma once
// The circuit files of the examples, the tool's tests and the benchmarks, read as the program
// reads them, for tests that hold a computation to every circuit there is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persistence/circuitfile.h"

namespace tlm::test {

struct TCircuitFile {
  std::string Name;  // the file's name
  TCircuitData Data;
};

inline std::vector<TCircuitFile> ExampleAndTestCircuitFiles() {
  std::vector<TCircuitFile> files;
  for (const char* folder : {"/examples", "/tests/cli/circuits", "/bench"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TALLOWMERE_SOURCE_DIR) + folder)) {
      if (entry.path().extension() != ".nwd") continue;
      TCircuitFile& file = files.emplace_back();
      file.Name = entry.path().filename().string();
      std::string message;
      if (!LoadCircuit(entry.path().string(), file.Data, message))
        ADD_FAILURE() << file.Name << ": " << message;
    }
  }
  EXPECT_GE(files.size(), 10u);
  return files;
}

}  // namespace tlm::test

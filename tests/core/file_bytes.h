#pragma once
// Whole files as bytes, for tests that write a file and look at what came back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tlm::test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tlm::test

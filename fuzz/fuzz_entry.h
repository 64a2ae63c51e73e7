#pragma once
// The entry point every fuzz target defines; the replay program calls it as libFuzzer would.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

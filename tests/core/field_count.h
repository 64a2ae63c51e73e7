#pragma once
// The number of fields of an aggregate, found by how many initializers it takes: a test that
// lists what it checks of each field fails when a field is added and not listed.
#include <cstddef>
#include <utility>

namespace tlm::test {

namespace detail {
struct TAnyField {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor): stands for any field's value
};
template <class T, std::size_t... I>
constexpr bool TakesInitializers(std::index_sequence<I...>) {
  return requires { T{(void(I), TAnyField{})...}; };
}
}  // namespace detail

template <class T, std::size_t N = 0>
constexpr std::size_t FieldCount() {
  if constexpr (!detail::TakesInitializers<T>(std::make_index_sequence<N + 1>{}))
    return N;
  else
    return FieldCount<T, N + 1>();
}

}  // namespace tlm::test

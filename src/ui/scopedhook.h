#pragma once
// The guard that the dialog modules' test hooks share: it installs a hook for its lifetime
// and then puts the previous one back.
#include <utility>

namespace tlm {

// Install sets a hook (empty to remove it) and returns the one it replaces.
template <typename THook, THook (*Install)(THook)>
class TScopedHook {
 public:
  explicit TScopedHook(THook hook) : previous_(Install(std::move(hook))) {}
  ~TScopedHook() { Install(std::move(previous_)); }
  TScopedHook(const TScopedHook&) = delete;
  TScopedHook& operator=(const TScopedHook&) = delete;

 private:
  THook previous_;
};

}  // namespace tlm

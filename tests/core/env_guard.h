#pragma once
// Restores environment variables and the language of the translation layer after a test,
// so that no test leaves German texts or a changed environment to the next one.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "env/translate.h"

namespace tlm::test {

class EnvGuard {
 public:
  explicit EnvGuard(std::vector<std::string> names) {
    for (std::string& name : names) {
      const char* value = std::getenv(name.c_str());
      saved_.emplace_back(std::move(name),
                          value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~EnvGuard() {
    SwitchLanguage("en");
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Sets or (with nullptr) removes a variable.
inline void SetEnv(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace tlm::test

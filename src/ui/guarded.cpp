/*
 * Runs a handler and turns what it throws into one error box: the exception's own text, or a
 * generic message for a thrown object that is not a std::exception.
 */
#include "ui/guarded.h"

#include <exception>

#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"

namespace tlm {

void GuardedCall(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    Dialogs().Error(kAppTitle, e.what());
  } catch (...) {
    Dialogs().Error(kAppTitle, SafeFormat(TrDomain("runtime", "Unexpected error: %s"), {"?"}));
  }
}

}  // namespace tlm

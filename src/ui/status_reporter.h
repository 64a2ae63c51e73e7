#pragma once
// Where what a calculation reports goes: the status bar, for a step of the hand (tuning,
// zoom) that cannot be calculated and goes on; or an error box at once, for a command.
#include <string>

#include "analysis/sweep.h"
#include "env/translate.h"
#include "ui/dialog_service.h"

namespace tlm {

class TStatusReporter : public TCalcReporter {
 public:
  void Report(TCalcReportKind, const std::string& message) override {
    if (Message.empty()) Message = message;
  }
  std::string Text() const {
    return Message.empty() ? Tr("Error during data processing!") : Message;
  }
  std::string Message;
};

// Each report in an error box as it comes. Without refusals a circuit that cannot be
// calculated yet (one being built, reached by Undo) is passed over in silence.
class TBoxReporter : public TCalcReporter {
 public:
  explicit TBoxReporter(bool refusals = true) : FRefusals(refusals) {}
  void Report(TCalcReportKind kind, const std::string& message) override {
    if (kind == ckRefused && !FRefusals) return;
    Reported = true;
    Dialogs().Error(kAppTitle, message);
  }
  bool Reported = false;  // a box was shown

 private:
  bool FRefusals;
};

}  // namespace tlm

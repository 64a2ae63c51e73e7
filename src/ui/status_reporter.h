#pragma once
// Collects what a calculation reports, for the status bar instead of message boxes: a step of
// the hand (tuning, zoom) that cannot be calculated says why there and goes on.
#include <string>

#include "analysis/sweep.h"
#include "env/translate.h"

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

}  // namespace tlm

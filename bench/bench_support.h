#pragma once
// What the benchmarks share: the random worst case (25 nodes, 50 components, 20 variants)
// calculated once, and the offscreen application that drawing and the window need.
#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <string>

#include "analysis/sweep.h"
#include "core/analysis_helpers.h"

namespace tlm::bench {

struct TWorstCase {
  TCircuit Circuit = test::WorstCaseCircuit();
  TScales Scales;
  std::unique_ptr<TResults> Results = std::make_unique<TResults>();
  TWorstCase() {
    test::RecordingReporter reporter;
    Calculate(Circuit, Scales, *Results, reporter);
  }
};

inline const TWorstCase& WorstCase() {
  static const TWorstCase w;
  return w;
}

// QGuiApplication or QApplication, offscreen unless the environment names a platform. Never
// destroyed: at exit it would outlive the statics of Qt's own libraries, which its destructor
// still uses (a crash after the pole map had been drawn).
template <class TApp>
TApp& OffscreenApp(const char* name) {
  static std::string program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static TApp* app = new TApp(argc, argv);
  return *app;
}

}  // namespace tlm::bench

#pragma once
// The measurements window of the calculation shown: opened on demand, it measures each
// settled calculation (never a tuning step that has not settled) on a helper thread, follows
// the tolerance band as it comes and goes without measuring again, and gives the component
// list the sensitivity column chosen in it while it is open.
#include <QObject>
#include <functional>
#include <memory>

#include "analysis/tolerance.h"
#include "ui/controller_context.h"
#include "ui/measure_runner.h"
#include "ui/parts_controller.h"

class QWidget;

namespace tlm {

class TMeasureWindow;

class TMeasureController : public QObject {
  Q_OBJECT
 public:
  // `owner` owns the window; `band` gives the tolerance band shown, or null.
  TMeasureController(const TControllerContext& context, QWidget* owner,
                     std::function<const TToleranceBand*()> band, QObject* parent = nullptr);
  ~TMeasureController() override;

  // Opens the window with what is measured of the calculation shown, measuring it first when
  // that has not been done.
  void Open();
  // The band shown arrived or went: the table follows.
  void BandChanged();

  // The window, once it was opened.
  TMeasureWindow* Window() const;
  TMeasureRunner& Runner() { return FRunner; }
  // The calculation whose measurements the window shows, null for none.
  const TCalculationPtr& Shown() const { return FFor; }

 signals:
  // The component list's sensitivity column.
  void ListColumnChanged(const tlm::TSensitivityColumn& column);

 private:
  bool IsOpen() const;
  void Measure();
  void Measured(const TCalculationPtr& calculation,
                const std::shared_ptr<const TMeasurementSet>& set);
  void Drop();
  void Show();

  TControllerContext FContext;
  QWidget* FOwner;
  std::function<const TToleranceBand*()> FBand;
  TMeasureRunner FRunner;
  TCalculationPtr FFor;  // the calculation of FSet
  std::shared_ptr<const TMeasurementSet> FSet;
};

}  // namespace tlm

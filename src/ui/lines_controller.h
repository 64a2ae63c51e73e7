#pragma once
// The "Lines" page: colour, width and style of the curves of the fixed and the variable
// values, shown from the document and taken back into it. Quick steps of the widths and
// styles are one entry of the history.
#include <QObject>
#include <QPixmap>
#include <array>
#include <cstdint>

#include "persistence/circuit_document.h"

class QCheckBox;
class QRadioButton;
class QToolButton;

namespace tlm {

class TFloatRangeEdit;

// The page's controls; the colour buttons at places 1 ... 4 (the outputs).
struct TLinesControls {
  std::array<QToolButton*, 5> FixColors{};
  std::array<QToolButton*, 5> VarColors{};
  TFloatRangeEdit* FixWidth = nullptr;
  TFloatRangeEdit* VarWidth = nullptr;
  QRadioButton* FixSolid = nullptr;
  QRadioButton* FixDashed = nullptr;
  QRadioButton* FixDotted = nullptr;
  QRadioButton* VarSolid = nullptr;
  QRadioButton* VarDashed = nullptr;
  QRadioButton* VarDotted = nullptr;
  QCheckBox* Shades = nullptr;  // the variable values' curves from light to dark
};

class TLinesController : public QObject {
  Q_OBJECT
 public:
  TLinesController(TCircuitDocument& document, const TLinesControls& controls,
                   QObject* parent = nullptr);

  // The document's line settings into the controls.
  void Show();
  // The widths, styles and shades of the controls into the document, as the change "Lines"
  // when they differ; nothing while the controls are being shown.
  void Read();
  // The default settings, as a change, shown.
  void SetDefault();
  // Asks for the colour of output `tag` (1 ... 4) of the fixed or the variable values.
  void ChooseColor(int tag, bool fixed);
  // A width typed or stepped: into the document at once.
  void WidthChanged(TFloatRangeEdit* field);

  // A 40 x 8 sample of the colour for a colour button.
  static QPixmap ColorSample(std::int32_t color);

 private:
  TCircuitDocument& FDocument;
  TLinesControls FControls;
  bool FShowing = false;
};

}  // namespace tlm

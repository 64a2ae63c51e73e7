#pragma once
// The component list and the component commands: the list shown from the document (by kind,
// then in the order of the circuit), the buttons that apply to the selected row, and New,
// Edit, Delete and Variable through the dialog service as named changes.
#include <QObject>
#include <map>
#include <string>

#include "persistence/circuit_document.h"

class QAction;
class QPushButton;
class QTreeWidget;

namespace tlm {

struct TPartsControls {
  QTreeWidget* List = nullptr;
  QPushButton* Edit = nullptr;
  QPushButton* Delete = nullptr;
  QPushButton* Variable = nullptr;
  // The same commands in the menu, enabled as the buttons are.
  QAction* EditItem = nullptr;
  QAction* DeleteItem = nullptr;
  QAction* VariableItem = nullptr;
};

// A column of the list beside the values: the sensitivity of one measured quantity to each
// component's value. No column without a header.
struct TSensitivityColumn {
  std::string Header;
  std::string HeaderTip;             // which quantity of which curve
  std::map<int, std::string> Cells;  // by place in the circuit
  std::map<int, std::string> Tips;   // the same in words
  bool operator==(const TSensitivityColumn&) const = default;
};

class TPartsController : public QObject {
  Q_OBJECT
 public:
  TPartsController(TCircuitDocument& document, const TPartsControls& controls,
                   QObject* parent = nullptr);

  // The list anew. The selection moves to the component at `place` (one a command acted on),
  // else stays on the component it was on, else on the row where it was, else the first.
  void Show(int place = 0);
  // The value column of the component at `place`, in place (the selection stays).
  void ShowRow(int place);
  // Place of the component of the selected row in the circuit; 0 without a selection.
  int Selected() const;
  // Edit, Delete and Variable for the selected row.
  void UpdateButtons();
  // The sensitivity column after the values, kept while the list is shown anew; an empty one
  // takes it away.
  void ShowSensitivity(const TSensitivityColumn& column);
  const TSensitivityColumn& Sensitivity() const { return FSensitivity; }

  // The commands, each on the selected row but New: true when the command went to the
  // document (Edit and Variable: it changed the circuit). The list is then shown anew, the
  // component acted on selected.
  bool New();
  bool Edit();
  bool Delete();
  bool Variable();

 private:
  void FillSensitivity();

  TCircuitDocument& FDocument;
  TPartsControls FControls;
  TSensitivityColumn FSensitivity;
};

}  // namespace tlm

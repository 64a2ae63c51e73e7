// The data panel of the main window: description, component list and buttons, nodes.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/editorlimits.h"
#include "ui/fqmain.h"
#include "ui/partdlg.h"
#include "ui/qtext.h"
#include "ui/tolerancedlg.h"

namespace tlm {

namespace {

QString T(const char* text) { return Q(Tr(text)); }

std::string ValueText(double value) { return FloatToPrefixStr(value, 4); }

// " ±1 %" for a component with a tolerance of its own; nothing when it has its kind's.
std::string OwnToleranceText(const TPart& part) {
  if (!(part.Tolerance >= 0)) return {};
  return " " + SafeFormat(Tr("±%s %%"), {TolerancePercentText(part.Tolerance).toStdString()});
}

// The value column of R, L and C: the value with its own tolerance, then the variable values
// in brackets (the tolerance belongs to the fixed value).
std::string PartValueText(const TCircuit& c, int place) {
  std::string text = ValueText(c.Parts[place].Value) + OwnToleranceText(c.Parts[place]);
  if (place != c.VarNdx || c.VarValues.empty()) return text;
  // With "," as decimal separator the values are told apart by "; ".
  const char* joint = DecimalSeparator() == ',' ? "; " : ",";
  text += " (";
  for (std::size_t i = 0; i < c.VarValues.size(); ++i) {
    if (i > 0) text += joint;
    text += ValueText(c.VarValues[i]);
  }
  return text + ")";
}

QLineEdit* NodeField(QWidget* parent, const char* name, const char* text) {
  auto* field = new QLineEdit(QString::fromLatin1(text), parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00,00,00,00")) +
                         12);
  return field;
}

}  // namespace

QWidget* TMainForm::CreateDataPanel() {
  pnlData = new QWidget(this);
  pnlData->setObjectName(QStringLiteral("pnlData"));
  pnlData->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* panel = new QVBoxLayout(pnlData);
  panel->setContentsMargins(0, 0, 0, 0);

  gbCircuit = new QGroupBox(T("Circuit description"), pnlData);
  gbCircuit->setObjectName(QStringLiteral("gbCircuit"));
  auto* circuit = new QVBoxLayout(gbCircuit);
  edDescription = new QLineEdit(gbCircuit);
  edDescription->setObjectName(QStringLiteral("edDescription"));
  edDescription->setMaxLength(MaxNoteLength);
  circuit->addWidget(edDescription);
  auto* partsLabel = new QLabel(T("Components:"), gbCircuit);
  circuit->addWidget(partsLabel);

  lvParts = new QTreeWidget(gbCircuit);
  lvParts->setObjectName(QStringLiteral("lvParts"));
  lvParts->setRootIsDecorated(false);
  lvParts->setUniformRowHeights(true);
  lvParts->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvParts->setSelectionMode(QAbstractItemView::SingleSelection);
  lvParts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvParts->setHeaderLabels({T("Name"), T("Value"), T("Nodes")});
  const QFontMetrics fm = lvParts->fontMetrics();
  lvParts->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("OP00")) + 16);
  lvParts->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("4.700k (1.000k,2.200k)")));
  lvParts->header()->setStretchLastSection(false);
  lvParts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  lvParts->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  partsLabel->setBuddy(lvParts);
  circuit->addWidget(lvParts, 1);
  connect(lvParts, &QTreeWidget::itemSelectionChanged, this,
          [this] { Guarded([this] { lvPartsClick(); }); });
  connect(lvParts, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { btnEditClick(); }); });
  lvParts->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  const auto button = [&](const char* name, const char* caption, void (TMainForm::*slot)()) {
    auto* b = new QPushButton(T(caption), gbCircuit);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, slot] { Guarded([this, slot] { (this->*slot)(); }); });
    buttons->addWidget(b);
    return b;
  };
  btnNew = button("btnNew", "New", &TMainForm::btnNewClick);
  btnEdit = button("btnEdit", "Edit", &TMainForm::btnEditClick);
  btnDel = button("btnDel", "Delete", &TMainForm::btnDelClick);
  btnVar = button("btnVar", "Variable", &TMainForm::btnVarClick);
  circuit->addLayout(buttons);

  gbNodes = new QGroupBox(T("Nodes"), gbCircuit);
  gbNodes->setObjectName(QStringLiteral("gbNodes"));
  auto* nodes = new QHBoxLayout(gbNodes);
  const auto labelled = [&](const char* caption, QLineEdit* field) {
    auto* label = new QLabel(T(caption), gbNodes);
    label->setBuddy(field);
    nodes->addWidget(label);
    nodes->addWidget(field);
  };
  edInput = NodeField(gbNodes, "edInput", "1");
  edOutputs = NodeField(gbNodes, "edOutputs", "2");
  edRef = NodeField(gbNodes, "edRef", "0");
  edRef->setReadOnly(true);
  edRef->setFocusPolicy(Qt::ClickFocus);
  labelled("Input:", edInput);
  labelled("Outputs:", edOutputs);
  labelled("Ref.:", edRef);
  circuit->addWidget(gbNodes);

  btnShow = new QPushButton(T("Show"), gbCircuit);
  btnShow->setObjectName(QStringLiteral("btnShow"));
  btnShow->setToolTip(T("Update view"));
  btnShow->setAutoDefault(false);
  connect(btnShow, &QPushButton::clicked, this, [this] { Guarded([this] { btnShowClick(); }); });
  circuit->addWidget(btnShow);
  panel->addWidget(gbCircuit, 1);

  pcDiagram = new QTabWidget(pnlData);
  pcDiagram->setObjectName(QStringLiteral("pcDiagram"));
  pcDiagram->setDocumentMode(true);
  // On a small screen a page scrolls rather than squeezing its groups.
  const auto scrolled = [this](QWidget* content, const char* name) {
    auto* page = new QScrollArea(pcDiagram);
    page->setObjectName(QString::fromLatin1(name));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setWidget(content);
    page->setMinimumWidth(content->minimumSizeHint().width());
    return page;
  };
  tsFreq = scrolled(CreateBodePage(), "tsFreq");
  tsOk = scrolled(CreateNyquistPage(), "tsOk");
  tsLines = scrolled(CreateLinesPage(), "tsLines");
  pcDiagram->addTab(tsFreq, T("Bode plot"));
  pcDiagram->addTab(tsOk, T("Nyquist plot"));
  pcDiagram->addTab(tsLines, T("Lines"));
  connect(pcDiagram, &QTabWidget::currentChanged, this,
          [this] { Guarded([this] { pcDiagramChange(); }); });
  panel->addWidget(pcDiagram, 0);
  return pnlData;
}

int TMainForm::SelectedPart() const {
  const QList<QTreeWidgetItem*> selected = lvParts->selectedItems();
  if (selected.isEmpty()) return 0;
  return selected.front()->data(0, Qt::UserRole).toInt();
}

void TMainForm::ShowParts() {
  const TCircuit& c = FDocument.Data().Circuit;
  lvParts->setUpdatesEnabled(false);
  lvParts->clear();
  for (int typ = ptR; typ <= ptOP; ++typ) {
    for (int i = 1; i <= c.PartCount && i <= MaxParts; ++i) {
      const TPart& part = c.Parts[i];
      if (part.Typ != typ) continue;
      QStringList columns{Q(PartName(part))};
      if (part.Typ == ptOP) {
        // The list shows an amplifier's note, not its gain; an own tolerance is the gain's.
        std::string text = part.Desc;
        if (part.Tolerance >= 0) {
          if (!text.empty()) text += ", ";
          text +=
              SafeFormat(Tr("gain ±%s %%"), {TolerancePercentText(part.Tolerance).toStdString()});
        }
        columns << Q(text)
                << Q(std::to_string(part.KnP) + " | " + std::to_string(part.KnN) + " -> " +
                     std::to_string(part.KnO));
      } else {
        columns << Q(PartValueText(c, i))
                << Q(std::to_string(part.KnP) + " - " + std::to_string(part.KnN));
      }
      auto* row = new QTreeWidgetItem(lvParts, columns);
      row->setToolTip(1, columns[1]);
      row->setData(0, Qt::UserRole, i);
    }
  }
  lvParts->setUpdatesEnabled(true);
  if (lvParts->topLevelItemCount() > 0) lvParts->setCurrentItem(lvParts->topLevelItem(0));
  SetVarButton();
  // Typed nodes that were not read yet stay.
  if (!edInput->isModified()) edInput->setText(Q(std::to_string(c.InNode)));
  if (!edOutputs->isModified()) edOutputs->setText(Q(OutputNodesText(c)));
}

void TMainForm::SetVarButton() {
  const int place = SelectedPart();
  btnVar->setEnabled(CanBeVariable(FDocument.Data().Circuit, place));
  btnEdit->setEnabled(place > 0);
  btnDel->setEnabled(place > 0);
}

void TMainForm::lvPartsClick() { SetVarButton(); }

void TMainForm::lvPartsExit() { SetVarButton(); }

void TMainForm::btnNewClick() {
  if (!CanAddPart(FDocument.Data().Circuit)) {
    Dialogs().Error(kAppTitle, MaxPartsText());
    return;
  }
  TPart part = NewPart();
  if (!Dialogs().EditPart(part)) return;
  TPart named = part;
  named.Nr = NextPartNr(FDocument.Data().Circuit, part.Typ);
  FDocument.Change(Tr("New") + " " + PartName(named), chCircuit,
                   [&](TCircuitData& d) { return AddPart(d.Circuit, part); });
  ShowParts();
}

void TMainForm::btnEditClick() {
  const int place = SelectedPart();
  if (place <= 0) return;
  const TPart old = FDocument.Data().Circuit.Parts[place];
  TPart part = old;
  if (!Dialogs().EditPart(part)) return;
  const bool stored =
      FDocument.Change(Tr("Edit") + " " + PartName(old), chCircuit, [&](TCircuitData& d) {
        return ApplyPartEdit(d.Circuit, place, part, [](const TPart& was) {
          return Dialogs().Confirm(
              kAppTitle,
              SafeFormat(Tr("%s is variable. Its variable values do not fit another kind of "
                            "component and will be removed. Continue?"),
                         {PartName(was)}));
        });
      });
  if (!stored) return;
  ShowParts();
  UpdateView();
}

void TMainForm::btnVarClick() {
  const int place = SelectedPart();
  const TCircuit& c = FDocument.Data().Circuit;
  if (!CanBeVariable(c, place)) return;
  const TPart part = c.Parts[place];
  TVarArr values = VarValuesFor(c, place);
  if (!Dialogs().EditVarValues(part, values)) return;
  const bool stored =
      FDocument.Change(Tr("Variable") + " " + PartName(part), chCircuit,
                       [&](TCircuitData& d) { return SetVarValues(d.Circuit, place, values); });
  if (!stored) return;
  ShowParts();
  UpdateView();
}

void TMainForm::btnDelClick() {
  const int place = SelectedPart();
  if (place <= 0) return;
  const std::string name = PartName(FDocument.Data().Circuit.Parts[place]);
  if (!Dialogs().Confirm(kAppTitle, SafeFormat(Tr("Remove %s from circuit?"), {name}))) return;
  FDocument.Change(Tr("Delete") + " " + name, chCircuit,
                   [place](TCircuitData& d) { return DeletePart(d.Circuit, place); });
  ShowParts();
}

void TMainForm::ShowPartRow(int place) {
  for (int i = 0; i < lvParts->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvParts->topLevelItem(i);
    if (row->data(0, Qt::UserRole).toInt() != place) continue;
    // The whole list anew would move the selection to the first row.
    const QString text = Q(PartValueText(FDocument.Data().Circuit, place));
    if (FDocument.Data().Circuit.Parts[place].Typ != ptOP) {
      row->setText(1, text);
      row->setToolTip(1, text);
    }
    return;
  }
}

}  // namespace tlm

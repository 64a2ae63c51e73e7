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

#include "env/translate.h"
#include "ui/editorlimits.h"
#include "ui/field_table.h"
#include "ui/fqmain.h"
#include "ui/parts_controller.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// Room for four two-digit nodes with their commas, which is the longest list the outputs take, as
// node numbers go up to 25. All three node fields share this width.
QLineEdit* NodeField(QWidget* parent, const char* name, const char* text) {
  auto* field = new QLineEdit(QString::fromLatin1(text), parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00,00,00,00")) +
                         12);
  return field;
}

}  // namespace

// Builds the panel from top to bottom: the circuit group with its list, buttons and nodes, then
// the tabs. It also creates the pages of the tabs, and so the controls on them. The fields,
// buttons and tabs are kept in members that the other methods use, so this must run before
// BindFields.
QWidget* TMainForm::CreateDataPanel() {
  pnlData = new QWidget(this);
  pnlData->setObjectName(QStringLiteral("pnlData"));
  // The panel may be narrower than its preferred width but does not grow beyond it, so extra width
  // of the window goes to its neighbours.
  pnlData->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto* panel = new QVBoxLayout(pnlData);
  panel->setContentsMargins(0, 0, 0, 0);

  gbCircuit = new QGroupBox(T("Circuit description"), pnlData);
  gbCircuit->setObjectName(QStringLiteral("gbCircuit"));
  auto* circuit = new QVBoxLayout(gbCircuit);
  edDescription = new QLineEdit(gbCircuit);
  edDescription->setObjectName(QStringLiteral("edDescription"));
  edDescription->setMaxLength(MaxNoteLength);
  edDescription->setToolTip(
      T("The circuit's description, any text: the title line of the diagram."));
  circuit->addWidget(edDescription);
  auto* partsLabel = new QLabel(T("Components:"), gbCircuit);
  circuit->addWidget(partsLabel);

  lvParts = new QTreeWidget(gbCircuit);
  lvParts->setObjectName(QStringLiteral("lvParts"));
  lvParts->setRootIsDecorated(false);
  // Lets the list measure one row for all of them, which holds only while every row has the same
  // height.
  lvParts->setUniformRowHeights(true);
  lvParts->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvParts->setSelectionMode(QAbstractItemView::SingleSelection);
  lvParts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvParts->setHeaderLabels({T("Name"), T("Value"), T("Nodes")});
  const QFontMetrics fm = lvParts->fontMetrics();
  lvParts->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("OP00")) + 16);
  lvParts->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("4.700k (1.000k,2.200k)")));
  // Switched off so that the Value column can take the spare width while Nodes stays as wide as
  // its contents.
  lvParts->header()->setStretchLastSection(false);
  lvParts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  lvParts->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  partsLabel->setBuddy(lvParts);
  // Room for eight rows at least, measured on a row of the list's own font and style.
  {
    // An empty list has no row to measure, so one is put in for a moment; deleting it takes it out
    // of the list again. With a header of 24 pixels, rows of 18 and a frame of 1, the least height
    // is 24 + 144 + 2 = 170. The signals are connected further down, so the handlers do not notice
    // this row.
    auto* probe = new QTreeWidgetItem(lvParts, {QStringLiteral("R1")});
    const int row = lvParts->sizeHintForRow(0);
    delete probe;
    lvParts->setMinimumHeight(lvParts->header()->sizeHint().height() + 8 * row +
                              2 * lvParts->frameWidth());
  }
  // The only stretch within the group: extra height goes to the list.
  circuit->addWidget(lvParts, 1);
  connect(lvParts, &QTreeWidget::itemSelectionChanged, this,
          [this] { Guarded([this] { lvPartsClick(); }); });
  connect(lvParts, &QTreeWidget::itemDoubleClicked, this,
          [this] { Command([this] { btnEditClick(); }); });
  // The window gets the list's events before the list does.
  lvParts->installEventFilter(this);
  // The action must have been made before the panel is built.
  lvParts->addAction(ItemPartDelete);

  auto* buttons = new QHBoxLayout;
  // Makes a button that runs a method of the window through Command. The method pointer is
  // captured by value, since it is needed long after this helper has returned.
  const auto button = [&](const char* name, const QString& caption, void (TMainForm::*slot)()) {
    auto* b = new QPushButton(caption, gbCircuit);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, slot] { Command([this, slot] { (this->*slot)(); }); });
    buttons->addWidget(b);
    return b;
  };
  btnNew = button("btnNew", T("New"), &TMainForm::btnNewClick);
  btnEdit = button("btnEdit", T("Edit"), &TMainForm::btnEditClick);
  btnDel = button("btnDel", T("Delete"), &TMainForm::btnDelClick);
  btnVar = button("btnVar", T("Variable"), &TMainForm::btnVarClick);
  circuit->addLayout(buttons);

  gbNodes = new QGroupBox(T("Nodes"), gbCircuit);
  gbNodes->setObjectName(QStringLiteral("gbNodes"));
  auto* nodes = new QHBoxLayout(gbNodes);
  // Each call adds a label and its field at the right end of the row, so the order of the calls is
  // the order on the screen.
  const auto labelled = [&](const QString& caption, QLineEdit* field) {
    auto* label = new QLabel(caption, gbNodes);
    label->setBuddy(field);
    nodes->addWidget(label);
    nodes->addWidget(field);
  };
  edInput = NodeField(gbNodes, "edInput", "1");
  edOutputs = NodeField(gbNodes, "edOutputs", "2");
  edRef = NodeField(gbNodes, "edRef", "0");
  edRef->setReadOnly(true);
  // The Tab key passes over the field, but a click still reaches it, so its text can be selected
  // and copied.
  edRef->setFocusPolicy(Qt::ClickFocus);
  // It looks as read-only as it is.
  edRef->setFrame(false);
  // The background takes the colour of the window around it instead of that of an input field.
  QPalette flat = edRef->palette();
  flat.setColor(QPalette::Base, flat.color(QPalette::Window));
  edRef->setPalette(flat);
  edRef->setToolTip(
      T("Ref.: the reference node, always node 0: every voltage is measured "
        "against it, and the input is driven against it."));
  labelled(T("Input:"), edInput);
  labelled(T("Outputs:"), edOutputs);
  labelled(T("Ref.:"), edRef);
  circuit->addWidget(gbNodes);

  btnShow = new QPushButton(T("Show"), gbCircuit);
  btnShow->setObjectName(QStringLiteral("btnShow"));
  btnShow->setToolTip(T("Update view"));
  btnShow->setAutoDefault(false);
  connect(btnShow, &QPushButton::clicked, this, [this] { Command([this] { btnShowClick(); }); });
  circuit->addWidget(btnShow);
  // The stretch of 1 here against 0 for the tabs below gives all spare height to the circuit
  // group.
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
    // There is no sideways scroll bar, so the page is kept at least as wide as its content needs;
    // otherwise the right edge could be cut off without a way to reach it.
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area becomes the parent of the content, which was created as a child of the
    // window.
    page->setWidget(content);
    page->setMinimumWidth(content->minimumSizeHint().width());
    return page;
  };
  tsFreq = scrolled(CreateBodePage(), "tsFreq");
  tsOk = scrolled(CreateNyquistPage(), "tsOk");
  tsLines = scrolled(CreateLinesPage(), "tsLines");
  // The order of the tabs matters: OutputData turns the index of the current tab into the kind of
  // diagram, with 0 for the Bode plot, 1 for the Nyquist plot and 2 for the lines.
  pcDiagram->addTab(tsFreq, T("Bode plot"));
  pcDiagram->addTab(tsOk, T("Nyquist plot"));
  pcDiagram->addTab(tsLines, T("Lines"));
  // Connected after the tabs are in, because adding the first one to an empty tab widget already
  // changes the current index and would run the handler during building.
  connect(pcDiagram, &QTabWidget::currentChanged, this,
          [this] { Guarded([this] { pcDiagramChange(); }); });
  panel->addWidget(pcDiagram, 0);
  return pnlData;
}

int TMainForm::SelectedPart() const { return FParts->Selected(); }

void TMainForm::ShowParts() {
  FParts->Show();
  // Typed nodes that were not read yet stay.
  FFields->ShowUntyped({edInput, edOutputs});
}

// Selecting a row and leaving the list both end in the same refresh, so the buttons follow what is
// selected now.
void TMainForm::lvPartsClick() { FParts->UpdateButtons(); }

void TMainForm::lvPartsExit() { FParts->UpdateButtons(); }

void TMainForm::btnNewClick() {
  // The calculation is noted before the command runs, as the command may replace it, and is handed
  // on afterwards. When the command returns false, nothing is calculated. Edit, Variable and
  // Delete follow the same order.
  const TCalculationPtr before = FCalculator.Current();
  if (FParts->New()) CalculateAfterCommand(before);
}

void TMainForm::btnEditClick() {
  const TCalculationPtr before = FCalculator.Current();
  if (FParts->Edit()) CalculateAfterCommand(before);
}

void TMainForm::btnVarClick() {
  const TCalculationPtr before = FCalculator.Current();
  if (FParts->Variable()) CalculateAfterCommand(before);
}

void TMainForm::btnDelClick() {
  const TCalculationPtr before = FCalculator.Current();
  if (FParts->Delete()) CalculateAfterCommand(before);
}

}  // namespace tlm

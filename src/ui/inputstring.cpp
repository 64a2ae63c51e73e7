#include "ui/inputstring.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "env/translate.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/selectdlg.h"

namespace tlm {

namespace {

// Design sizes at 96 dpi.
constexpr int kDesignWidth = 301;
constexpr int kDesignHeight = 96;
constexpr int kMargin = 8;
constexpr int kSuffixWidth = 40;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Descriptions carry component names from circuit files; a tool tip takes anything that
// looks like markup as markup, so such text goes in escaped.
QString PlainHint(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

QPointer<TInputStringDialog>& RunningDialog() {
  static QPointer<TInputStringDialog> dialog;
  return dialog;
}

TInputTextHook& Hook() {
  static TInputTextHook hook;
  return hook;
}

}  // namespace

TInputStringDialog::TInputStringDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(Q(TrDomain("dialogs", "Edit text")));
  Descriptor = new QLabel(this);
  Descriptor->setTextFormat(Qt::PlainText);
  TextFeld = new QLineEdit(this);
  SuffixText = new QLabel(this);
  SuffixText->setTextFormat(Qt::PlainText);
  SuffixText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  OKBtn = new QPushButton(Q(TrDomain("dialogs", "OK")), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Q(TrDomain("dialogs", "Cancel")), this);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  Descriptor->setBuddy(TextFeld);
  setTabOrder(TextFeld, OKBtn);
  setTabOrder(OKBtn, CancelBtn);
  resize(Scaled(kDesignWidth), Scaled(kDesignHeight));
  defWidth = width();
}

int TInputStringDialog::Scaled(int n) const { return ScaleForMonitor(n, this); }

int TInputStringDialog::FieldSpare() const { return 3 * Scaled(kMargin) + Scaled(kSuffixWidth); }

// The field grows with the dialog; the suffix and the buttons keep to the right edge.
void TInputStringDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width();
  const int m = Scaled(kMargin);
  const int suffix = Scaled(kSuffixWidth);
  Descriptor->setGeometry(m, m, w - 2 * m, Scaled(16));
  TextFeld->setGeometry(m, Scaled(26), w - FieldSpare(), Scaled(22));
  SuffixText->setGeometry(w - m - suffix, Scaled(26), suffix, Scaled(22));
  const int bw = Scaled(kButtonWidth), bh = Scaled(kButtonHeight), top = Scaled(60);
  CancelBtn->setGeometry(w - m - bw, top, bw, bh);
  OKBtn->setGeometry(w - m - bw - Scaled(6) - bw, top, bw, bh);
}

void TInputStringDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepOnWorkArea(this);
}

bool TInputStringDialog::Execute(QPoint APos, const std::string& Titel, const std::string& Desc,
                                 const std::string& Suffix, std::string& AText) {
  SetFormPosition(this, APos, false);
  if (!Titel.empty()) setWindowTitle(Q(Titel));
  Descriptor->setText(Q(Desc));
  SuffixText->setText(Q(Suffix));
  TextFeld->setText(Q(AText));
  TextFeld->setToolTip(PlainHint(Q(Desc)));
  TextFeld->selectAll();
  TextFeld->setFocus();

  // Widen so that the whole text fits into the field, not only into the dialog; never wider
  // than the work area. The field is laid out only once the dialog is shown, so its room
  // comes from the layout rule.
  int wanted = TextWidthInFont(AText, TextFeld->font()) + Scaled(20) + FieldSpare();
  if (QScreen* monitor = screen())
    wanted = std::min(wanted, monitor->availableGeometry().width() - Scaled(40));
  resize(std::max(wanted, defWidth), height());

  if (exec() != QDialog::Accepted) return false;
  AText = TextFeld->text().toStdString();
  return true;
}

bool InputText(QPoint APos, const std::string& Titel, const std::string& Desc,
               const std::string& Suffix, std::string& AText) {
  if (Hook()) {
    TInputTextRequest request{Titel.empty() ? TrDomain("dialogs", "Edit text") : Titel, Desc,
                              Suffix};
    std::string text = AText;
    if (!Hook()(request, text)) return false;
    AText = std::move(text);
    return true;
  }
  // Owned here, so it goes however exec() ends; RunningDialog() follows it as a QPointer.
  const auto dialog = std::make_unique<TInputStringDialog>();
  RunningDialog() = dialog.get();
  return dialog->Execute(APos, Titel, Desc, Suffix, AText);
}

bool InputText(QPoint APos, const std::string& Titel, const std::string& Desc, std::string& AText) {
  return InputText(APos, Titel, Desc, "", AText);
}

TInputTextHook SetInputTextHook(TInputTextHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

}  // namespace tlm

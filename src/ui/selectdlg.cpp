/*
 * Shows a message with a free choice of buttons, an optional check box and a cancel button, and
 * answers with a number. ShowSelectDialog hands the request to an installed hook or runs a
 * temporary dialog, whose Execute stores the request, builds the window through FormShow and turns
 * the clicked button's tag into the answer. Geometry and preselection are worked out in functions
 * that touch no widgets themselves. FormShow depends on the screen chosen before it, and the
 * positioning follows the size it sets.
 */
#include "ui/selectdlg.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "env/translate.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

// The lines of a text; a line break is CR LF or LF.
QStringList Lines(const std::string& text) {
  QStringList lines = Q(text).split(QLatin1Char('\n'));
  // Splitting at LF leaves the CR of a CR LF at the line's end, where it would be measured and
  // displayed with the text.
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return lines;
}

QString DisplayText(const std::string& text) { return Lines(text).join(QLatin1Char('\n')); }

// Breaks a text into lines that fit the width, at spaces; a word longer than the width keeps
// a line of its own.
QString WrapToWidth(const QString& text, const QFontMetrics& fm, int width) {
  // Runs of spaces shrink to one, and an empty paragraph still yields an empty line. With a width
  // of 50, words 20 and 25 wide and a space of 3 fit together (48); a further word of 30 would
  // make 81 and starts the next line.
  QStringList out;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
        out << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    out << line;
  }
  return out.join(QLatin1Char('\n'));
}

QStyle::StandardPixmap IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
      return QStyle::SP_MessageBoxCritical;
    case mtInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      return QStyle::SP_MessageBoxQuestion;
  }
}

// A QPointer becomes null by itself when the dialog is deleted, so ShowSelectDialog need not reset
// it.
QPointer<TSelectDialog>& RunningDialog() {
  static QPointer<TSelectDialog> dialog;
  return dialog;
}

TSelectDialogHook& Hook() {
  static TSelectDialogHook hook;
  return hook;
}

}  // namespace

int MaxLineWidth(const std::string& text, const QFontMetrics& canvas) {
  int widest = 0;
  for (const QString& line : Lines(text)) widest = std::max(widest, canvas.horizontalAdvance(line));
  return widest;
}

// Counting bytes works for UTF-8, since no multibyte character contains the LF byte. An empty text
// has one line, in agreement with Lines().
int LineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

int TextWidthInFont(const std::string& text, const QFont& font) {
  return QFontMetrics(font).horizontalAdvance(Q(text));
}

// Works downwards from caption to option box to button rows. At 96 dpi with default buttons the
// client width is at least 70 + 3 * 105 = 385, which leaves 385 - 50 - 10 = 325 for the message; a
// bold line of 300 counts as 375 and widens the window to 50 + 375 + 10 = 435.
TSelectLayout LayoutSelectDialog(const TSelectLayoutInput& in) {
  const auto S = [&](int n) { return ScaleForDpi(n, in.dpi); };
  TSelectLayout out;
  const int bw = S(in.buttonWidth > 0 ? in.buttonWidth : 105);
  out.buttonWidth = bw;
  const int L = S(50), M = S(10), G = S(5);
  const int W = S(70) + 3 * bw;

  // Bold text is measured in the regular font and allowed a quarter more.
  const int tw = in.bold ? in.captionWidth * 5 / 4 : in.captionWidth;
  const int lh = in.fontHeight * 12 / 10;
  const int captionHeight = M + std::max(1, in.lineCount) * lh;
  if (W - L - M > tw) {
    out.caption = QRect(L, in.captionTop, W - L - M, captionHeight);
    out.clientWidth = W;
  } else {
    out.caption = QRect(L, in.captionTop, tw, captionHeight);
    out.clientWidth = L + tw + M;
  }

  const int bh = in.fontHeight * 24 / 10;
  const int rp = bh * 30 / 26;
  int y = out.caption.y() + out.caption.height() + 2 * M;

  if (in.optionHeight) {
    const int width = out.clientWidth - L - M;
    const int height = in.optionHeight(width);
    // The box starts M / 2 above y while y moves on by its full height, so a gap of M / 2 remains
    // before the buttons.
    out.option = QRect(L, y - M / 2, width, height);
    y += height;
  }

  const int count = std::max(0, in.captionCount);
  const int k = count + 1;
  // k includes the cancel button. Dividing k - 1 leaves one to three buttons for the last row, so
  // it is not empty: 4 captions give k = 5, one full row and 2 left; 2 captions give k = 3, no
  // full row and 3 left.
  const int fullRows = (k - 1) / 3;
  const int lastRow = k - 3 * fullRows;
  const int x0 = out.clientWidth - 3 * (bw + G) - G;
  const auto place = [&](int index, int column) {
    TSelectButtonPlace button;
    button.rect = QRect(x0 + column * (bw + 5), y, bw, bh);
    button.cancel = index == k - 1;
    // A cancel button beside others gives -1; alone it gives 0.
    button.tag = button.cancel ? (count > 0 ? -1 : 0) : index;
    out.buttons.push_back(button);
  };
  for (int row = 0; row < fullRows; ++row) {
    for (int j = 0; j < 3; ++j) place(3 * row + j, j);
    y += rp;
  }
  // A short last row is aligned right: two buttons take columns 1 and 2, so cancel stands in the
  // last column.
  for (int j = 0; j < lastRow; ++j) place(3 * fullRows + j, 3 - lastRow + j);
  out.clientHeight = y + rp + G;
  return out;
}

// The low byte picks a button and 256 ticks the option: 258 means button 2 with the option ticked.
// Negative numbers and indexes beyond the captions choose the cancel button, so the focus can
// index the button list directly.
TPreSelection ResolvePreSelection(int preSelection, int captionCount) {
  TPreSelection out;
  out.optionTicked = preSelection > 0 && (preSelection & 256) != 0;
  int focus = preSelection;
  if (focus > 0) focus &= 0xFF;
  if (focus > captionCount) focus = -1;
  out.focus = focus < 0 ? captionCount : focus;
  return out;
}

TSelectDialog::TSelectDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  imgIcon = new QLabel(this);
  stCaption = new QLabel(this);
  stCaption->setTextFormat(Qt::PlainText);
  stCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stCaption->setFocusPolicy(Qt::NoFocus);
  cbOption = new QCheckBox(this);
  cbOption->hide();
}

void TSelectDialog::ClearButtons() {
  for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it) delete *it;
  Buttons.clear();
}

// Fonts come first, then the layout, then the widgets: the option text is measured in the check
// box's font, and its height must be known before the buttons below it can be placed.
void TSelectDialog::FormShow() {
  const int dpi = MonitorDpi(screen());
  QFont base(QStringLiteral("Tahoma"));
  base.setPixelSize(ScaleForDpi(11, dpi));
  setFont(base);
  QFont captionFont = base;
  captionFont.setBold(FCaptionFormat & cfBold);
  captionFont.setItalic(FCaptionFormat & cfItalic);
  captionFont.setUnderline(FCaptionFormat & cfUnderline);
  captionFont.setStrikeOut(FCaptionFormat & cfStrikeOut);
  stCaption->setFont(captionFont);

  TSelectLayoutInput in;
  in.dpi = dpi;
  in.buttonWidth = FBw;
  in.captionWidth = MaxLineWidth(FCaption, QFontMetrics(base));
  in.bold = captionFont.bold();
  in.lineCount = LineCount(FCaption);
  in.fontHeight = captionFont.pixelSize();
  in.captionTop = ScaleForDpi(10, dpi);
  in.captionCount = static_cast<int>(FButtons.size());
  if (!FOption.empty()) {
    in.optionHeight = [this](int width) {
      const int indicator =
          style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, cbOption) +
          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, cbOption);
      // Besides answering the height, this sets the wrapped text, so that the size hint counts the
      // broken lines.
      cbOption->setText(WrapToWidth(Q(FOption), cbOption->fontMetrics(), width - indicator - 4));
      return cbOption->sizeHint().height();
    };
  }
  const TSelectLayout layout = LayoutSelectDialog(in);
  FBw = layout.buttonWidth;

  imgIcon->setGeometry(ScaleForDpi(10, dpi), ScaleForDpi(10, dpi), ScaleForDpi(32, dpi),
                       ScaleForDpi(32, dpi));
  stCaption->setText(DisplayText(FCaption));
  stCaption->setGeometry(layout.caption);

  const TPreSelection pre = ResolvePreSelection(FPreSel, in.captionCount);
  cbOption->setChecked(false);
  if (!FOption.empty()) {
    cbOption->setGeometry(layout.option);
    cbOption->setChecked(pre.optionTicked);
    cbOption->show();
  } else {
    cbOption->hide();
  }

  ClearButtons();
  for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
    const TSelectButtonPlace& place = layout.buttons[i];
    auto* button = new QPushButton(this);
    button->setGeometry(place.rect);
    button->setProperty("Tag", place.tag);
    if (place.cancel)
      button->setText(FDefault.empty() ? Q(TrDomain("dialogs", "Cancel")) : Q(FDefault));
    else
      button->setText(Q(FButtons[i]));
    // Captured by value, since the click comes after FormShow has returned and its layout is gone.
    const int tag = place.tag;
    connect(button, &QPushButton::clicked, this, [this, tag] {
      Selection = tag;
      accept();
    });
    button->show();
    Buttons.push_back(button);
  }
  setFixedSize(layout.clientWidth, layout.clientHeight);

  // Stays -1 when the close box ends exec(), as only a button's click handler changes it.
  Selection = -1;
  Buttons[pre.focus]->setFocus();
}

int TSelectDialog::Execute(QPoint APos, const std::string& ATitle, const std::string& ACaption,
                           TMsgDlgType DlgType, TCaptionStyles ACaptionFormat,
                           const TButtonArray& AButtons, const std::string& AOption,
                           int ButtonWidth, int PreSelection, const std::string& DefaultButton) {
  setWindowTitle(Q(ATitle.empty() ? DefaultDialogTitle(DlgType) : ATitle));
  FCaption = ACaption;
  FOption = AOption;
  FDefault = DefaultButton;
  FButtons = AButtons;
  FBw = ButtonWidth;
  FPreSel = PreSelection;

  FCaptionFormat = ACaptionFormat;

  if (DlgType == mtCustom) {
    imgIcon->hide();
  } else {
    imgIcon->setPixmap(style()->standardIcon(IconOf(DlgType)).pixmap(32, 32));
    imgIcon->show();
  }

  // FormShow scales by the dialog's screen, so the screen is set first; where screenAt() finds
  // none, the dialog keeps its present one.
  if (QScreen* monitor = IsCenterPos(APos) ? ActiveMonitor() : QGuiApplication::screenAt(APos))
    setScreen(monitor);
  FormShow();
  SetFormPosition(this, APos, false);
  KeepOnWorkArea(this);
  exec();

  int result = Selection;
  // With the option ticked, button 1 gives 257. A result of -1 is left alone, so a cancelled
  // dialog does not report the option.
  if (result >= 0 && cbOption->isChecked()) result += 256;
  ClearButtons();
  return result;
}

void TSelectDialog::keyPressEvent(QKeyEvent* event) {
  // Esc acts as the cancel button, so that a lone cancel button answers 0 as when clicked.
  if (event->matches(QKeySequence::Cancel) && !Buttons.empty()) {
    // The layout puts cancel last, so back() is that button, and its click handler sets Selection.
    Buttons.back()->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int ShowSelectDialog(const std::string& ATitle, const std::string& ACaption, TMsgDlgType DlgType,
                     TCaptionStyles ACaptionFormat, const TButtonArray& AButtons,
                     const std::string& AOption, int ButtonWidth, int PreSelection,
                     const std::string& DefaultButton) {
  if (Hook()) {
    TSelectRequest request{ATitle.empty() ? DefaultDialogTitle(DlgType) : ATitle,
                           ACaption,
                           DlgType,
                           ACaptionFormat,
                           AButtons,
                           AOption,
                           ButtonWidth,
                           PreSelection,
                           DefaultButton};
    return Hook()(request);
  }
  // Owned here, so it goes however exec() ends; RunningDialog() follows it as a QPointer.
  const auto dialog = std::make_unique<TSelectDialog>();
  RunningDialog() = dialog.get();
  return dialog->Execute(MainFormCenterPos, ATitle, ACaption, DlgType, ACaptionFormat, AButtons,
                         AOption, ButtonWidth, PreSelection, DefaultButton);
}

// Handing back the replaced hook lets TScopedHook restore it, so nested guards unwind in order.
TSelectDialogHook SetSelectDialogHook(TSelectDialogHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

}  // namespace tlm

// The family of curves in the window and the Diagram menu's choices of how the page is drawn:
// the screen names the family, print, export and copy do when "Curve labels on the page" is
// on; "Equal scale" and the Lines page's shades are undoable changes drawn at once; the
// read-out names the curve under the pointer and Up/Down step a marker through the family.
#include "ui/view_options_controller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include "core/analysis_helpers.h"
#include "persistence/circuitfile.h"
#include "ui/fqmain_diagram.h"
#include "ui/window_fixture.h"

namespace tlm {
namespace {

// An RC low pass with R1 = 1k variable over 4.7k and 330 (listed out of order).
class FamilyWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
    TCircuitData data;
    data.Circuit = test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    data.Circuit.VarNdx = 1;
    data.Circuit.VarValues = {4.7e3, 330};
    std::string message;
    ASSERT_TRUE(SaveCircuit(File("family.nwd"), data, message)) << message;
    ASSERT_NO_FATAL_FAILURE(StartDrawn(File("family.nwd")));
  }
  TDiagramView* View() const { return form->GrafikFeld; }
  // Triggers a Diagram menu item as a click in the menu does.
  void Choose(QAction* item) {
    ASSERT_TRUE(form->findChild<QMenu*>("miDiagram")->actions().contains(item));
    item->trigger();
    Drawn();
  }
  const TResults& Results() const { return *form->Calculator().Current()->Results; }
};

TEST_F(FamilyWindowTest, TheScreenNamesTheFamilyAndThePageWhenAsked) {
  const TDiagramData& shown = View()->Data();
  EXPECT_EQ(shown.Family.Component, "R1");
  EXPECT_EQ(shown.Family.Values, (std::vector<double>{4.7e3, 330}));
  EXPECT_TRUE(shown.CurveLabels);
  EXPECT_TRUE(shown.Legend);
  // The page as print, export and copy draw it: the family known, its names only when asked.
  EXPECT_EQ(form->OutputData().Family, shown.Family);
  EXPECT_FALSE(form->OutputData().CurveLabels);
  EXPECT_FALSE(form->ItemPageLabels->isChecked());

  Choose(form->ItemPageLabels);
  EXPECT_TRUE(Doc().Data().PageLabels);
  EXPECT_TRUE(form->OutputData().CurveLabels);
  EXPECT_TRUE(form->OutputData().Legend);
  EXPECT_TRUE(Doc().DataModified());
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Curve labels on the page");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Doc().Data().PageLabels);
  EXPECT_FALSE(form->ItemPageLabels->isChecked()) << "the item follows the undo";
  EXPECT_FALSE(form->OutputData().CurveLabels);
  QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(form->ItemPageLabels->isChecked());
  // Stored with the circuit and read back by the next load.
  std::string message;
  ASSERT_TRUE(form->Document().Save(File("labels.nwd"), false, message)) << message;
  form->NewCircuit();
  EXPECT_FALSE(form->ItemPageLabels->isChecked());
  form->StartWith(File("labels.nwd"));
  EXPECT_TRUE(form->ItemPageLabels->isChecked());
}

TEST_F(FamilyWindowTest, EqualScaleAndTheShadesAreDrawnAtOnceAndUndoable) {
  form->pcDiagram->setCurrentIndex(1);
  Drawn();
  const int calculations = form->Calculator().CalculationCount();
  Choose(form->ItemEqualScale);
  EXPECT_TRUE(Doc().Data().Scales.EqualScale);
  EXPECT_TRUE(View()->Data().Scales.EqualScale) << "drawn without Show";
  EXPECT_EQ(form->Calculator().CalculationCount(), calculations);
  EXPECT_EQ(form->ItemUndo->text().toStdString(), "&Undo Equal scale");
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  Drawn();
  EXPECT_FALSE(View()->Data().Scales.EqualScale);
  EXPECT_FALSE(form->ItemEqualScale->isChecked());

  form->pcDiagram->setCurrentIndex(2);
  QTest::mouseClick(form->cbShades, Qt::LeftButton, {}, QPoint(6, form->cbShades->height() / 2));
  Drawn();
  EXPECT_TRUE(Doc().Data().Lines.Shades);
  EXPECT_TRUE(View()->Data().Lines.Shades);
  // Light to dark in the order of the values: 330 lighter than 4.7k.
  const auto brightness = [](TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + (c >> 16); };
  EXPECT_GT(brightness(CurveColor(View()->Data(), 1, 2)),
            brightness(CurveColor(View()->Data(), 1, 1)));
  QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(Doc().Data().Lines.Shades);
  EXPECT_FALSE(form->cbShades->isChecked());
}

// The read-out names the curve under the pointer by its value, and Up/Down take a pinned
// marker through the family in the order of the values: 330, 1k (R1's own), 4.7k.
TEST_F(FamilyWindowTest, TheReadOutNamesTheCurveAndUpDownStepThroughTheFamily) {
  const TDiagramPanel amp = View()->Panels()[0];
  const auto height = [&](int variant, int i) {
    return amp.ToPlot(Results().Freq[i], DecibelOf(Results().Ampl[CurveIndex(variant, 1)].Data[i]));
  };
  // Just above the 330 curve, the highest at this frequency.
  TFPoint at = height(2, 300);
  at.Y += 0.05;
  const QPoint pixel = View()->DevicePixelOf(at);
  test::MovePointer(View(), pixel);
  const std::vector<std::string> lines = ReadoutLines(View()->Readout());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].ends_with("\u25B8 330")) << lines[0];
  QTest::mouseClick(View(), Qt::LeftButton, {}, pixel);
  ASSERT_EQ(View()->Markers().Pinned().size(), 1u);
  const auto marked = [&] {
    const TReadout& m = View()->Markers().Pinned().back();
    return m.Curves.at(m.Nearest).Variant;
  };
  EXPECT_EQ(marked(), 2);
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(marked(), 0);
  const TReadout& marker = View()->Markers().Pinned().back();
  EXPECT_NEAR(marker.Cross.Y, height(0, marker.Point).Y, 1e-9) << "on the curve it names";
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(marked(), 1);
  EXPECT_TRUE(ReadoutBoxLines(View()->Readout(), View()->Markers())[0].ends_with("\u25B8 4.7k"));
  QTest::keyClick(View(), Qt::Key_Up);
  EXPECT_EQ(marked(), 1) << "the family ends there";
  QTest::keyClick(View(), Qt::Key_Down);
  EXPECT_EQ(marked(), 0);
}

}  // namespace
}  // namespace tlm

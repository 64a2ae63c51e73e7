// The LaTeX form of the transfer functions against the closed forms of textbook circuits.
#include "analysis/polezero_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;

// The equation lines of the LaTeX text, the environment and comments left out.
std::vector<std::string> Equations(const std::string& latex) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < latex.size()) {
    const std::size_t end = latex.find('\n', at);
    const std::string line = latex.substr(at, end - at);
    at = end == std::string::npos ? latex.size() : end + 1;
    if (line.empty() || line[0] == '%' || line[0] == '\\') continue;
    lines.push_back(line);
  }
  return lines;
}

std::string Latex(const TCircuit& c) { return TransferLatex(c, CircuitTransfer(c)); }

// Each closed form as the text must spell it: real roots as (s + a), pairs as quadratics,
// zeros at the origin as powers of s, a gain that reads as 1 left out, large and small numbers
// with their power of ten.
TEST(TransferLatex, TextbookCircuitsInTheirClosedForms) {
  constexpr double R = 1e3, C = 1e-6, L = 0.1;
  const struct {
    const char* name;
    TCircuit circuit;
    const char* equation;
  } cases[] = {
      {"RC low pass: 1000 / (s + 1000)",
       MakeCircuit({{ptR, 1, 2, 0, R}, {ptC, 2, 0, 0, C}}, 1, {2}),
       R"(H_{2}(s) &= \frac{1000}{(s + 1000)})"},
      {"RC high pass: s / (s + 1000)", MakeCircuit({{ptC, 1, 2, 0, C}, {ptR, 2, 0, 0, R}}, 1, {2}),
       R"(H_{2}(s) &= \frac{s}{(s + 1000)})"},
      // R/L s / (s^2 + R/L s + 1/LC) across R, Q = 3.16.
      {"series RLC across R",
       MakeCircuit({{ptL, 1, 2, 0, L}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, 100}}, 1, {3}),
       R"(H_{3}(s) &= 1000\,\frac{s}{(s^{2} + 1000\,s + 1\cdot 10^{7})})"},
      // LC s^2 / (LC s^2 + RC s + 1) across L.
      {"series RLC across L",
       MakeCircuit({{ptR, 1, 2, 0, 100}, {ptC, 2, 3, 0, C}, {ptL, 3, 0, 0, L}}, 1, {3}),
       R"(H_{3}(s) &= \frac{s^{2}}{(s^{2} + 1000\,s + 1\cdot 10^{7})})"},
      // Zeros at ±j/RC, poles at (−2 ± √3)/RC.
      {"twin-T notch", test::TwinTNotchCircuit(),
       R"(H_{4}(s) &= \frac{(s^{2} + 1\cdot 10^{8})}{(s + 2679.491924)\,(s + 37320.50808)})"},
      // A slow low pass: 1 / RC of 1e-4.
      {"small numbers", MakeCircuit({{ptR, 1, 2, 0, 1e6}, {ptC, 2, 0, 0, 0.01}}, 1, {2}),
       R"(H_{2}(s) &= \frac{1\cdot 10^{-4}}{(s + 1\cdot 10^{-4})})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Equations(Latex(c.circuit)), std::vector<std::string>{c.equation});
  }
}

// An inverting amplifier has a negative gain; an output that nothing reaches is 0; several
// outputs share one align block, each named by its node.
TEST(TransferLatex, SignsVanishingOutputsAndSeveralOutputs) {
  // R1 from the input to the inverting input 2, R2 back from the output 3; node 4 is free.
  const TCircuit c = MakeCircuit(
      {{ptR, 1, 2, 0, 1e3}, {ptR, 2, 3, 0, 10e3}, {ptOP, 0, 2, 3, 1e5, 10}, {ptR, 4, 0, 0, 1e3}}, 1,
      {3, 4});
  const std::vector<std::string> lines = Equations(Latex(c));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(R"(H_{3}(s) &= -)", 0), 0u) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(R"( \\)")) << "rows of one block are joined";
  EXPECT_EQ(lines[1], R"(H_{4}(s) &= 0)");
}

// One align block per variant, named with the variable component's value in a comment; a
// variant that cannot be calculated is named as such. The numbers keep "." whatever the
// decimal separator of the window, the comments take it.
TEST(TransferLatex, VariantsAreNamedAndNumbersKeepTheirPoint) {
  SetDecimalSeparator(',');
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-6}}, 1, {2});
  c.VarNdx = 1;
  c.VarValues = {1.5e3, 2.2e3};
  std::vector<TVariantTransfer> all = CircuitTransfer(c);
  all[2] = TVariantTransfer{2, false, {}, {}};
  const std::string latex = TransferLatex(c, all);
  SetDecimalSeparator(0);
  EXPECT_NE(latex.find("% variant 0 (R1 = 1 k\u03A9)\n\\begin{align*}\n"), std::string::npos)
      << latex;
  EXPECT_NE(latex.find("% variant 1 (R1 = 1,5 k\u03A9)\n"), std::string::npos) << latex;
  EXPECT_NE(latex.find(R"(H_{2}(s) &= \frac{666.6666667}{(s + 666.6666667)})"), std::string::npos)
      << latex;
  EXPECT_TRUE(latex.ends_with("% variant 2 (R1 = 2,2 k\u03A9) cannot be calculated\n")) << latex;
  EXPECT_EQ(Equations(latex).size(), 2u);
}

}  // namespace
}  // namespace tlm

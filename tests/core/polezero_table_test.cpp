// The transfer functions as the measurements window lists, copies and saves them.
#include "analysis/polezero_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

using test::MakeCircuit;

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, sep);) cells.push_back(cell);
  if (!line.empty() && line.back() == sep) cells.emplace_back();
  return cells;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The series RLC band pass across R: H(s) = (R/L) s / (s² + (R/L) s + 1/(LC)), a pair of poles
// at f0 with Q = √(L/C) / R and a zero at the origin (on the jω axis: no Q), for the resistor's
// own value and a variable one.
TEST(PoleZeroTable, TheBandPassLinesAgainstItsClosedForm) {
  SetDecimalSeparator('.');
  constexpr double R = 100, L = 10e-3, C = 1e-6;
  TCircuit c = MakeCircuit({{ptL, 1, 2, 0, L}, {ptC, 2, 3, 0, C}, {ptR, 3, 0, 0, R}}, 1, {3});
  c.VarNdx = 3;
  c.VarValues = {50};
  c.VarCount = 1;
  const std::vector<TVariantTransfer> all = CircuitTransfer(c);

  const std::vector<std::string> csv = Lines(TransferCsv(c, all));
  ASSERT_EQ(csv.size(), 1u + 2 * 4u);  // per variant: two poles, the gain, one zero
  EXPECT_EQ(csv[0], "variant,variable_value,output,node,kind,re,im,f_hz,q,k");
  const double f0 = 1 / (2 * std::numbers::pi * std::sqrt(L * C));
  for (int v = 0; v <= 1; ++v) {
    SCOPED_TRACE(v);
    const double r = v == 0 ? R : 50;
    const std::vector<std::string> pole = Split(csv[1 + 4 * v], ',');
    ASSERT_EQ(pole.size(), 10u);
    EXPECT_EQ(pole[0], std::to_string(v));
    EXPECT_EQ(std::stod(pole[1]), r);
    EXPECT_EQ(pole[2] + pole[3], "") << "a pole belongs to every output";
    EXPECT_EQ(pole[4], "pole");
    EXPECT_GT(std::stod(pole[6]), 0) << "the one with Im > 0 first";
    EXPECT_NEAR(std::stod(pole[7]), f0, 1e-9 * f0);
    EXPECT_NEAR(std::stod(pole[8]), std::sqrt(L / C) / r, 1e-9 * std::sqrt(L / C) / r);
    EXPECT_EQ(pole[9], "");
    const std::vector<std::string> gain = Split(csv[3 + 4 * v], ',');
    EXPECT_EQ(gain[2] + "," + gain[3] + "," + gain[4], "1,3,k");
    EXPECT_NEAR(std::stod(gain[9]), r / L, 1e-9 * r / L);
    const std::vector<std::string> zero = Split(csv[4 + 4 * v], ',');
    EXPECT_EQ(zero[4], "zero");
    EXPECT_EQ(std::stod(zero[7]), 0.0);
    EXPECT_EQ(zero[8], "") << "no Q on the jω axis";
  }

  // The copy: translated names, the user's separator, "—" for no Q.
  const std::vector<std::string> tab = Lines(TransferTabText(c, all, ','));
  ASSERT_EQ(tab.size(), csv.size());
  EXPECT_EQ(tab[0], "Curve\tKind\tRe (1/s)\tIm (1/s)\tf (Hz)\tQ\tk");
  EXPECT_EQ(Split(tab[1], '\t')[0], "All outputs, R1 = 100 \u03A9");
  EXPECT_EQ(Split(tab[1], '\t')[1], "Pole");
  EXPECT_NE(Split(tab[1], '\t')[4].find(','), std::string::npos);
  EXPECT_EQ(Split(tab[7], '\t')[0], "Output 1, R1 = 50 \u03A9");
  EXPECT_EQ(Split(tab[8], '\t')[5], "\u2014");
  SetDecimalSeparator(0);
}

// A variant that cannot be solved has no lines; a circuit without a variable component no
// value column.
TEST(PoleZeroTable, UnsolvedVariantsAndPlainCircuits) {
  TCircuit c = MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
  std::vector<TVariantTransfer> all = CircuitTransfer(c);
  const std::vector<std::string> csv = Lines(TransferCsv(c, all));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[1].rfind("0,,,,pole,-10000,0,", 0), 0u) << csv[1];
  all.push_back({1, false, {}, {}});
  EXPECT_EQ(RootLines(all).size(), 2u);
}

}  // namespace
}  // namespace tlm

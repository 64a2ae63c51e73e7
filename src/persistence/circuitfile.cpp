#include "persistence/circuitfile.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "env/inifile.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/textutils.h"
#include "env/translate.h"

namespace tlm {

namespace {

constexpr int kFloatDigits = 5;

constexpr const char* kGlobal = "Global";
constexpr const char* kMultiVal = "MultiVal";
constexpr const char* kFixLine = "FixLine";
constexpr const char* kVarLine = "VarLine";
constexpr const char* kLowerSection = "Phase";
constexpr const char* kLowerKey = "LowerPanel";
constexpr const char* kPoleUnitKey = "PoleUnit";
constexpr const char* kEqualScaleSection = "RealPart";
constexpr const char* kEqualScaleKey = "EqualScale";
constexpr const char* kTolerance = "Tolerance";
constexpr const char* kDiagram = "Diagram";
constexpr const char* kPageLabelsKey = "CurveLabels";
constexpr const char* kShadesKey = "Shades";
// The order is that of the indices of KindPercent; reader and writer both pair the two by
// position.
constexpr const char* kKindToleranceKeys[4] = {"Resistors", "Inductors", "Capacitors",
                                               "Amplifiers"};

// Reader and writer build their numbered names with these helpers, so the two sides cannot drift
// apart. Numbering starts at 1.
std::string PartSection(int i) { return "Part" + IntToZeroStr(i, 2); }
std::string VarValueKey(int i) { return "Value" + IntToZeroStr(i, 2); }
std::string ColorKey(int k) { return "Color" + std::to_string(k); }

// Long values from damaged files would swamp the message box.
std::string Shortened(std::string text) {
  constexpr std::size_t kMax = 60;
  if (text.size() <= kMax) return text;
  // The cut moves back while it points at a UTF-8 continuation byte, so no character is split.
  // With a three-byte character starting at byte 59, byte 60 is a continuation byte, the cut falls
  // to 59 and the character is dropped whole.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "...";
}

// Saving checks the written keys with the reader, so that no file is written that could
// not be loaded again.
enum class TReadPurpose { rpLoad, rpSaveCheck };

// Both patterns take the same five arguments in the same order, so one argument list serves them.
// The value is fetched again as raw text, because the message must show what stands in the file
// and not a parsed or default number.
std::string RefusalMessage(const TIniFile& ini, std::string_view section, std::string_view key,
                           std::string_view allowed, TReadPurpose purpose) {
  const std::string pattern =
      purpose == TReadPurpose::rpLoad
          ? Tr("The file \"%s\" cannot be loaded: \"%s\" in section [%s] has the value \"%s\" "
               "(allowed: %s).")
          : Tr("The file \"%s\" is not saved, it could not be loaded again: \"%s\" in section "
               "[%s] has the value \"%s\" (allowed: %s).");
  return SafeFormat(pattern, {ini.FileName(), key, section,
                              Shortened(ini.ReadString(section, key, "")), allowed});
}

std::string RangeText(int lo, int hi) { return std::to_string(lo) + " ... " + std::to_string(hi); }

// Reads the keys of one file, stopping at the first value it must refuse.
class TCircuitReader {
 public:
  // The reader keeps references to both the ini object and the message, so they must outlive it.
  TCircuitReader(const TIniFile& ini, std::string& message,
                 TReadPurpose purpose = TReadPurpose::rpLoad)
      : FIni(ini), FMessage(message), FPurpose(purpose) {}

  bool Failed() const { return FFailed; }

  // An integer with a default for a missing key; a value that is no integer, or one outside
  // lo ... hi, refuses the file (the result is then `def`).
  int Integer(std::string_view section, std::string_view key, int def, int lo, int hi) {
    return Checked(section, key, def, lo, hi, RangeText(lo, hi));
  }

  // Any integer that fits.
  int Integer(std::string_view section, std::string_view key, int def) {
    return Checked(section, key, def, std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max(), Tr("a whole number"));
  }

  // The first refusal wins: later ones return at once, so the message names the earliest fault and
  // not one that follows from it.
  void Refuse(std::string_view section, std::string_view key, std::string_view allowed) {
    if (FFailed) return;
    FFailed = true;
    FMessage = RefusalMessage(FIni, section, key, allowed, FPurpose);
  }

  // Numbers are written with the user's separator; files from a machine with the other one
  // load as well, since the written numbers never group their digits. Prefix letters, "nan",
  // "inf" and numbers beyond the double range refuse the file.
  double Float(std::string_view section, std::string_view key, double def) {
    if (FFailed || !FIni.ValueExists(section, key)) return def;
    const std::string text = FIni.ReadString(section, key, "");
    // The user's separator is tried first, then the point, then the comma. Where the user's comma
    // does not fit "4.7E3", the second pass reads it with the point as 4700.
    for (char sep : {DecimalSeparator(), '.', ','}) {
      double value = 0;
      if (TryStrToDouble(text, value, sep) && std::isfinite(value)) return value;
    }
    Refuse(section, key, Tr("a decimal number such as 4.7E3"));
    return def;
  }

  // A per-cent tolerance, 0 ... 99; a missing key gives `def`.
  double Percent(std::string_view section, std::string_view key, double def) {
    // The missing key is handled here and not left to Float, because `def` may lie outside the
    // range. ReadParts passes -1 for "no tolerance of its own", which the range test below would
    // refuse.
    if (FFailed || !FIni.ValueExists(section, key)) return def;
    const double value = Float(section, key, def);
    if (value >= 0 && value <= MaxTolerancePercent) return value;
    // When Float has already refused the text, this call has no effect and Float's message stays.
    Refuse(section, key, "0 ... 99");
    return def;
  }

  // A section or key that a complete file has; the first one missing refuses the file.
  void Require(std::string_view section, std::initializer_list<std::string_view> keys) {
    if (FFailed) return;
    // The section is tested before its keys, so a file cut off between two components is reported
    // by the missing section and not by the first key in it.
    if (!FIni.SectionExists(section)) {
      FFailed = true;
      FMessage = SafeFormat(Tr("The file \"%s\" cannot be loaded: it is incomplete, section "
                               "[%s] is missing."),
                            {FIni.FileName(), section});
      return;
    }
    for (std::string_view key : keys) {
      if (FIni.ValueExists(section, key)) continue;
      FFailed = true;
      FMessage = SafeFormat(Tr("The file \"%s\" cannot be loaded: it is incomplete, \"%s\" "
                               "is missing in section [%s]."),
                            {FIni.FileName(), key, section});
      return;
    }
  }

  const TIniFile& Ini() const { return FIni; }

 private:
  int Checked(std::string_view section, std::string_view key, int def, int lo, int hi,
              std::string_view allowed) {
    // The default is returned without a range check; lo and hi apply to values found in the file.
    if (FFailed || !FIni.ValueExists(section, key)) return def;
    int value = def;
    if (TIniFile::TryParseInteger(FIni.ReadString(section, key, ""), value) && value >= lo &&
        value <= hi)
      return value;
    Refuse(section, key, allowed);
    return def;
  }

  const TIniFile& FIni;
  std::string& FMessage;
  TReadPurpose FPurpose;
  bool FFailed = false;
};

void ReadGlobal(TCircuitReader& r, TCircuit& c) {
  const TIniFile& ini = r.Ini();
  c.Description = ini.ReadString(kGlobal, "Description", "");
  // The upper limit matters beyond the message: ReadParts uses this count to index c.Parts.
  c.PartCount = r.Integer(kGlobal, "PartCount", 0, 0, MaxParts);
  c.InNode = r.Integer(kGlobal, "InputNode", 1, 0, MaxNode);
  if (r.Failed()) return;
  // What was read up to a fault stays ("3,x" gives node 3).
  SetOutputNodes(c, ini.ReadString(kGlobal, "OutputNode", "2"));
  // The count is tested before the loop, which keeps k within 1 ... MaxOutNodes when OutNodes is
  // indexed.
  if (c.ONodeCount > MaxOutNodes) {
    r.Refuse(kGlobal, "OutputNode", Tr("at most 4 nodes"));
    return;
  }
  for (int k = 1; k <= c.ONodeCount; ++k) {
    if (c.OutNodes[k] < 0 || c.OutNodes[k] > MaxNode) {
      r.Refuse(kGlobal, "OutputNode", RangeText(0, MaxNode));
      return;
    }
  }
}

// Fills Parts from index 1 and stops after the component in which a value was refused. Defaults
// given here for Type, NodeP, NodeN and Value do not make those keys optional: RequireComplete
// refuses the file later if one is absent.
void ReadParts(TCircuitReader& r, TCircuit& c) {
  for (int i = 1; i <= c.PartCount && !r.Failed(); ++i) {
    const std::string sec = PartSection(i);
    TPart& p = c.Parts[i];
    // The range ptR ... ptOP is checked before the cast, so no unknown component type gets into
    // the circuit.
    p.Typ = static_cast<TPartType>(r.Integer(sec, "Type", ptR, ptR, ptOP));
    p.Nr = r.Integer(sec, "Number", 1);
    p.KnP = r.Integer(sec, "NodeP", 0, 0, MaxNode);
    p.KnN = r.Integer(sec, "NodeN", 0, 0, MaxNode);
    p.KnO = r.Integer(sec, "NodeO", 0, 0, MaxNode);
    p.Desc = r.Ini().ReadString(sec, "Description", "");
    p.Value = r.Float(sec, "Value", 1000.0);
    p.Freq = r.Float(sec, "CoFreq", DefaultPartFreq);
    // A negative tolerance means that the component has none of its own; WriteCircuit expresses
    // the same by leaving out the key.
    p.Tolerance = r.Percent(sec, kTolerance, -1.0);
  }
}

// The present fields of `t` serve as defaults. ReadCircuitFor passes a fresh object, so a file
// without the section gives TToleranceSettings{}, the very state for which WriteTolerances erases
// the section.
void ReadTolerances(TCircuitReader& r, TToleranceSettings& t) {
  for (int k = 0; k < 4; ++k)
    t.KindPercent[k] = r.Percent(kTolerance, kKindToleranceKeys[k], t.KindPercent[k]);
  t.Method = static_cast<TToleranceMethod>(
      r.Integer(kTolerance, "Method", t.Method, tmMonteCarlo, tmWorstCase));
  t.Law = static_cast<TDeviationLaw>(
      r.Integer(kTolerance, "Distribution", t.Law, dlUniform, dlGaussian));
  t.Runs = r.Integer(kTolerance, "Runs", t.Runs, MinToleranceRuns, MaxToleranceRuns);
  t.Seed = static_cast<std::uint32_t>(
      r.Integer(kTolerance, "Seed", static_cast<int>(t.Seed), 0, MaxToleranceSeed));
  t.ShowBand = r.Integer(kTolerance, "ShowBand", t.ShowBand, 0, 1) != 0;
}

void ReadMultiVal(TCircuitReader& r, TCircuit& c) {
  c.VarNdx = r.Integer(kMultiVal, "Index", 0, 0, MaxParts);
  // The count is limited before it sizes the vector, so a damaged number cannot ask for a huge
  // allocation.
  const int count = r.Integer(kMultiVal, "Count", 0, 0, MaxVarValues);
  if (r.Failed()) return;
  c.VarValues.assign(count, 0.0);
  for (int i = 1; i <= count; ++i)
    c.VarValues[i - 1] = r.Float(kMultiVal, VarValueKey(i), 100.0 * i);
  // VarCount is set together with the size of VarValues. A missing value has a placeholder by now,
  // such as 300 for the third, but RequireComplete still refuses the file.
  c.VarCount = count;
}

// After the values, so that a bad value is named before a missing one. A file cut off
// inside its last component would otherwise compute without it.
void RequireComplete(TCircuitReader& r, const TCircuit& c) {
  // The loops run over the counts that were read, so a file with neither PartCount nor Count
  // passes and loads with the defaults.
  for (int i = 1; i <= c.PartCount; ++i)
    r.Require(PartSection(i), {"Type", "NodeP", "NodeN", "Value"});
  for (int i = 1; i <= c.VarCount; ++i) r.Require(kMultiVal, {VarValueKey(i)});
}

// The values passed in are the defaults for missing keys. Colors are counted from 1, both in the
// array and in the key names.
void ReadLine(TCircuitReader& r, const char* section, std::int32_t& style, std::int32_t& width,
              TColorArr& colors) {
  // The plot engine takes 16-bit styles and widths.
  style = static_cast<std::int16_t>(r.Integer(section, "Style", style));
  width = static_cast<std::int16_t>(r.Integer(section, "Width", width));
  for (int k = 1; k <= MaxOutNodes; ++k) colors[k] = r.Integer(section, ColorKey(k), colors[k]);
}

void WriteLine(TIniFile& ini, const char* section, std::int32_t style, std::int32_t width,
               const TColorArr& colors) {
  ini.WriteInteger(section, "Style", style);
  ini.WriteInteger(section, "Width", width);
  for (int k = 1; k <= MaxOutNodes; ++k) ini.WriteInteger(section, ColorKey(k), colors[k]);
}

// Values are written with the digits it takes to read back the same number, so that saving
// never rounds what a file or the user gave; values of 5 digits or fewer read as before.
void WriteFloat(TIniFile& ini, std::string_view section, std::string_view key, double value) {
  ini.WriteString(section, key, FloatToExactNormStr(value, kFloatDigits));
}

void WriteTolerances(TIniFile& ini, const TToleranceSettings& t) {
  // Files without tolerances stay as they were.
  if (t == TToleranceSettings{}) {
    // The ini object may hold settings from an earlier save. Merely skipping the writes would
    // bring them back at the next load.
    ini.EraseSection(kTolerance);
    return;
  }
  for (int k = 0; k < 4; ++k) WriteFloat(ini, kTolerance, kKindToleranceKeys[k], t.KindPercent[k]);
  ini.WriteInteger(kTolerance, "Method", t.Method);
  ini.WriteInteger(kTolerance, "Distribution", t.Law);
  ini.WriteInteger(kTolerance, "Runs", t.Runs);
  ini.WriteInteger(kTolerance, "Seed", static_cast<int>(t.Seed));
  // The reader takes this key as an integer from 0 to 1, so the written form has to stay numeric.
  ini.WriteBool(kTolerance, "ShowBand", t.ShowBand);
}

// The order must match ScaleSections, since both are used with the same index: 2 is ScPhase here
// and "Phase" there. A swap on one side would load one axis into another.
TScale& ScaleOf(TScales& s, int i) {
  TScale* all[5] = {&s.ScFreq, &s.ScAmpl, &s.ScPhase, &s.ScReal, &s.ScImag};
  return *all[i];
}

// The cast is there to share the table above; nothing is written through it, and the result is
// const again.
const TScale& ScaleOf(const TScales& s, int i) { return ScaleOf(const_cast<TScales&>(s), i); }

bool ReadScaleFor(const TIniFile& Ini, std::string_view Section, TScale& Scale,
                  std::string& Message, TReadPurpose purpose) {
  TCircuitReader r(Ini, Message, purpose);
  // Works on a copy, so that a refusal at the last key does not leave `Scale` half changed.
  TScale s = Scale;
  s.Auto = r.Integer(Section, "AutoScale", Scale.Auto) != 0;
  s.Mode = static_cast<TScaleMode>(r.Integer(Section, "ScaleType", Scale.Mode, scLin, scdB));
  s.SBeg = r.Float(Section, "ScaleFrom", Scale.SBeg);
  s.SEnd = r.Float(Section, "ScaleTo", Scale.SEnd);
  if (r.Failed()) return false;
  Scale = s;
  return true;
}

bool IsCircuitSection(const std::string& name) {
  const std::string lower = AsciiLower(name);
  if (lower.size() > 4 && lower.compare(0, 4, "part") == 0 &&
      std::all_of(lower.begin() + 4, lower.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  for (const char* known : {kGlobal, kMultiVal, kFixLine, kVarLine, kTolerance, kDiagram})
    if (lower == AsciiLower(known)) return true;
  return std::any_of(std::begin(ScaleSections), std::end(ScaleSections),
                     [&](const char* scale) { return lower == AsciiLower(scale); });
}

bool ReadCircuitFor(const TIniFile& Ini, TCircuitData& Data, std::string& Message,
                    TReadPurpose purpose) {
  // Any other file (a text, random bytes, an empty file, UTF-16) would read as the empty
  // circuit, every key missing.
  const std::vector<std::string> sections = Ini.Sections();
  if (std::none_of(sections.begin(), sections.end(), IsCircuitSection)) {
    Message = SafeFormat(Tr("\"%s\" is not a circuit file: it has none of the sections of one."),
                         {Ini.FileName()});
    return false;
  }
  TCircuitData d;
  TCircuitReader r(Ini, Message, purpose);
  ReadGlobal(r, d.Circuit);
  if (!r.Failed()) ReadParts(r, d.Circuit);
  if (!r.Failed()) ReadMultiVal(r, d.Circuit);
  if (!r.Failed()) ReadTolerances(r, d.Tolerances);
  if (r.Failed()) return false;
  for (int i = 0; i < 5; ++i)
    if (!ReadScaleFor(Ini, ScaleSections[i], ScaleOf(d.Scales, i), Message, purpose)) return false;
  ReadLine(r, kFixLine, d.Lines.CvFixStyle, d.Lines.CvFixWidth, d.Lines.CvFixColors);
  ReadLine(r, kVarLine, d.Lines.CvVarStyle, d.Lines.CvVarWidth, d.Lines.CvVarColors);
  d.Lines.Shades = r.Integer(kVarLine, kShadesKey, 0) != 0;
  d.PageLabels = r.Integer(kDiagram, kPageLabelsKey, 0) != 0;
  // A number this program does not know, from a later one, shows the phase.
  const int lower = r.Integer(kLowerSection, kLowerKey, lpPhase);
  d.Lower = lower == lpGroupDelay || lower == lpPoles ? static_cast<TLowerPanel>(lower) : lpPhase;
  d.PoleUnit =
      r.Integer(kLowerSection, kPoleUnitKey, puHertz) == puRadPerSecond ? puRadPerSecond : puHertz;
  d.Scales.EqualScale = r.Integer(kEqualScaleSection, kEqualScaleKey, 0) != 0;
  RequireComplete(r, d.Circuit);
  if (r.Failed()) return false;
  Data = std::move(d);
  return true;
}

}  // namespace

bool ReadScale(const TIniFile& Ini, std::string_view Section, TScale& Scale, std::string& Message) {
  return ReadScaleFor(Ini, Section, Scale, Message, TReadPurpose::rpLoad);
}

namespace {

// Derived limits are the last calculation's, worked out again after loading: their digits
// would only make the file longer.
void WriteScaleKeys(TIniFile& Ini, std::string_view Section, const TScale& Scale, bool Derived) {
  Ini.WriteBool(Section, "AutoScale", Scale.Auto);
  Ini.WriteInteger(Section, "ScaleType", Scale.Mode);
  if (Derived) {
    Ini.WriteString(Section, "ScaleFrom", FloatToFileNormStr(Scale.SBeg, kFloatDigits));
    Ini.WriteString(Section, "ScaleTo", FloatToFileNormStr(Scale.SEnd, kFloatDigits));
  } else {
    WriteFloat(Ini, Section, "ScaleFrom", Scale.SBeg);
    WriteFloat(Ini, Section, "ScaleTo", Scale.SEnd);
  }
}

}  // namespace

void WriteScale(TIniFile& Ini, std::string_view Section, const TScale& Scale) {
  WriteScaleKeys(Ini, Section, Scale, false);
}

bool ReadCircuit(const TIniFile& Ini, TCircuitData& Data, std::string& Message) {
  return ReadCircuitFor(Ini, Data, Message, TReadPurpose::rpLoad);
}

void WriteCircuit(TIniFile& Ini, const TCircuitData& Data) {
  const TCircuit& c = Data.Circuit;
  const int count = std::clamp<int>(c.PartCount, 0, MaxParts);
  Ini.WriteString(kGlobal, "Description", c.Description);
  Ini.WriteInteger(kGlobal, "PartCount", count);
  Ini.WriteInteger(kGlobal, "InputNode", c.InNode);
  Ini.WriteString(kGlobal, "OutputNode", OutputNodesText(c));
  for (int i = 1; i <= count; ++i) {
    const std::string sec = PartSection(i);
    const TPart& p = c.Parts[i];
    Ini.WriteInteger(sec, "Type", p.Typ);
    Ini.WriteInteger(sec, "Number", p.Nr);
    Ini.WriteInteger(sec, "NodeP", p.KnP);
    Ini.WriteInteger(sec, "NodeN", p.KnN);
    Ini.WriteInteger(sec, "NodeO", p.KnO);
    Ini.WriteString(sec, "Description", p.Desc);
    WriteFloat(Ini, sec, "Value", p.Value);
    WriteFloat(Ini, sec, "CoFreq", p.Freq);
    if (p.Tolerance >= 0) {
      WriteFloat(Ini, sec, kTolerance, p.Tolerance);
    } else {
      Ini.DeleteKey(sec, kTolerance);
    }
  }
  Ini.WriteInteger(kMultiVal, "Index", c.VarNdx);
  Ini.WriteInteger(kMultiVal, "Count", static_cast<int>(c.VarValues.size()));
  for (std::size_t i = 0; i < c.VarValues.size(); ++i)
    WriteFloat(Ini, kMultiVal, VarValueKey(static_cast<int>(i) + 1), c.VarValues[i]);
  // The calculation sets the limits of the automatic value axes; those of the frequency axis
  // are the user's, whatever its AutoScale says.
  for (int i = 0; i < 5; ++i) {
    const TScale& scale = ScaleOf(Data.Scales, i);
    WriteScaleKeys(Ini, ScaleSections[i], scale, i > 0 && scale.Auto);
  }
  const TLineSettings& l = Data.Lines;
  WriteLine(Ini, kFixLine, l.CvFixStyle, l.CvFixWidth, l.CvFixColors);
  WriteLine(Ini, kVarLine, l.CvVarStyle, l.CvVarWidth, l.CvVarColors);
  // The choices below are written only when set, so that files without them stay as they are.
  if (l.Shades)
    Ini.WriteInteger(kVarLine, kShadesKey, 1);
  else
    Ini.DeleteKey(kVarLine, kShadesKey);
  if (Data.PageLabels) {
    Ini.WriteInteger(kDiagram, kPageLabelsKey, 1);
  } else if (Ini.ValueExists(kDiagram, kPageLabelsKey)) {
    Ini.DeleteKey(kDiagram, kPageLabelsKey);
    if (Ini.SectionKeys(kDiagram).empty()) Ini.EraseSection(kDiagram);
  }
  // Only written when it differs from what a file without it means.
  if (Data.Lower != lpPhase)
    Ini.WriteInteger(kLowerSection, kLowerKey, Data.Lower);
  else
    Ini.DeleteKey(kLowerSection, kLowerKey);
  if (Data.PoleUnit != puHertz)
    Ini.WriteInteger(kLowerSection, kPoleUnitKey, Data.PoleUnit);
  else
    Ini.DeleteKey(kLowerSection, kPoleUnitKey);
  if (Data.Scales.EqualScale)
    Ini.WriteInteger(kEqualScaleSection, kEqualScaleKey, 1);
  else
    Ini.DeleteKey(kEqualScaleSection, kEqualScaleKey);
  WriteTolerances(Ini, Data.Tolerances);
}

bool LoadCircuit(const std::string& FileName, TCircuitData& Data, std::string& Message,
                 bool* NotFound, std::optional<TFileStamp>* Stamp) {
  if (NotFound) *NotFound = false;
  try {
    std::error_code ec;
    const bool exists = !FileName.empty() && std::filesystem::exists(FileName, ec);
    if (ec) {
      Message = CannotReadMessage(FileName, ec.message());
      return false;
    }
    if (!exists) {
      Message = SafeFormat(Tr("File \"%s\" not found!"), {FileName});
      if (NotFound) *NotFound = true;
      return false;
    }
    std::string bytes;
    if (!ReadTextFileBytes(FileName, bytes, Message)) return false;
    TIniFile ini(FileName);
    ini.SetBytes(bytes);
    if (!ReadCircuit(ini, Data, Message)) return false;
    if (Stamp) *Stamp = StampFile(FileName, bytes);
    return true;
  } catch (const std::exception& e) {
    Message = CannotReadMessage(FileName, e.what());
    return false;
  }
}

bool SaveCircuit(const std::string& FileName, const TCircuitData& Data, std::string& Message,
                 std::optional<TFileStamp>* Stamp) {
  try {
    TIniFile ini(FileName);
    if (!ini.Load(Message)) return false;
    WriteCircuit(ini, Data);
    // The main window accepts any number in its node fields.
    TCircuitData check;
    if (!ReadCircuitFor(ini, check, Message, TReadPurpose::rpSaveCheck)) return false;
    if (!ini.UpdateFile(Message)) return false;
    if (Stamp) *Stamp = StampFile(FileName, ini.Bytes());
    return true;
  } catch (const std::exception& e) {
    Message = CannotWriteMessage(FileName, e.what());
    return false;
  }
}

}  // namespace tlm

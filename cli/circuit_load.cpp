/*
 * Reads a circuit and its five scales from an ini file into a TLoadedCircuit. LoadCircuitFile
 * fills a fresh object section by section, with a default for each absent key, and moves it to the
 * caller only at the end. A load that returns false therefore leaves the caller's circuit as it
 * was.
 */
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <string>

#include "cli_support.h"
#include "env/translate.h"
#include "persistence/inifile.h"

namespace tlm::cli {

namespace {

// Stop-gap reader until the circuit file module is merged.
double ReadFloat(const TIniFile& ini, std::string_view section, std::string_view key, double def) {
  std::string text = ini.ReadString(section, key, "");
  for (char& c : text)
    if (c == ',') c = '.';
  double value = def;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "4,7" gives 4.7, while "12k", an empty text or "1.000,5" (two
  // points after the replacement) give def.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() ? value : def;
}

// The scale's present values serve as defaults, so an absent key changes nothing.
void ReadScale(const TIniFile& ini, std::string_view section, TScale& scale) {
  scale.Auto = ini.ReadBool(section, "AutoScale", scale.Auto);
  scale.Mode = static_cast<TScaleMode>(ini.ReadInteger(section, "ScaleType", scale.Mode));
  scale.SBeg = ReadFloat(ini, section, "ScaleFrom", scale.SBeg);
  scale.SEnd = ReadFloat(ini, section, "ScaleTo", scale.SEnd);
}

// Pads to two digits for the section and key names: 7 gives "07", 12 gives "12", 100 stays "100".
std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

}  // namespace

bool LoadCircuitFile(const std::string& fileName, TLoadedCircuit& loaded, std::string& error) {
  if (!QFileInfo::exists(QString::fromStdString(fileName))) {
    error = FormatText(Tr("File \"%1\" not found!"), {fileName});
    return false;
  }
  TIniFile ini(fileName);
  if (!ini.Load(error)) return false;
  TLoadedCircuit fresh;
  TCircuit& c = fresh.Circuit;
  c.Description = ini.ReadString("Global", "Description", "");
  c.PartCount = ini.ReadInteger("Global", "PartCount", 0);
  // Has to precede the loop below, which uses the count to index Parts from 1.
  if (c.PartCount < 0 || c.PartCount > MaxParts) {
    error = "PartCount";
    return false;
  }
  c.InNode = ini.ReadInteger("Global", "InputNode", 1);
  SetOutputNodes(c, ini.ReadString("Global", "OutputNode", "2"));
  for (int i = 1; i <= c.PartCount; ++i) {
    const std::string s = "Part" + Two(i);
    TPart& p = c.Parts[i];
    p.Typ = static_cast<TPartType>(ini.ReadInteger(s, "Type", 0) & 0xFF);
    p.Nr = ini.ReadInteger(s, "Number", 1);
    p.KnP = ini.ReadInteger(s, "NodeP", 0);
    p.KnN = ini.ReadInteger(s, "NodeN", 0);
    p.KnO = ini.ReadInteger(s, "NodeO", 0);
    p.Desc = ini.ReadString(s, "Description", "");
    p.Value = ReadFloat(ini, s, "Value", 1000);
    p.Freq = ReadFloat(ini, s, "CoFreq", 20);
  }
  c.VarNdx = ini.ReadInteger("MultiVal", "Index", 0);
  const int count = ini.ReadInteger("MultiVal", "Count", 0);
  // At most 100 values are read, whatever Count says; an absent Value03 becomes 300.
  for (int i = 1; i <= count && i <= 100; ++i)
    c.VarValues.push_back(ReadFloat(ini, "MultiVal", "Value" + Two(i), 100.0 * i));
  ReadScale(ini, "Frequency", fresh.Scales.ScFreq);
  ReadScale(ini, "Amplitude", fresh.Scales.ScAmpl);
  ReadScale(ini, "Phase", fresh.Scales.ScPhase);
  ReadScale(ini, "RealPart", fresh.Scales.ScReal);
  ReadScale(ini, "ImagPart", fresh.Scales.ScImag);
  loaded = std::move(fresh);
  return true;
}

}  // namespace tlm::cli

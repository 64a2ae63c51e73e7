#pragma once
// Circuit files (".nwd"): the circuit, its note text, the five axis scalings and the line
// settings of the curves in an ini-style text file. Results are not stored; a loaded
// circuit is calculated again by the caller.
#include <optional>
#include <string>
#include <string_view>

#include "analysis/circuit.h"
#include "analysis/group_delay.h"
#include "analysis/line_settings.h"
#include "analysis/polezero.h"
#include "analysis/results.h"
#include "analysis/tolerance.h"
#include "persistence/file_stamp.h"

namespace tlm {

class TIniFile;

// Everything a circuit file holds; a default value is the empty circuit.
struct TCircuitData {
  TCircuit Circuit;  // Description is the note text
  TScales Scales;
  TLineSettings Lines;
  TLowerPanel Lower = lpPhase;  // "LowerPanel" in [Phase]; 1 the group delay, 2 the poles
  // "PoleUnit" in [Phase], written only for rad/s (1): the axes of the map of poles and zeros.
  TPoleUnit PoleUnit = puHertz;
  // Section "Tolerance", written only when it differs from the defaults; the components'
  // own tolerances are the key "Tolerance" of their sections.
  TToleranceSettings Tolerances;
  // "CurveLabels" in [Diagram], written only when set: the curve labels and the legend on the
  // page (print, export, copy) as well as on the screen.
  bool PageLabels = false;
  bool operator==(const TCircuitData&) const = default;
};

// Reads the file into `Data`. On success `Data` is replaced as a whole and true returned.
// Otherwise `Data` is left as it was, `Message` holds a translated text naming the file
// (for a missing file "File "%s" not found!", and *NotFound is set so that the caller can
// drop the name from its recent-files list). Floats are read with the user's decimal
// separator, "." or ",". A key that is present but does not read as its number or integer
// refuses the file, as does a missing component section or one of its four essential keys,
// or a missing variable value; other missing keys keep their defaults. A file with none of a
// circuit file's sections (any other text, an empty file) is not a circuit file. With `Stamp`,
// a load also gives the stamp of the bytes it read.
bool LoadCircuit(const std::string& FileName, TCircuitData& Data, std::string& Message,
                 bool* NotFound = nullptr, std::optional<TFileStamp>* Stamp = nullptr);

// Writes `Data` into the file. An existing file is read first so that sections and keys
// written by others stay in place, and it is replaced atomically. False (with the system's
// error text in `Message`) when the file could not be read or written, and (with the key and
// value named) when `Data` holds a value that LoadCircuit would refuse; the file is then as
// it was and the caller keeps the circuit marked as changed. With `Stamp`, a save also gives
// the stamp of the bytes it wrote.
bool SaveCircuit(const std::string& FileName, const TCircuitData& Data, std::string& Message,
                 std::optional<TFileStamp>* Stamp = nullptr);

// The same on an ini object in memory; ReadCircuit names Ini.FileName() in its messages.
bool ReadCircuit(const TIniFile& Ini, TCircuitData& Data, std::string& Message);
void WriteCircuit(TIniFile& Ini, const TCircuitData& Data);

// The four keys of one axis section; ReadScale keeps the fields of `Scale` as defaults and
// returns false (Scale unchanged, Message set) for a "ScaleType" outside the modes.
bool ReadScale(const TIniFile& Ini, std::string_view Section, TScale& Scale, std::string& Message);
// The limits with the digits they need, as every value (WriteCircuit writes the limits of the
// automatic value axes, which the calculation sets, with five).
void WriteScale(TIniFile& Ini, std::string_view Section, const TScale& Scale);

// Section names of the axes, in the order of TScales and of the file.
inline constexpr const char* ScaleSections[5] = {"Frequency", "Amplitude", "Phase", "RealPart",
                                                 "ImagPart"};

}  // namespace tlm

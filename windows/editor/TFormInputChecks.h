// The vehicle editor's checks of a vehicle's data before a save, without the window: the
// editor runs them on its fields, the import on each row of a file (on any thread).
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

// The texts the checks read, as the editor's fields hold them.
struct TVehicleInput {
  QString mobile;      // txt_mobile
  QString plate;       // txt_code
  QString ownPlate;    // txt_code's hidden value: the plate as loaded, empty for a new vehicle
  QString driver;      // txt_driver
  QString flow;        // txt_flow: the destinations' names
  QString model;       // txt_model: the types' captions
  QString modelCodes;  // txt_model's hidden value: four type codes
  QString length, tonnage, width, height, volume;
  QString memo;  // txt_memo
};

// The field a failed check points at.
enum class TInputField { kMobile, kPlate, kDriver, kFlow, kModel, kLength, kTonnage, kWidth, kHeight, kVolume, kMemo };

struct TInputFault {
  TInputField field;
  QString message;  // shown under the caption "提示"
};

// Whether another vehicle of the fleet list holds the value (Korvane::IsTaken's modes 1, plate,
// and 2, locate number, sparing the vehicle with `ownPlate`).
using TTakenTest = std::function<bool(int mode, const std::string& ownPlate, const std::string& value)>;

// The sixteen checks in their order (7 to 11 in mode 2 only); the first failure, or none.
std::optional<TInputFault> CheckVehicleInput(const TVehicleInput& input, int inputMode, const TTakenTest& isTaken);

// What the vehicle editor hands on to the fleet the fleet window shows: the vehicles it added,
// saved and located, and the open-locate requests it starts. The fleet window's session is the
// one keeper; the editor knows only this face of it.
#pragma once

#include <QString>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"
#include "Korvane/VehicleCalls.h"

class TFleetEdits {
 public:
  // A vehicle-list download is running: the list cannot take a locate answer yet.
  virtual bool downloading() const = 0;
  // A vehicle the service has just added.
  virtual void addVehicle(const Korvane::CarPtr& car) = 0;
  // A vehicle the service has just saved, in place of the one with this plate number.
  virtual void replaceVehicle(const QString& plateNumber, const Korvane::CarPtr& car) = 0;
  // The vehicle's row shows the record again (its position changed in the editor).
  virtual void showVehicle(const QString& plateNumber, const Korvane::CarPtr& car) = 0;
  // A locate answer for the vehicle with this plate number.
  virtual void takeLocateAnswer(const QString& plateNumber, const Korvane::TMYResult& result,
                                const Korvane::TLocateAnswer& answer) = 0;
  // Asks the service to send the driver the authorisation SMS, in the background.
  virtual void startOpenLocate(const Korvane::CarPtr& car) = 0;

 protected:
  ~TFleetEdits() = default;
};

// The fleet of the fleet window while it exists, else null: nothing is handed on then. GUI
// thread only.
extern TFleetEdits* FleetEdits;

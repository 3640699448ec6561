// Vehicle records, pages of them, and the fleet list the windows share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Korvane/TCar.h"

namespace Korvane {

// Records are shared: a request that still works on a vehicle keeps it alive after the
// vehicle left the list.
using CarPtr = std::shared_ptr<TCar>;
using CarList = std::vector<CarPtr>;

class TCars {
 public:
  std::optional<CarList> cars;  // absent when the service sent no vehicle list
  int total_results = 0;
  // The whole-fleet download stopped at kMaxFleetVehicles: the service counted more.
  bool beyondBound = false;
};

// The vehicles of one page the client asks for, and the most a page may hold.
inline constexpr int kPageSize = 999;
// The most vehicles the whole-fleet download reads, far above any real company's fleet: a
// service that counts more is not believed beyond it.
inline constexpr int kMaxFleetVehicles = 1'000'000;

// The fleet list the fleet window shows; none until the first list was loaded. GUI thread only.
std::shared_ptr<TCars> CurrentCars();
void SetCurrentCars(std::shared_ptr<TCars> cars);

// The first vehicle with this plate, or none.
CarPtr FindCar(const std::string& plate_number);
// Removes the first vehicle with this plate; false when there is none.
bool RemoveCar(const std::string& plate_number);
// 1: another vehicle has this plate; 2: another vehicle has this locate number;
// 3: any vehicle has this locate number. Other modes: false.
bool IsTaken(int mode, const std::string& own_plate_number, const std::string& value);
// Puts `car` in place of the first vehicle with this plate; nothing when there is none.
void ReplaceCar(const std::string& plate_number, CarPtr car);
// Inserts at the top, creating the list (and the fleet list) when there is none.
void InsertCar(CarPtr car);
// Vehicles whose locate_status is exactly "1".
int CountOpened(const TCars* cars);
int CountOpened(CarList::const_iterator first, CarList::const_iterator last);

}  // namespace Korvane

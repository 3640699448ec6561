#include "Korvane/FleetList.h"

#include <algorithm>
#include <limits>

#include "Korvane/TextIndex.h"

namespace Korvane {
namespace {

std::shared_ptr<TCars> fleet;

CarList* Cars() { return fleet && fleet->cars ? &*fleet->cars : nullptr; }

// The positions of the fleet list's vehicles by plate. Inserting, removing and replacing a
// vehicle here keep it up to date; it is made again at the first look-up after the list
// changed otherwise (the download's pages appended, a new list).
struct PlatePlaces {
  TTextIndex index;
  const CarList* list = nullptr;
  const CarPtr* data = nullptr;
  std::size_t size = 0;
  const TCar* front = nullptr;  // a list refilled in place most likely starts or ends anew
  const TCar* back = nullptr;

  bool holds(const CarList& cars) const {
    return list == &cars && data == cars.data() && size == cars.size() &&
           (cars.empty() || (cars.front().get() == front && cars.back().get() == back));
  }
  void forget() {
    index.clear();
    list = nullptr;
  }
  void make(const CarList& cars) {
    index.clear();
    index.reserve(cars.size());
    for (std::size_t at = 0; at < cars.size(); ++at)
      index.insert(cars[at]->plate_number.view(), static_cast<std::uint32_t>(at));
    stamp(cars);
  }
  // The index was brought up to date with the list by hand.
  void stamp(const CarList& cars) {
    list = &cars;
    data = cars.data();
    size = cars.size();
    front = cars.empty() ? nullptr : cars.front().get();
    back = cars.empty() ? nullptr : cars.back().get();
  }
};
PlatePlaces platePlaces;

CarList::iterator FindByPlate(CarList& cars, const std::string& plate_number) {
  if (cars.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
    return std::find_if(cars.begin(), cars.end(), [&](const CarPtr& car) { return car->plate_number == plate_number; });
  if (!platePlaces.holds(cars)) platePlaces.make(cars);
  // The first vehicle with the plate: the lowest of the positions found.
  std::size_t first = cars.size();
  platePlaces.index.forEachWith(
      plate_number, [&cars](std::uint32_t at, std::string&) { return cars[at]->plate_number.view(); },
      [&first](std::uint32_t at) { first = std::min<std::size_t>(first, at); });
  return cars.begin() + static_cast<std::ptrdiff_t>(first);
}

}  // namespace

std::shared_ptr<TCars> CurrentCars() { return fleet; }

void SetCurrentCars(std::shared_ptr<TCars> cars) {
  fleet = std::move(cars);
  platePlaces.forget();
}

CarPtr FindCar(const std::string& plate_number) {
  CarList* cars = Cars();
  if (cars == nullptr) return nullptr;
  const auto it = FindByPlate(*cars, plate_number);
  return it == cars->end() ? nullptr : *it;
}

bool RemoveCar(const std::string& plate_number) {
  CarList* cars = Cars();
  if (cars == nullptr) return false;
  const auto it = FindByPlate(*cars, plate_number);
  if (it == cars->end()) return false;
  const bool indexed = platePlaces.holds(*cars);
  if (indexed) {
    const auto at = static_cast<std::uint32_t>(it - cars->begin());
    platePlaces.index.erase((*it)->plate_number.view(), at);
    platePlaces.index.shift(at + 1, false);
  }
  cars->erase(it);
  if (indexed) platePlaces.stamp(*cars);
  // The count is the service's; at the limit of its integer it stays there.
  if (fleet->total_results > std::numeric_limits<int>::min()) --fleet->total_results;
  return true;
}

bool IsTaken(int mode, const std::string& own_plate_number, const std::string& value) {
  const CarList* cars = Cars();
  if (cars == nullptr) return false;
  return std::any_of(cars->begin(), cars->end(), [&](const CarPtr& car) {
    switch (mode) {
      case 1: return car->plate_number == value && car->plate_number != own_plate_number;
      case 2: return car->locate_number == value && car->plate_number != own_plate_number;
      case 3: return car->locate_number == value;
      default: return false;
    }
  });
}

void ReplaceCar(const std::string& plate_number, CarPtr car) {
  CarList* cars = Cars();
  if (cars == nullptr) return;
  const auto it = FindByPlate(*cars, plate_number);
  if (it == cars->end()) return;
  const auto at = static_cast<std::uint32_t>(it - cars->begin());
  if (platePlaces.holds(*cars) && (*it)->plate_number.view() != car->plate_number.view()) {
    platePlaces.index.erase((*it)->plate_number.view(), at);
    platePlaces.index.insert(car->plate_number.view(), at);
  }
  *it = std::move(car);
}

void InsertCar(CarPtr car) {
  if (!fleet) fleet = std::make_shared<TCars>();
  if (!fleet->cars) fleet->cars.emplace();
  CarList& cars = *fleet->cars;
  const bool indexed = platePlaces.holds(cars);
  if (indexed) {
    platePlaces.index.shift(0, true);
    platePlaces.index.insert(car->plate_number.view(), 0);
  }
  cars.insert(cars.begin(), std::move(car));
  if (indexed) platePlaces.stamp(cars);
  if (fleet->total_results < std::numeric_limits<int>::max()) ++fleet->total_results;
}

int CountOpened(const TCars* cars) {
  if (cars == nullptr || !cars->cars) return 0;
  return CountOpened(cars->cars->begin(), cars->cars->end());
}

int CountOpened(CarList::const_iterator first, CarList::const_iterator last) {
  return static_cast<int>(std::count_if(first, last, [](const CarPtr& car) { return car->locate_status == "1"; }));
}

}  // namespace Korvane

/*
 * Keeps the vehicles table: adding and editing a vehicle's client data, finding it by plate or
 * locate number, recording its position and last use, and opening locating at once or at a
 * scheduled time. Rows are read through the shared column list kVehicleColumns, whose order
 * ReadVehicleInto relies on by index, and the editable fields are bound in one order shared by
 * insert and update. A page is listed by VisitVehiclePage through VisitByUse, which takes a slice
 * of the ids from PageIdsByUse and reads the rows in VisitByIds. The rows pass one at a time
 * through a single reused Vehicle. The id order and the counts are held by db.remembered under
 * keys built from the company and the place.
 */
#include "devservice/Vehicles.h"

#include <algorithm>

#include "devservice/Clock.h"

namespace devservice {
namespace {

// ReadVehicleInto reads these by position: id 0, company_id 1, the nineteen texts 2 to 20,
// locate_status 21, used_at 22, so adding or moving a column means changing both places.
constexpr const char* kVehicleColumns =
    "id, company_id, plate_number, locate_number, driver_name, expected_flow, driver_gender, "
    "driver_id_number, model_1, model_2, model_3, model_4, length, tonnage, volume, width, "
    "height, description, position_code, location, located_time, locate_status, used_at";

// Reads the row into `vehicle`, reusing the room its texts already have.
void ReadVehicleInto(const Statement& row, Vehicle& vehicle) {
  vehicle.id = row.integer(0);
  vehicle.company_id = row.integer(1);
  VehicleData& data = vehicle.data;
  // The order must follow kVehicleColumns from column 2 on; a swap would silently put one column's
  // text into another field.
  std::string* const texts[] = {
      &data.plate_number,     &data.locate_number,    &data.driver_name, &data.expected_flow,  &data.driver_gender,
      &data.driver_id_number, &data.model_1,          &data.model_2,     &data.model_3,        &data.model_4,
      &data.length,           &data.tonnage,          &data.volume,      &data.width,          &data.height,
      &data.description,      &vehicle.position_code, &vehicle.location, &vehicle.located_time};
  int column = 2;
  // Nineteen texts, so column runs from 2 to 20 and stops just before locate_status.
  for (std::string* text : texts) text->assign(row.view(column++));
  vehicle.locate_status = static_cast<int>(row.integer(21));
  vehicle.used_at = static_cast<std::time_t>(row.integer(22));
}

Vehicle ReadVehicle(const Statement& row) {
  Vehicle vehicle;
  ReadVehicleInto(row, vehicle);
  return vehicle;
}

// Binds the editable fields to parameters first ... first + 14 (the plate is bound apart).
void BindEditableFields(Statement& statement, int first, const VehicleData& data) {
  // Fifteen fields in the column order of both statements: parameters 3 to 17 in InsertVehicle and
  // 1 to 15 in UpdateVehicleData.
  const std::string* fields[] = {
      &data.locate_number, &data.driver_name, &data.expected_flow, &data.driver_gender, &data.driver_id_number,
      &data.model_1,       &data.model_2,     &data.model_3,       &data.model_4,       &data.length,
      &data.tonnage,       &data.volume,      &data.width,         &data.height,        &data.description};
  int index = first;
  for (const std::string* field : fields) statement.bind(index++, *field);
}

// The ids of the vehicles that match `where` (?1 the company, ?2 the place), most recently
// used first, `limit` of them from `offset` on. The whole order is read along an index once
// and remembered while the vehicles stay as they are, so that a list's later pages need not
// walk past the earlier ones again.
std::vector<std::int64_t> PageIdsByUse(Database& db, const char* where, std::int64_t company_id,
                                       const std::string& placeCode, std::int64_t offset, std::int64_t limit) {
  // The id tie-break makes the order total, so vehicles with equal used_at keep one fixed order
  // and pages neither repeat nor skip them.
  const std::string sql = std::string("SELECT id FROM vehicles WHERE ") + where + " ORDER BY used_at DESC, id DESC";
  using Ids = std::vector<std::int64_t>;
  // The key joins the SQL text, the company and the place, so each filter and company has its own
  // id list.
  const Ids& order = db.remembered<Ids>(sql + "|" + std::to_string(company_id) + "|" + placeCode, [&] {
    Statement query = db.prepareCached(sql);
    query.bind(1, company_id);
    // ?2 is bound only for the place filters; the company-wide filter has only ?1.
    if (!placeCode.empty()) query.bind(2, placeCode);
    Ids ids;
    while (query.step()) ids.push_back(query.integer(0));
    return ids;
  });
  const auto size = static_cast<std::int64_t>(order.size());
  // Clamping keeps the slice inside the list: with 30 ids, offset 25 and limit 10 give first 25
  // and count 5; offset 40 gives first 30 and count 0, an empty page; a negative offset starts at
  // 0.
  const std::int64_t first = std::clamp<std::int64_t>(offset, 0, size);
  const std::int64_t count = std::clamp<std::int64_t>(limit, 0, size - first);
  return Ids(order.begin() + first, order.begin() + first + count);
}

// Visits the vehicles of `ids` in that order; returns how many.
std::int64_t VisitByIds(Database& db, const std::vector<std::int64_t>& ids, Vehicle& vehicle,
                        const VehicleVisitor& visit) {
  // One statement serves every id; it is reset after each step so the next id can be bound.
  Statement row = db.prepareCached(std::string("SELECT ") + kVehicleColumns + " FROM vehicles WHERE id = ?");
  std::int64_t visited = 0;
  for (std::int64_t id : ids) {
    row.bind(1, id);
    // An id whose row is no longer found is skipped and not counted, so the result can be less
    // than ids.size().
    if (row.step()) {
      ReadVehicleInto(row, vehicle);
      visit(vehicle);
      ++visited;
    }
    row.reset();
  }
  return visited;
}

std::int64_t VisitByUse(Database& db, const char* where, std::int64_t company_id, const std::string& placeCode,
                        std::int64_t offset, std::int64_t limit, Vehicle& vehicle, const VehicleVisitor& visit) {
  return VisitByIds(db, PageIdsByUse(db, where, company_id, placeCode, offset, limit), vehicle, visit);
}

std::int64_t CountInPlace(Database& db, std::int64_t company_id, const std::string& placeCode) {
  // Differs from CountVehicles' key only by " in " and the place, so the two counts never share an
  // entry.
  const std::string key = "vehicles of " + std::to_string(company_id) + " in " + placeCode;
  return db.remembered<std::int64_t>(key, [&] {
    Statement query = db.prepareCached("SELECT COUNT(*) FROM vehicles WHERE company_id = ? AND position_code = ?");
    query.bind(1, company_id).bind(2, placeCode);
    // COUNT(*) always yields exactly one row, so the step result is not checked.
    query.step();
    return query.integer(0);
  });
}

}  // namespace

std::int64_t InsertVehicle(Database& db, std::int64_t company_id, const VehicleData& data, std::time_t now) {
  Statement insert = db.prepare(
      "INSERT INTO vehicles (company_id, plate_number, locate_number, driver_name, "
      "expected_flow, driver_gender, driver_id_number, model_1, model_2, model_3, model_4, "
      "length, tonnage, volume, width, height, description, used_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The plate is bound here apart from the editable fields because UpdateVehicleData never changes
  // it.
  insert.bind(1, company_id).bind(2, data.plate_number);
  BindEditableFields(insert, 3, data);
  // used_at starts at the creation time, so a new vehicle comes first in the order of use.
  insert.bind(18, static_cast<std::int64_t>(now)).run();
  return db.lastInsertId();
}

void UpdateVehicleData(Database& db, const Vehicle& vehicle, const VehicleData& data, std::time_t now) {
  Statement update = db.prepare(
      "UPDATE vehicles SET locate_number = ?, driver_name = ?, expected_flow = ?, "
      "driver_gender = ?, driver_id_number = ?, model_1 = ?, model_2 = ?, model_3 = ?, "
      "model_4 = ?, length = ?, tonnage = ?, volume = ?, width = ?, height = ?, "
      "description = ?, used_at = ? WHERE id = ?");
  BindEditableFields(update, 1, data);
  update.bind(16, static_cast<std::int64_t>(now)).bind(17, vehicle.id).run();
  // vehicle holds the row as it was before the update. A changed locate number closes locating and
  // clears authorise_due, so an authorisation scheduled for the old number cannot open it.
  if (data.locate_number != vehicle.data.locate_number) {
    db.prepare("UPDATE vehicles SET locate_status = 0, authorise_due = NULL WHERE id = ?").bind(1, vehicle.id).run();
  }
}

void DeleteVehicle(Database& db, std::int64_t vehicle_id) {
  db.prepare("DELETE FROM vehicles WHERE id = ?").bind(1, vehicle_id).run();
}

std::optional<Vehicle> FindVehicle(Database& db, std::int64_t company_id, const std::string& plate_number) {
  Statement query =
      db.prepare(std::string("SELECT ") + kVehicleColumns + " FROM vehicles WHERE company_id = ? AND plate_number = ?");
  query.bind(1, company_id).bind(2, plate_number);
  // Only the first matching row is read.
  if (!query.step()) return std::nullopt;
  return ReadVehicle(query);
}

// Searches across all companies; if several match, only the first row the query yields is
// returned.
std::optional<Vehicle> FindVehicleByPlate(Database& db, const std::string& plate_number) {
  Statement query = db.prepare(std::string("SELECT ") + kVehicleColumns + " FROM vehicles WHERE plate_number = ?");
  query.bind(1, plate_number);
  if (!query.step()) return std::nullopt;
  return ReadVehicle(query);
}

bool PlateTaken(Database& db, const std::string& plate_number) {
  Statement query = db.prepare("SELECT 1 FROM vehicles WHERE plate_number = ?");
  query.bind(1, plate_number);
  return query.step();
}

std::optional<std::int64_t> VehicleUsingLocateNumber(Database& db, std::int64_t company_id,
                                                     const std::string& locate_number) {
  Statement query = db.prepare("SELECT id FROM vehicles WHERE company_id = ? AND locate_number = ?");
  query.bind(1, company_id).bind(2, locate_number);
  if (!query.step()) return std::nullopt;
  return query.integer(0);
}

std::int64_t CountVehicles(Database& db, std::int64_t company_id) {
  // Counting walks every vehicle of the company; a list's pages ask again and again.
  return db.remembered<std::int64_t>("vehicles of " + std::to_string(company_id), [&] {
    Statement query = db.prepareCached("SELECT COUNT(*) FROM vehicles WHERE company_id = ?");
    query.bind(1, company_id);
    query.step();
    return query.integer(0);
  });
}

void VisitVehiclePage(Database& db, std::int64_t company_id, SortOrder order, const std::string& placeCode,
                      std::int64_t offset, std::int64_t limit, const VehicleVisitor& visit) {
  Vehicle vehicle;
  // Without a place there is nothing to put first, so both cases read one list over the whole
  // company in the order of use.
  if (order == SortOrder::Used || placeCode.empty()) {
    VisitByUse(db, "company_id = ?1", company_id, "", offset, limit, vehicle, visit);
    return;
  }
  // The vehicles in the place, then all others; each part in the order of use. Both parts
  // are read along an index, so deep pages of a large fleet stay cheap.
  const std::int64_t inPlace = CountInPlace(db, company_id, placeCode);
  std::int64_t visited = 0;
  // Example: 7 vehicles in the place, offset 5, limit 10: the first part visits the 2 at 5 and 6,
  // remaining is 8, and the second part reads 8 from max(0, 5 - 7) = 0. With offset 12 the first
  // part is skipped and the second starts at 5.
  if (offset < inPlace) {
    visited =
        VisitByUse(db, "company_id = ?1 AND position_code = ?2", company_id, placeCode, offset, limit, vehicle, visit);
  }
  // Uses what was really visited, so a shortfall in the first part is filled from the second.
  const std::int64_t remaining = limit - visited;
  if (remaining > 0) {
    VisitByUse(db, "company_id = ?1 AND position_code <> ?2", company_id, placeCode,
               std::max<std::int64_t>(0, offset - inPlace), remaining, vehicle, visit);
  }
}

std::vector<Vehicle> ListVehicles(Database& db, std::int64_t company_id, SortOrder order, const std::string& placeCode,
                                  std::int64_t offset, std::int64_t limit) {
  std::vector<Vehicle> vehicles;
  // Each vehicle is copied, because the visited Vehicle is reused for the next row.
  VisitVehiclePage(db, company_id, order, placeCode, offset, limit,
                   [&](const Vehicle& vehicle) { vehicles.push_back(vehicle); });
  return vehicles;
}

void SetPosition(Database& db, std::int64_t vehicle_id, const std::string& position_code, const std::string& location,
                 std::time_t at) {
  // located_time is stored as local time text while used_at gets the raw seconds; a new position
  // also counts as use for the order.
  db.prepare(
        "UPDATE vehicles SET position_code = ?, location = ?, located_time = ?, used_at = ? "
        "WHERE id = ?")
      .bind(1, position_code)
      .bind(2, location)
      .bind(3, FormatLocalTime(at))
      .bind(4, static_cast<std::int64_t>(at))
      .bind(5, vehicle_id)
      .run();
}

void MarkUsed(Database& db, std::int64_t vehicle_id, std::time_t now) {
  db.prepare("UPDATE vehicles SET used_at = ? WHERE id = ?")
      .bind(1, static_cast<std::int64_t>(now))
      .bind(2, vehicle_id)
      .run();
}

void OpenLocating(Database& db, std::int64_t vehicle_id) {
  // Clearing authorise_due means ApplyDueAuthorisations will not open this vehicle again later.
  db.prepare("UPDATE vehicles SET locate_status = 1, authorise_due = NULL WHERE id = ?").bind(1, vehicle_id).run();
}

void ScheduleAuthorisation(Database& db, std::int64_t vehicle_id, std::time_t due) {
  // Only the due time is set; locate_status is left as it is until the time passes.
  db.prepare("UPDATE vehicles SET authorise_due = ? WHERE id = ?")
      .bind(1, static_cast<std::int64_t>(due))
      .bind(2, vehicle_id)
      .run();
}

std::vector<std::string> ApplyDueAuthorisations(Database& db, std::time_t now) {
  Statement due =
      db.prepareCached("SELECT id, plate_number FROM vehicles WHERE authorise_due IS NOT NULL AND authorise_due <= ?");
  due.bind(1, static_cast<std::int64_t>(now));
  // The ids are gathered first and updated only after the SELECT has stepped through all rows, so
  // no UPDATE runs while the query is still walking the same rows.
  std::vector<std::int64_t> ids;
  std::vector<std::string> plates;
  while (due.step()) {
    ids.push_back(due.integer(0));
    plates.push_back(due.text(1));
  }
  // OpenLocating clears authorise_due, so these vehicles are not returned by the next call.
  for (std::int64_t id : ids) OpenLocating(db, id);
  return plates;
}

}  // namespace devservice

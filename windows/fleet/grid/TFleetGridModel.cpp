#include "windows/fleet/grid/TFleetGridModel.h"

#include <QColor>

#include <unordered_map>
#include <utility>

#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/Prefetch.h"

namespace fleet {
namespace {

using Clock = std::chrono::steady_clock;

// A slice of the idle preparation of search texts or sort orders: well inside a frame, with
// room for the loop's own work.
constexpr auto kIdleSlice = std::chrono::microseconds(1000);
// Rows whose search texts are made between two looks at the clock.
constexpr int kSearchTextsPerLook = 64;
// Fleets with fewer rows sort at a click well inside a frame: no order is prepared for them.
constexpr int kRowsWorthPreparing = 2000;
// At most this many rows changed since a column's order was made are put into their places
// one by one; more, and the click sorts every row.
constexpr std::size_t kMergeLimit = 512;

constexpr const char* kHeadings[kColumns] = {"车牌号码", "车辆信息", "司机姓名", "随车手机", "当前位置",
                                             "定位时间", "期望流向", "服务状态", "备注"};

// The background of a row whose vehicle's locating is opened, and the sort mode's city in a
// position.
const QColor kRegisteredColour(254, 232, 205);
const QColor kSortCityColour(255, 0, 0);

}  // namespace

TFleetGridModel::TFleetGridModel(QObject* parent) : QAbstractTableModel(parent), idleTimer_(new QTimer(this)) {
  store_.push_back(newRow());
  plates_.insert({}, store_.back().id);
  idleTimer_->setInterval(0);
  connect(idleTimer_, &QTimer::timeout, this, &TFleetGridModel::idleSlice);
}

QString TFleetGridModel::heading(int column) {
  return column >= 0 && column < kColumns ? QString::fromUtf8(kHeadings[column]) : QString();
}

int TFleetGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(filtered_ ? visible_.size() : store_.size());
}

int TFleetGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TFleetGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cell(index.row(), index.column());
  if (role == Qt::BackgroundRole)
    return cellIs(index.row(), kStatusColumn, kRegistered) ? QVariant(kRegisteredColour) : QVariant();
  if (role == Qt::ForegroundRole) {
    if (index.column() != kPositionColumn || sortCity_.isEmpty()) return {};
    return cell(index.row(), kPositionColumn).contains(sortCity_) ? QVariant(kSortCityColour) : QVariant();
  }
  const bool aboutWaiting = role == kWaitingRole || role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole;
  if (!aboutWaiting || waiting_.isEmpty() || index.column() != kStatusColumn ||
      cellIs(index.row(), kStatusColumn, kRegistered))
    return {};
  const auto found = waiting_.constFind(cell(index.row(), kPlateColumn));
  if (found == waiting_.constEnd()) return {};
  return role == kWaitingRole ? found->mark : found->description;
}

void TFleetGridModel::setSortCity(const QString& city) {
  if (city == sortCity_) return;
  sortCity_ = city;
  if (rows() > 0) emit dataChanged(index(0, kPositionColumn), index(rows() - 1, kPositionColumn), {Qt::ForegroundRole});
}

void TFleetGridModel::setWaitingMark(const QString& plate, const QString& mark, const QString& description) {
  if (mark.isEmpty())
    waiting_.remove(plate);
  else
    waiting_.insert(plate, {mark, description});
  const int store = lastStoreRowWithPlate(plate);
  const int row = store < 0 ? -1 : visibleRow(store);
  if (row >= 0) emit dataChanged(index(row, kStatusColumn), index(row, kStatusColumn), {kWaitingRole});
}

QVariant TFleetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return heading(section);
}

Qt::ItemFlags TFleetGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString TFleetGridModel::storeCell(int store, int column) const {
  const Row& row = store_[store];
  if (row.written && (*row.written)[column]) return *(*row.written)[column];
  if (!row.car) return {};
  return CarCellText(*row.car, column, row.membershipValid);
}

std::string_view TFleetGridModel::storeCellUtf8(int store, int column, std::string& scratch) const {
  const Row& row = store_[store];
  if (row.written && (*row.written)[column]) {
    scratch = (*row.written)[column]->toStdString();
    return scratch;
  }
  if (!row.car) return {};
  return CarCellUtf8(*row.car, column, row.membershipValid, scratch);
}

bool TFleetGridModel::cellIs(int row, int column, std::string_view utf8) const {
  std::string scratch;
  return storeCellUtf8(storeIndex(row), column, scratch) == utf8;
}

void TFleetGridModel::rowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumns - 1), {Qt::DisplayRole});
}

void TFleetGridModel::setCell(int row, int column, const QString& text) { setStoreCell(storeIndex(row), column, text); }

void TFleetGridModel::setStoreCell(int store, int column, const QString& text) {
  Row& target = store_[store];
  const std::string plateBefore = column == kPlateColumn ? plateOf(store) : std::string();
  if (!target.written) target.written = std::make_unique<WrittenCells>();
  (*target.written)[column] = text;
  if (column == kPlateColumn) plateChanged(target, plateBefore, store);
  target.search.reset();
  textsChanged();
  target.changed = changeCount_;
  if (const int row = visibleRow(store); row >= 0) {
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
  }
}

int TFleetGridModel::visibleRow(int store) const {
  if (!filtered_) return store;
  const auto at = std::lower_bound(visible_.begin(), visible_.end(), store);
  return at != visible_.end() && *at == store ? static_cast<int>(at - visible_.begin()) : -1;
}

void TFleetGridModel::fillStoreRow(int store, Korvane::CarPtr car, bool membershipValid) {
  Row& target = store_[store];
  const std::string plateBefore = plateOf(store);
  target.car = std::move(car);
  target.written.reset();
  target.search.reset();
  target.membershipValid = membershipValid;
  plateChanged(target, plateBefore, store);
  textsChanged();
  target.changed = changeCount_;
  if (const int row = visibleRow(store); row >= 0) rowChanged(row);
}

void TFleetGridModel::fillRow(int row, Korvane::CarPtr car, bool membershipValid) {
  fillStoreRow(storeIndex(row), std::move(car), membershipValid);
}

void TFleetGridModel::blankRow(int row) {
  const int store = storeIndex(row);
  Row& target = store_[store];
  const std::string plateBefore = plateOf(store);
  target.car.reset();
  target.written.reset();
  plateChanged(target, plateBefore, store);
  target.search.reset();
  textsChanged();
  target.changed = changeCount_;
  rowChanged(row);
}

void TFleetGridModel::removeRowAt(int row) {
  const int store = storeIndex(row);
  beginRemoveRows(QModelIndex(), row, row);
  plates_.erase(plateOf(store), store_[store].id);
  store_.erase(store_.begin() + store);
  textsChanged();
  storeMoved();
  rebuildVisible();
  endRemoveRows();
}

void TFleetGridModel::insertTopRow() {
  beginInsertRows(QModelIndex(), 0, 0);
  textsChanged();
  storeMoved();
  store_.insert(store_.begin(), newRow());
  plates_.insert({}, store_.front().id);
  rebuildVisible();
  endInsertRows();
}

void TFleetGridModel::appendCars(const Korvane::CarList& cars, std::size_t from, bool membershipValid, std::size_t last,
                                 std::span<TRowSearchText> searchTexts) {
  last = std::min(last, cars.size());
  if (from >= last) return;
  const int first = rowCount();
  const int count = static_cast<int>(last - from);
  beginInsertRows(QModelIndex(), first, first + count - 1);
  // Grown by half at least: the download appends its rows in slices, and an exact reserve
  // would move every row already there at each slice.
  if (store_.capacity() < store_.size() + count)
    store_.reserve(std::max(store_.size() + count, store_.capacity() * 3 / 2));
  textsChanged();
  storeMoved();
  for (std::size_t i = from; i < last; ++i) {
    Row row = newRow();
    row.car = cars[i];
    row.membershipValid = membershipValid;
    if (i - from < searchTexts.size()) row.search = std::move(searchTexts[i - from]);
    plates_.insert(cars[i]->plate_number.view(), row.id);
    store_.push_back(std::move(row));
    if (filtered_) visible_.push_back(static_cast<int>(store_.size() - 1));
  }
  scheduleOrders();
  endInsertRows();
}

// The search texts of the rows about to be refilled that were made from a record alone (no
// cell written over it), whatever the membership: they do not depend on it. A refill mostly
// puts the same records into other rows (the service's order restored, the membership
// changed): their rows take these texts over instead of making them anew.
class TFleetGridModel::KeptSearchTexts {
 public:
  KeptSearchTexts(TFleetGridModel& model, int rows) {
    for (int row = 0; row < rows; ++row) {
      Row& from = model.store_[model.storeIndex(row)];
      if (from.search && from.car && !from.written) texts_.push_back({from.car.get(), std::move(from.search)});
    }
    for (std::size_t i = 0; i < texts_.size(); ++i)
      byRecord_.insert(KeyOf(texts_[i].car), static_cast<std::uint32_t>(i));
  }

  TRowSearchText take(const Korvane::TCar* car) {
    TRowSearchText found;
    byRecord_.forEachWith(
        KeyOf(car), [this](std::uint32_t i, std::string&) { return KeyOf(texts_[i].car); },
        [this, &found](std::uint32_t i) {
          if (!found && texts_[i].search) found = std::move(texts_[i].search);
        });
    return found;
  }

 private:
  struct Kept {
    const Korvane::TCar* car;
    TRowSearchText search;
  };
  // A record's key is the bytes of its address, viewed where the address is kept.
  static std::string_view KeyOf(const Korvane::TCar* const& car) {
    return {reinterpret_cast<const char*>(&car), sizeof car};
  }

  std::vector<Kept> texts_;
  Korvane::TTextIndex byRecord_;
};

void TFleetGridModel::refillRows(const Korvane::CarList& cars, bool membershipValid) {
  const int count = std::min(rowCount(), static_cast<int>(cars.size()));
  textsChanged();
  KeptSearchTexts kept(*this, count);
  for (int row = 0; row < count; ++row) {
    Row& target = store_[storeIndex(row)];
    target.car = cars[row];
    target.written.reset();
    target.search = kept.take(target.car.get());
    target.membershipValid = membershipValid;
    target.changed = changeCount_;
  }
  indexAllPlates();
  if (count > 0) emit dataChanged(index(0, 0), index(count - 1, kColumns - 1), {Qt::DisplayRole});
}

void TFleetGridModel::restoreOrder(const Korvane::CarList& cars, bool membershipValid) {
  if (filtered_ || cars.size() != store_.size()) {
    refillRows(cars, membershipValid);
    return;
  }
  // The row of each record, and the rows in the records' order; any record without a row of its
  // own, or shown twice, and every row is refilled instead.
  std::unordered_map<const Korvane::TCar*, int> storeOf;
  storeOf.reserve(store_.size());
  for (int store = 0; store < storeRows(); ++store)
    if (!store_[store].car || !storeOf.emplace(store_[store].car.get(), store).second) {
      refillRows(cars, membershipValid);
      return;
    }
  std::vector<int> order;
  order.reserve(cars.size());
  for (const Korvane::CarPtr& car : cars) {
    const auto found = car ? storeOf.find(car.get()) : storeOf.end();
    if (found == storeOf.end() || found->second < 0) {
      refillRows(cars, membershipValid);
      return;
    }
    order.push_back(std::exchange(found->second, -1));
  }
  textsChanged();
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<Row> moved;
  moved.reserve(store_.size());
  bool platesMayDiffer = false;
  for (const int store : order) {
    Row& row = moved.emplace_back(std::move(store_[store]));
    // Texts written into the row give way to the record's, as a refill does.
    if (!row.written && row.membershipValid == membershipValid) continue;
    platesMayDiffer = platesMayDiffer || (row.written && (*row.written)[kPlateColumn]);
    row.written.reset();
    row.membershipValid = membershipValid;
    row.search.reset();
    row.changed = changeCount_;
  }
  store_ = std::move(moved);
  ascendingColumn_ = -1;
  storeMoved();
  rebuildVisible();
  if (platesMayDiffer) indexAllPlates();
  scheduleSearchTexts();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFleetGridModel::resetToBlank() {
  beginResetModel();
  store_.clear();
  for (std::vector<std::uint32_t>& order : orders_) std::vector<std::uint32_t>().swap(order);
  maker_.reset();
  makerColumn_ = -1;
  const bool wereArriving = rowsArriving_;
  rowsArriving_ = false;
  nextId_ = 0;
  textsChanged();
  storeMoved();
  store_.push_back(newRow());
  plates_.clear();
  plates_.insert({}, store_.back().id);
  visible_.clear();
  filtered_ = false;
  endResetModel();
  if (wereArriving) emit rowsArrivingChanged(false);
}

std::vector<int> TFleetGridModel::ascendingOrder(int column) {
  // A preparation of this column under way is overtaken by the click.
  if (makerColumn_ == column) {
    maker_.reset();
    makerColumn_ = -1;
  }
  std::vector<int> stale;
  if (!orders_[column].empty())
    for (int store = 0; store < storeRows() && stale.size() <= kMergeLimit; ++store)
      if (staleFor(store_[store], column)) stale.push_back(store);
  const bool merge = !orders_[column].empty() && stale.size() <= kMergeLimit;
  std::vector<int> order = merge ? mergedOrder(column, stale) : fullOrder(column);
  keepOrder(column, order);
  return order;
}

// Every row's collation key made and sorted, on two threads for a large fleet.
std::vector<int> TFleetGridModel::fullOrder(int column) {
  const int rows = storeRows();
  const TCollationKeys keys(
      rows, [this, column](int store, std::string& scratch) { return storeCellUtf8(store, column, scratch); });
  std::vector<int> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  Quicksort(order, 0, rows - 1, keys);
  return order;
}

// The prepared order without the rows changed since, which are sorted among themselves and
// then each put where its text belongs.
std::vector<int> TFleetGridModel::mergedOrder(int column, const std::vector<int>& stale) {
  std::vector<int> clean;
  clean.reserve(store_.size());
  for (const std::uint32_t id : orders_[column])
    if (const int store = storeOfId(id); store >= 0 && !staleFor(store_[store], column)) clean.push_back(store);
  std::vector<int> changed(stale.size());
  std::iota(changed.begin(), changed.end(), 0);
  const TCollationKeys keys(static_cast<int>(stale.size()), [this, column, &stale](int i, std::string& scratch) {
    return storeCellUtf8(stale[i], column, scratch);
  });
  Quicksort(changed, 0, static_cast<int>(changed.size()) - 1, keys);
  std::vector<int> order;
  order.reserve(store_.size());
  std::string scratch;
  std::string probe;
  auto from = clean.begin();
  for (const int i : changed) {
    const std::string_view text = storeCellUtf8(stale[i], column, scratch);
    // The first clean row whose text sorts after this one's.
    const auto place = std::upper_bound(from, clean.end(), text, [&](std::string_view wanted, int store) {
      return CompareTexts(wanted, storeCellUtf8(store, column, probe)) < 0;
    });
    order.insert(order.end(), from, place);
    order.push_back(stale[i]);
    from = place;
  }
  order.insert(order.end(), from, clean.end());
  return order;
}

void TFleetGridModel::keepOrder(int column, const std::vector<int>& order) {
  std::vector<std::uint32_t>& kept = orders_[column];
  kept.resize(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) kept[i] = store_[order[i]].id;
  ordersMadeAt_[column] = changeCount_;
}

void TFleetGridModel::restartChangeCount() {
  for (std::vector<std::uint32_t>& order : orders_) order.clear();
  ordersMadeAt_.fill(0);
  maker_.reset();
  makerColumn_ = -1;
  for (Row& row : store_) row.changed = 0;
  changeCount_ = 1;
}

int TFleetGridModel::storeOfId(std::uint32_t id) const {
  if (!storeOfIdValid_) {
    storeOfId_.assign(nextId_, -1);
    for (int store = 0; store < storeRows(); ++store) storeOfId_[store_[store].id] = store;
    storeOfIdValid_ = true;
  }
  return id < storeOfId_.size() ? storeOfId_[id] : -1;
}

int TFleetGridModel::columnWantingOrder() const {
  const int rows = storeRows();
  if (rows < kRowsWorthPreparing) return -1;
  for (int column = 0; column < kColumns; ++column)
    if (orders_[column].empty()) return column;
  // The rows changed since each column's order was made, counted in one pass over the rows.
  std::array<std::size_t, kColumns> stale{};
  for (const Row& row : store_)
    for (int column = 0; column < kColumns; ++column) stale[column] += staleFor(row, column) ? 1 : 0;
  for (int column = 0; column < kColumns; ++column)
    if (stale[column] > kMergeLimit) return column;
  return -1;
}

void TFleetGridModel::scheduleOrders() {
  if (rowsArriving_ || storeRows() < kRowsWorthPreparing) return;
  ordersWanted_ = true;
  if (!idleTimer_->isActive()) idleTimer_->start();
}

void TFleetGridModel::setRowsArriving(bool arriving) {
  const bool changed = rowsArriving_ != arriving;
  rowsArriving_ = arriving;
  if (arriving)
    ordersWanted_ = false;
  else
    scheduleOrders();
  if (changed) emit rowsArrivingChanged(arriving);
}

void TFleetGridModel::idleSlice() {
  // One slice a turn of the event loop, taking turns while both have work: two in one turn
  // would hold the loop for twice a slice.
  const bool orders = ordersWanted_ && (!searchTextsPending_ || ordersTurn_);
  ordersTurn_ = !orders;
  if (orders)
    prepareOrders();
  else if (searchTextsPending_)
    prepareSearchTexts();
  if (!ordersWanted_ && !searchTextsPending_) idleTimer_->stop();
}

void TFleetGridModel::prepareOrders() {
  const auto deadline = Clock::now() + kIdleSlice;
  if (!maker_) {
    makerColumn_ = columnWantingOrder();
    if (makerColumn_ < 0) {
      ordersWanted_ = false;
      return;
    }
    std::vector<std::uint32_t> ids(store_.size());
    for (std::size_t store = 0; store < store_.size(); ++store) ids[store] = store_[store].id;
    maker_ = std::make_unique<TColumnOrderMaker>(std::move(ids));
    makerStartedAt_ = changeCount_;
  }
  const int column = makerColumn_;
  const bool made = maker_->work(
      [this, column](std::uint32_t id, std::string& scratch) {
        const int store = storeOfId(id);
        return store < 0 ? std::string_view() : storeCellUtf8(store, column, scratch);
      },
      deadline);
  if (!made) return;
  orders_[column] = maker_->takeOrder();
  ordersMadeAt_[column] = makerStartedAt_;
  maker_.reset();
  makerColumn_ = -1;
}

int TFleetGridModel::lastStoreRowWithPlate(const QString& plate) const {
  int last = -1;
  plates_.forEachWith(
      plate.toStdString(),
      [this](std::uint32_t id, std::string& scratch) {
        const int store = storeOfId(id);
        return store < 0 ? std::string_view() : storeCellUtf8(store, kPlateColumn, scratch);
      },
      [this, &last](std::uint32_t id) { last = std::max(last, storeOfId(id)); });
  return last;
}

std::string TFleetGridModel::plateOf(int store) const {
  std::string scratch;
  return std::string(storeCellUtf8(store, kPlateColumn, scratch));
}

void TFleetGridModel::plateChanged(const Row& row, std::string_view before, int store) {
  const std::string after = plateOf(store);
  if (after == before) return;
  plates_.erase(before, row.id);
  plates_.insert(after, row.id);
}

void TFleetGridModel::indexAllPlates() {
  plates_.clear();
  std::string scratch;
  for (int store = 0; store < storeRows(); ++store)
    plates_.insert(storeCellUtf8(store, kPlateColumn, scratch), store_[store].id);
}

void TFleetGridModel::sortAscending(int column) {
  reorder(ascendingOrder(column));
  ascendingColumn_ = column;
  ascendingGeneration_ = generation_;
}

void TFleetGridModel::reorder(const std::vector<int>& order) {
  ascendingColumn_ = -1;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<Row> sorted;
  sorted.reserve(store_.size());
  for (const int store : order) sorted.push_back(std::move(store_[store]));
  store_ = std::move(sorted);
  storeMoved();
  rebuildVisible();
  scheduleSearchTexts();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFleetGridModel::reverseRows() {
  ascendingColumn_ = -1;
  std::reverse(store_.begin(), store_.end());
  storeMoved();
  rebuildVisible();
  scheduleSearchTexts();
  // Every row shows another vehicle, and the row count stays: told as a change of every cell,
  // which the views answer with a repaint, rather than as a change of the layout, which would
  // have the row header walk all its sections twice for nothing.
  if (const int count = rowCount(); count > 0)
    emit dataChanged(index(0, 0), index(count - 1, kColumns - 1), {Qt::DisplayRole});
}

void TFleetGridModel::setFilter(const std::function<bool(int store)>& keep) {
  beginResetModel();
  for (int store = 0; store < storeRows(); ++store) store_[store].hidden = !keep(store);
  filtered_ = true;
  rebuildVisible();
  endResetModel();
}

void TFleetGridModel::setFilter(const TSearchQuery& query) {
  // The rows are matched on two threads: the texts missing from a row with cells written over
  // its record are made by the thread that matches it, and nothing else is written meanwhile.
  // A search of every column first passes by the rows whose signature shows they cannot
  // match, reading no text.
  std::vector<char> kept(store_.size());
  ForRowsOnThreads(storeRows(), [this, &query, &kept](int first, int last) {
    std::vector<int> rows;
    std::vector<TTextSignature> signatures;  // of the rows kept for matching, when used
    rows.reserve(static_cast<std::size_t>(last - first));
    for (int store = first; store < last; ++store) {
      if (!query.usesSignatures()) {
        rows.push_back(store);
      } else if (const TTextSignature signature = searchSignature(store); query.mayMatch(signature)) {
        rows.push_back(store);
        signatures.push_back(signature);
      }
    }
    matchRows(query, rows, signatures, kept);
  });
  setFilter([&kept](int store) { return kept[static_cast<std::size_t>(store)] != 0; });
}

void TFleetGridModel::matchRows(const TSearchQuery& query, std::span<const int> rows,
                                std::span<const TTextSignature> signatures, std::vector<char>& kept) const {
  // A row's texts lie in three blocks of their own (record, its texts, kept texts) far from
  // the next row's: loads started some rows ahead overlap instead of waiting one by one. The
  // record comes first, its texts once the record is there.
  constexpr std::size_t kRecordsAhead = 16;
  constexpr std::size_t kTextsAhead = 8;
  TSearchRow row;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + kRecordsAhead < rows.size()) prefetchSearchRow(rows[i + kRecordsAhead]);
    if (i + kTextsAhead < rows.size()) prefetchRecordTexts(rows[i + kTextsAhead]);
    const int store = rows[i];
    fillSearchRow(store, query, row);
    kept[static_cast<std::size_t>(store)] = query.matches(row, signatures.empty() ? nullptr : &signatures[i]);
  }
}

const TRowSearchText& TFleetGridModel::searchText(int store) const {
  const Row& row = store_[store];
  if (row.search) return row.search;
  if (row.car && !row.written) {
    row.search = CarSearchText(*row.car);
  } else {
    row.search = TRowSearchText(
        [this, store](int column, std::string& scratch) { return storeCellUtf8(store, column, scratch); },
        kEveryColumn);
  }
  return row.search;
}

TTextSignature TFleetGridModel::searchSignature(int store) const {
  const Row& row = store_[store];
  if (row.car && !row.written) {
    // Rows filled from a record are searched without their texts until the idle time makes
    // them: a search right after every row was filled would otherwise stop to make them all.
    return CarCellsSignature(row.search ? row.search.signature() : RecordSignature(*row.car), row.membershipValid);
  }
  return searchText(store).signature();
}

void TFleetGridModel::prefetchSearchRow(int store) const {
  const Row& row = store_[store];
  platform::PrefetchForRead(row.car.get());
  row.search.prefetch();
}

void TFleetGridModel::prefetchRecordTexts(int store) const {
  if (const Korvane::TCar* car = store_[store].car.get()) car->texts.prefetch();
}

void TFleetGridModel::fillSearchRow(int store, const TSearchQuery& query, TSearchRow& cells) const {
  const Row& row = store_[store];
  // A row filled from a record alone keeps the cells its record does not hold as shown (the
  // position and time as shown with a valid membership) and reads the others from the record;
  // any other row keeps every cell. A record's row whose texts are not made yet has those
  // cells made in `cells.made`: the idle time makes its texts, not the search.
  const bool fromRecord = row.car && !row.written;
  if (!query.readsCells()) {
    if (fromRecord) {
      JoinCarCells(*row.car, row.membershipValid, row.search, cells);
    } else {
      const TRowSearchText& kept = searchText(store);
      cells.joined.clear();
      for (int column = 0; column < kColumns; ++column) cells.join(kept.cell(column));
    }
    return;
  }
  const int first = query.column() < 0 ? 0 : query.column();
  const int end = query.column() < 0 ? kColumns : query.column() + 1;
  for (int column = first; column < end; ++column) {
    const auto at = static_cast<std::size_t>(column);
    if (fromRecord && (!row.search || !ShowsKeptCell(column, row.membershipValid)))
      cells.cells[at] = CarCellUtf8(*row.car, column, row.membershipValid, cells.made[at]);
    else
      cells.cells[at] = searchText(store).cell(column);
  }
}

void TFleetGridModel::setSearchTextsPrepared(bool on) {
  searchTextsWanted_ = on;
  if (on)
    scheduleSearchTexts();
  else
    searchTextsPending_ = false;
}

void TFleetGridModel::scheduleSearchTexts() {
  if (!searchTextsWanted_) return;
  searchTextsFrom_ = 0;
  searchTextsPending_ = true;
  if (!idleTimer_->isActive()) idleTimer_->start();
}

void TFleetGridModel::prepareSearchTexts() {
  const auto deadline = Clock::now() + kIdleSlice;
  int made = 0;
  for (; searchTextsFrom_ < storeRows(); ++searchTextsFrom_) {
    if (store_[searchTextsFrom_].search) continue;
    if (++made % kSearchTextsPerLook == 0 && Clock::now() >= deadline) break;
    searchText(searchTextsFrom_);
  }
  if (searchTextsFrom_ >= storeRows()) searchTextsPending_ = false;
}

bool TFleetGridModel::searchTextsReady() const {
  return std::all_of(store_.begin(), store_.end(), [](const Row& row) { return static_cast<bool>(row.search); });
}

void TFleetGridModel::removeFilter() {
  if (!filtered_) return;
  beginResetModel();
  for (Row& row : store_) row.hidden = false;
  filtered_ = false;
  visible_.clear();
  endResetModel();
}

void TFleetGridModel::rebuildVisible() {
  if (!filtered_) return;
  visible_.clear();
  for (int store = 0; store < storeRows(); ++store)
    if (!store_[store].hidden) visible_.push_back(store);
}

}  // namespace fleet

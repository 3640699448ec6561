// The cells of the fleet grid: one row per vehicle, nine columns.
//
// A row filled from a vehicle keeps a reference to the record (records are shared) and makes
// its texts from it when they are asked for; texts written into single cells afterwards (a
// position just located, a status just refreshed) are kept beside it and win. This holds a
// whole fleet at a few dozen bytes a row, and filling a row costs no text work at all.
//
// The search filter hides rows without removing them: the grid's rows (`row`, from 0) are the
// visible ones, while the store (`store`, from 0) holds every row, hidden or not, so a vehicle
// can be refreshed while it is filtered out. The search reads a row's cells from its record
// where the record holds them as shown, and the others (vehicle information, position, time,
// destinations) from a copy made in idle time once the search is in use and kept until a text
// of the row changes, whatever the membership: about a hundred bytes a row, paid only by a
// fleet that is searched. With them comes the signature of the row's characters, by which a
// search of every column passes by most rows without reading them. A search that comes before
// a row's copy is made makes its cells as it reads them, and a signature from the record.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Korvane/FleetList.h"
#include "Korvane/TextIndex.h"
#include "windows/fleet/grid/ColumnOrder.h"
#include "windows/fleet/grid/GridSort.h"
#include "windows/fleet/search/SearchQuery.h"
#include "windows/fleet/VehicleCells.h"

namespace fleet {

// The mark beside the service state of a vehicle waiting for its driver's consent.
inline constexpr int kWaitingRole = Qt::UserRole + 1;

class TFleetGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TFleetGridModel(QObject* parent = nullptr);

  static QString heading(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // ---- Visible rows -------------------------------------------------------------------
  int rows() const { return rowCount(); }
  QString cell(int row, int column) const { return storeCell(storeIndex(row), column); }
  // The cell's text is `utf8`, compared without making a QString of it.
  bool cellIs(int row, int column, std::string_view utf8) const;
  void setCell(int row, int column, const QString& text);
  // All nine cells from the vehicle; `membershipValid` as the position and time columns need.
  void fillRow(int row, Korvane::CarPtr car, bool membershipValid);
  // Empties every cell of the row.
  void blankRow(int row);
  void removeRowAt(int row);
  // A new blank row above all others.
  void insertTopRow();
  // One new row at the end for each vehicle, filled from it.
  // `searchTexts`, when given, are the new rows' search texts, made from the same vehicles
  // with the same membership (by the download, which owned them), one for each in order,
  // taken over.
  // Vehicles from `from` up to `last` (the end at most).
  void appendCars(const Korvane::CarList& cars, std::size_t from, bool membershipValid, std::size_t last = SIZE_MAX,
                  std::span<TRowSearchText> searchTexts = {});
  // Room for this many rows in all, for rows about to be appended in slices: the rows are
  // moved once, while few, instead of each time their room grows.
  void reserveRows(int rows) { store_.reserve(static_cast<std::size_t>(rows)); }
  // Refills rows 0, 1, ... from the vehicles, as far as there are rows.
  void refillRows(const Korvane::CarList& cars, bool membershipValid);
  // Shows the vehicles in their order, one row each, as refillRows does. When every row shows
  // one of them already (the list's order restored after a sort), the rows are moved instead of
  // refilled: a row keeps its texts, its search texts and its place in the columns' prepared
  // orders unless a text written into it goes or its membership changes, so the next sort is as
  // quick as with nothing refilled. The records' texts must not have changed since their rows
  // were filled.
  void restoreOrder(const Korvane::CarList& cars, bool membershipValid);
  // One blank row, no filter.
  void resetToBlank();

  // ---- Every row, hidden or not --------------------------------------------------------
  int storeRows() const { return static_cast<int>(store_.size()); }
  int storeIndex(int row) const { return filtered_ ? visible_[row] : row; }
  QString storeCell(int store, int column) const;
  // The same text as UTF-8, a view that lasts until the row changes, or of `scratch`.
  std::string_view storeCellUtf8(int store, int column, std::string& scratch) const;
  void fillStoreRow(int store, Korvane::CarPtr car, bool membershipValid);
  // The record a row was filled from; none for a blank row.
  const Korvane::CarPtr& storeCar(int store) const { return store_[store].car; }
  // Writes one cell of a row, hidden or not; the text wins over the record's until a refill.
  void setStoreCell(int store, int column, const QString& text);
  // The visible row of a store index, -1 while it is filtered out.
  int visibleRow(int store) const;
  // The last row whose column 0 is exactly `plate`, or -1.
  int lastStoreRowWithPlate(const QString& plate) const;
  // Every store index, in ascending order of the column's texts (case-insensitive, in the
  // locale's collation; equal texts in no particular order). It starts from the column's
  // prepared order, where one is, and places only the rows changed since; otherwise it sorts
  // every row and keeps the order for the next time.
  std::vector<int> ascendingOrder(int column);
  // Puts the rows in the order given (store indexes, each once); hidden rows stay hidden.
  void reorder(const std::vector<int>& order);
  // Puts every row in the column's ascending order, and remembers that it did.
  void sortAscending(int column);
  // The rows still stand in the order sortAscending(column) gave them: no text, row or order
  // has changed since.
  bool isAscendingBy(int column) const { return ascendingColumn_ == column && ascendingGeneration_ == generation_; }
  // The last row becomes the first.
  void reverseRows();

  // ---- The search filter --------------------------------------------------------------
  // Hides every row for which `keep` (given a store index) is false.
  void setFilter(const std::function<bool(int store)>& keep);
  // Hides every row that the search does not match.
  void setFilter(const TSearchQuery& query);
  // The row's texts that the search keeps: made on first use, kept until a text changes.
  const TRowSearchText& searchText(int store) const;
  // The signature of the row's cells as the search reads them.
  TTextSignature searchSignature(int store) const;
  // Fills `row` with the row's cells as the search reads them; views that last until the row
  // changes or `row` is filled again.
  void fillSearchRow(int store, const TSearchQuery& query, TSearchRow& row) const;
  // While on, rows without search texts get them in slices whenever the event loop is idle,
  // so that a search finds them made. Off at start: rows cost no search texts until then.
  void setSearchTextsPrepared(bool on);
  bool searchTextsPrepared() const { return searchTextsWanted_; }
  // Every row has its search texts.
  bool searchTextsReady() const;
  // While rows arrive in slices (the download's hand-over), no order is prepared: rows still
  // arriving would make it stale at once. Views hear of it, to hold what only the last slice
  // needs to show.
  void setRowsArriving(bool arriving);
  bool rowsArriving() const { return rowsArriving_; }
  // Every column has an order prepared that no change of a text has touched since (fleets
  // too small to be worth it have none: their sort is quick).
  bool sortOrdersReady() const { return columnWantingOrder() < 0; }
  void removeFilter();
  bool isFiltered() const { return filtered_; }

  // ---- The rows' look -----------------------------------------------------------------------
  // The city whose name in a position is drawn red (the sort mode's city); empty for none.
  // Rows of vehicles whose locating is opened have a background of their own.
  void setSortCity(const QString& city);

  // ---- Vehicles waiting for their driver's consent ---------------------------------------
  // The service-state cell of the vehicle with this plate shows `mark` beside its text (the
  // role kWaitingRole) and `description` as its tool tip and accessible description, while its
  // locating is not opened; an empty mark takes them away.
  void setWaitingMark(const QString& plate, const QString& mark, const QString& description);

 signals:
  void rowsArrivingChanged(bool arriving);

 private:
  using WrittenCells = std::array<std::optional<QString>, kColumns>;
  class KeptSearchTexts;
  struct Row {
    Korvane::CarPtr car;                    // the record the row was filled from, or none
    std::unique_ptr<WrittenCells> written;  // cells written after the fill
    mutable TRowSearchText search;          // its kept search texts, until a text changes
    std::uint32_t id = 0;                   // the row's own number, whatever its place
    std::uint32_t changed : 30 = 0;         // the change count when a text of it last changed
    std::uint32_t membershipValid : 1 = 0;
    std::uint32_t hidden : 1 = 0;

    // Member by member: a reversal swaps every row, and moves would write each pointer twice.
    friend void swap(Row& a, Row& b) noexcept {
      a.car.swap(b.car);
      a.written.swap(b.written);
      std::swap(a.search, b.search);
      std::swap(a.id, b.id);
      const std::uint32_t changed = a.changed, membershipValid = a.membershipValid, hidden = a.hidden;
      a.changed = b.changed;
      a.membershipValid = b.membershipValid;
      a.hidden = b.hidden;
      b.changed = changed;
      b.membershipValid = membershipValid;
      b.hidden = hidden;
    }
  };

  Row newRow() {
    Row row;
    row.id = nextId_++;
    row.changed = changeCount_;
    return row;
  }
  void rebuildVisible();
  void rowChanged(int row);
  // Any change of a text: the rows stand in no sorted order any more, search texts and
  // prepared orders may be missing. Rows whose texts changed take the new change count.
  void textsChanged() {
    ++generation_;
    if (++changeCount_ == kChangeCountLimit) restartChangeCount();
    scheduleSearchTexts();
    scheduleOrders();
  }
  // The change count fills the rows' 30 bits: every order is made anew from then on.
  static constexpr std::uint32_t kChangeCountLimit = (1u << 30) - 1;
  void restartChangeCount();
  // The rows moved in the store.
  void storeMoved() { storeOfIdValid_ = false; }
  // The plate index follows a row's plate: the row's plate is read before and after a change.
  std::string plateOf(int store) const;
  void plateChanged(const Row& row, std::string_view before, int store);
  void indexAllPlates();
  int storeOfId(std::uint32_t id) const;
  // Matches the rows in `rows` (store indexes, ascending), writing 1 into `kept` for those kept;
  // `signatures`, when the search uses them, are the rows' own, in the same order.
  void matchRows(const TSearchQuery& query, std::span<const int> rows, std::span<const TTextSignature> signatures,
                 std::vector<char>& kept) const;
  // Starts loading the texts of the row a search reads soon.
  void prefetchSearchRow(int store) const;
  void prefetchRecordTexts(int store) const;
  // The texts of the row changed since the column's prepared order was made.
  bool staleFor(const Row& row, int column) const { return row.changed > ordersMadeAt_[column]; }
  std::vector<int> fullOrder(int column);
  std::vector<int> mergedOrder(int column, const std::vector<int>& stale);
  void keepOrder(int column, const std::vector<int>& order);
  // Starts preparing the orders of columns that have none, in idle slices.
  void scheduleOrders();
  // One slice of the idle preparation of orders or search texts.
  void idleSlice();
  // One slice of the preparation of the next column without an order.
  void prepareOrders();
  int columnWantingOrder() const;
  // Looks for rows without search texts again from the first row, when they are prepared.
  void scheduleSearchTexts();
  // Makes the search texts of the next rows that lack them, a slice at a time.
  void prepareSearchTexts();

  std::vector<Row> store_;
  std::uint32_t nextId_ = 0;
  std::uint64_t generation_ = 0;
  // Each column's ascending order (row ids) as prepared in idle time or left by its last sort,
  // and the change count it was made at: rows changed since are put in their places anew.
  std::array<std::vector<std::uint32_t>, kColumns> orders_;
  std::array<std::uint32_t, kColumns> ordersMadeAt_{};
  std::uint32_t changeCount_ = 0;
  std::unique_ptr<TColumnOrderMaker> maker_;  // the column being prepared, if any
  int makerColumn_ = -1;
  std::uint32_t makerStartedAt_ = 0;
  bool rowsArriving_ = false;
  // Row ids by the text of column 0, for finding the row of a plate without a scan.
  Korvane::TTextIndex plates_;
  mutable std::vector<int> storeOfId_;
  mutable bool storeOfIdValid_ = false;
  int ascendingColumn_ = -1;  // the column of the last sortAscending, until the order changes
  std::uint64_t ascendingGeneration_ = 0;
  std::vector<int> visible_;  // store indexes of the visible rows while filtered
  struct WaitingMark {
    QString mark;
    QString description;
  };
  QHash<QString, WaitingMark> waiting_;  // by plate
  QString sortCity_;
  bool filtered_ = false;
  QTimer* idleTimer_;  // the idle slices, while orders or search texts are to be made
  bool ordersWanted_ = false;
  bool ordersTurn_ = false;  // the orders have the next slice if search texts want it too
  bool searchTextsWanted_ = false;
  bool searchTextsPending_ = false;  // some rows may lack their search texts
  int searchTextsFrom_ = 0;          // rows before it have their search texts
};

}  // namespace fleet

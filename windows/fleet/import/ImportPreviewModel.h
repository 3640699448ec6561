// The rows of the import's preview: line, state (ready or the check's text) and the fields,
// read straight from the checked rows so that a file of 100 000 rows shows at once.
#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

#include "windows/fleet/import/ImportChecks.h"

class TImportPreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kLineColumn = 0;
  static constexpr int kStateColumn = 1;
  static constexpr int kFirstFieldColumn = 2;

  explicit TImportPreviewModel(QObject* parent = nullptr);

  // The rows shown from now on, in place of those before (none at first).
  void setRows(std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows);
  // Shows only the rows a check refused, or every row again.
  void showOnlyFaulty(bool only);
  bool onlyFaulty() const { return onlyFaulty_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The state text of a row: "可导入" or the check's text.
  static QString stateText(const fleetimport::TCheckedRow& row);

 private:
  QString text(const fleetimport::TCheckedRow& row, int column) const;
  const fleetimport::TCheckedRow& rowAt(int row) const;

  std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows_ =
      std::make_shared<const std::vector<fleetimport::TCheckedRow>>();
  bool onlyFaulty_ = false;
  std::vector<int> faulty_;  // the indexes of the refused rows, in file order
};

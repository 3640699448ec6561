#include "windows/fleet/import/ImportPreviewModel.h"

#include <QBrush>
#include <QColor>

using fleetimport::TCheckedRow;

namespace {

const QColor kFaultyCell(255, 199, 206);
const QColor kFaultText(156, 0, 6);

}  // namespace

TImportPreviewModel::TImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void TImportPreviewModel::setRows(std::shared_ptr<const std::vector<TCheckedRow>> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  faulty_.clear();
  for (std::size_t i = 0; i < rows_->size(); ++i)
    if (!(*rows_)[i].ready()) faulty_.push_back(static_cast<int>(i));
  endResetModel();
}

void TImportPreviewModel::showOnlyFaulty(bool only) {
  if (only == onlyFaulty_) return;
  beginResetModel();
  onlyFaulty_ = only;
  endResetModel();
}

const TCheckedRow& TImportPreviewModel::rowAt(int row) const {
  const int index = onlyFaulty_ ? faulty_[static_cast<std::size_t>(row)] : row;
  return (*rows_)[static_cast<std::size_t>(index)];
}

int TImportPreviewModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(onlyFaulty_ ? faulty_.size() : rows_->size());
}

int TImportPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kFirstFieldColumn + fleetimport::kFieldCount;
}

QString TImportPreviewModel::stateText(const TCheckedRow& row) {
  // The check's text on one line: its line breaks and the list of characters after them would
  // make the row as high as a message box.
  if (row.ready()) return QStringLiteral("可导入");
  return QString::fromStdString(row.fault).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
}

QString TImportPreviewModel::text(const TCheckedRow& row, int column) const {
  if (column == kLineColumn) return QString::number(row.row.line);
  if (column == kStateColumn) return stateText(row);
  return QString::fromStdString(row.row.fields[static_cast<std::size_t>(column - kFirstFieldColumn)]);
}

QVariant TImportPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TCheckedRow& row = rowAt(index.row());
  const bool faultyCell = !row.ready() && index.column() == kFirstFieldColumn + row.faultField;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return text(row, index.column());
    case Qt::BackgroundRole: return faultyCell ? QVariant(QBrush(kFaultyCell)) : QVariant();
    case Qt::ForegroundRole:
      return !row.ready() && (index.column() == kStateColumn || faultyCell) ? QVariant(QBrush(kFaultText)) : QVariant();
    default: return {};
  }
}

QVariant TImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == kLineColumn) return QStringLiteral("行号");
  if (section == kStateColumn) return QStringLiteral("状态");
  if (section - kFirstFieldColumn < fleetimport::kFieldCount)
    return QString::fromUtf8(fleetimport::FieldHeadings()[static_cast<std::size_t>(section - kFirstFieldColumn)]);
  return {};
}

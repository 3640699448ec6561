/*
 * The import's preview window, built empty and filled later: the constructor makes the model
 * before the widgets so that the grid and the "only faulty" box can be tied to it, and `showRows`
 * counts the rows, widens the state column, hands the rows to the model, then updates the counts
 * and the import button. The buttons, and Enter and Esc, end the modal run with mrOk or mrCancel.
 * The template button asks `chooseTemplateFile` for a path and reports how the write went.
 */
#include "windows/fleet/import/TFormImportPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "shell/TFormMsg.h"
#include "windows/fleet/import/ImportPreviewModel.h"
#include "windows/fleet/import/ImportWorkbooks.h"

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 560;
constexpr int kRowHeight = 20;

// Opens in the user's documents folder with a default name. It answers an empty path when the
// dialog is cancelled, and adds ".xlsx" to a name typed without it: "车辆" becomes "车辆.xlsx", while
// "a.XLSX" is kept as it is.
QString DefaultTemplateFile() {
  QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("导出导入模板"),
                                              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                                  .filePath(QStringLiteral("车辆导入模板.xlsx")),
                                              QStringLiteral("Excel 工作簿 (*.xlsx)"));
  if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
  return path;
}

}  // namespace

// The model must exist before `buildContent`, which sets it on the grid and connects to it;
// `FormCreate` comes last because it places `Panel1`, which `buildContent` makes.
TFormImportPreview::TFormImportPreview(QWidget* parent) : TFormBase(parent), chooseTemplateFile(DefaultTemplateFile) {
  setObjectName(QStringLiteral("FormImportPreview"));
  setWindowTitle(QStringLiteral("导入车辆"));
  resize(kWidth, kHeight);
  setPosition(TPosition::poMainFormCenter);
  model_ = new TImportPreviewModel(this);
  buildContent();
  FormCreate();
}

TFormImportPreview::TFormImportPreview(std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows,
                                       QWidget* parent)
    : TFormImportPreview(parent) {
  showRows(std::move(rows));
}

// `countRows` must run first: the faulty box, the counts text and the import button all read its
// counts. The rows are moved into the model only after the last use of `*rows`, because the
// pointer is empty once moved.
void TFormImportPreview::showRows(std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows) {
  countRows(*rows);
  fitStateColumn(*rows);
  chb_faulty->setEnabled(faulty_ > 0);
  model_->setRows(std::move(rows));
  lb_counts->setText(countsText());
  lb_counts->adjustSize();
  btn_import->setEnabled(ready_ > 0);
}

void TFormImportPreview::countRows(const std::vector<fleetimport::TCheckedRow>& rows) {
  ready_ = 0;
  faulty_ = 0;
  // Each row raises exactly one counter: three rows with two ready give ready_ 2 and faulty_ 1.
  for (const fleetimport::TCheckedRow& row : rows) ++(row.ready() ? ready_ : faulty_);
}

void TFormImportPreview::fitStateColumn(const std::vector<fleetimport::TCheckedRow>& rows) {
  // Few distinct reasons however many rows: each is measured once.
  QSet<QString> reasons;
  for (const fleetimport::TCheckedRow& row : rows)
    if (!row.ready()) reasons.insert(TImportPreviewModel::stateText(row));
  const QFontMetrics metrics(grid->font());
  // Never narrower than the 220 the grid starts with; each reason also gets 16 pixels of room
  // beyond its text.
  int width = 220;
  for (const QString& reason : reasons) width = std::max(width, metrics.horizontalAdvance(reason) + 16);
  grid->setColumnWidth(TImportPreviewModel::kStateColumn, width);
}

QString TFormImportPreview::countsText() const {
  return QStringLiteral("共 %1 行:可导入 %2 行,有误 %3 行").arg(ready_ + faulty_).arg(ready_).arg(faulty_);
}

void TFormImportPreview::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  // Counts are still zero here, so the label reads "共 0 行" until `showRows`.
  lb_counts = NewLabel(Panel1, countsText(), 12, 10);
  lb_counts->setObjectName(QStringLiteral("lb_counts"));
  grid = new QTableView(Panel1);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setAccessibleName(QStringLiteral("导入预览"));
  grid->setFont(SimSunFont(12));
  // Rows of one fixed height, set before the rows arrive: the header then lays out 100 000
  // rows once instead of measuring and resizing each.
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid->setModel(model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Whole rows are selected, so Tab goes on to the controls below instead of from cell to
  // cell, which would keep the keyboard in the grid.
  grid->setTabKeyNavigation(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Fixed widths: measuring the contents of 100 000 rows would hold the window.
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->setColumnWidth(TImportPreviewModel::kLineColumn, 48);
  grid->setColumnWidth(TImportPreviewModel::kStateColumn, 220);
  // The grid leaves 140 pixels below it for the row of check boxes and buttons.
  grid->setGeometry(12, 34, kWidth - 30, kHeight - 140);
  chb_open = new QCheckBox(QStringLiteral("导入后立即开通定位"), Panel1);
  chb_open->setObjectName(QStringLiteral("chb_open"));
  chb_open->setFont(SimSunFont(14));
  chb_open->setChecked(false);  // each opening sends the driver an SMS
  chb_open->setGeometry(12, kHeight - 96, 200, 22);
  chb_faulty = new QCheckBox(QStringLiteral("只显示有误的行"), Panel1);
  chb_faulty->setObjectName(QStringLiteral("chb_faulty"));
  chb_faulty->setFont(SimSunFont(14));
  chb_faulty->setGeometry(220, kHeight - 96, 180, 22);
  // Filtering is the model's work; the window only passes on the box's state.
  connect(chb_faulty, &QCheckBox::toggled, model_, &TImportPreviewModel::showOnlyFaulty);
  btn_template =
      NewButton(Panel1, "btn_template", QStringLiteral("导出导入模板"), QRect(kWidth - 360, kHeight - 98, 110, 25));
  btn_import = NewButton(Panel1, "btn_import", QStringLiteral("导入"), QRect(kWidth - 236, kHeight - 98, 100, 25));
  // It stays off until `showRows` finds at least one ready row.
  btn_import->setEnabled(false);
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(kWidth - 124, kHeight - 98, 100, 25));
  connect(btn_template, &QPushButton::clicked, this, &TFormImportPreview::btn_templateClick);
  connect(btn_import, &QPushButton::clicked, this, &TFormImportPreview::btn_importClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormImportPreview::btn_cancelClick);
}

void TFormImportPreview::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

void TFormImportPreview::keyPressEvent(QKeyEvent* event) {
  // Only a bare Enter counts. It is consumed even while import is disabled, so it never reaches
  // the base class then.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    if (btn_import->isEnabled()) btn_importClick();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    btn_cancelClick();
    return;
  }
  TFormBase::keyPressEvent(event);
}

void TFormImportPreview::btn_importClick() { done(mrOk); }

void TFormImportPreview::btn_cancelClick() { done(mrCancel); }

// An empty path means the dialog was cancelled, so nothing is written and no message appears.
void TFormImportPreview::btn_templateClick() {
  const QString path = chooseTemplateFile();
  if (path.isEmpty()) return;
  const std::string error = fleetimport::WriteImportTemplate(path.toStdString());
  FormMsg->showInfo(QStringLiteral("提示"),
                    error.empty() ? QStringLiteral("导入模板已保存")
                                  : QStringLiteral("导出失败\r\n\r\n") + QString::fromStdString(error),
                    QStringLiteral("确认"));
}

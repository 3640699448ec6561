// The preview of an import: every row of the file with its state (ready, or the text of the
// check it failed, its faulty cell marked), the counts, the choice to open locating for each
// added vehicle, and "导入" for the ready rows or "取消". "导出导入模板" writes the empty
// template. Modal: 1 after "导入", 2 otherwise.
//
// The window can be made before its rows are known (while the file is still being checked):
// `showRows` then fills it.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/fleet/import/ImportChecks.h"

class TImportPreviewModel;

class TFormImportPreview : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormImportPreview(QWidget* parent = nullptr);
  TFormImportPreview(std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows, QWidget* parent = nullptr);

  // The rows to preview, counted, in place of any shown before.
  void showRows(std::shared_ptr<const std::vector<fleetimport::TCheckedRow>> rows);

  int readyRows() const { return ready_; }
  int faultyRows() const { return faulty_; }
  bool openLocating() const { return chb_open->isChecked(); }

  // Where "导出导入模板" asks for the template's path; the save dialog unless replaced.
  std::function<QString()> chooseTemplateFile;

  QWidget* Panel1;
  QLabel* lb_counts;
  QTableView* grid;
  QCheckBox* chb_open;
  QCheckBox* chb_faulty;  // only the rows a check refused
  TGlowButton* btn_template;
  TGlowButton* btn_import;
  TGlowButton* btn_cancel;

 public slots:
  void btn_importClick();
  void btn_cancelClick();
  void btn_templateClick();

 protected:
  void FormCreate() override;
  // Enter imports (when a row can be), Esc cancels, wherever the focus is.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildContent();
  void countRows(const std::vector<fleetimport::TCheckedRow>& rows);
  // The state column as wide as its longest reason, so that none is cut.
  void fitStateColumn(const std::vector<fleetimport::TCheckedRow>& rows);
  QString countsText() const;

  TImportPreviewModel* model_;
  int ready_ = 0;
  int faulty_ = 0;
};

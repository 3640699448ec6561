// The end of an import: how many vehicles were added, refused (by the checks or the service)
// and not sent, the rows that were not added (their line in the file, the plate, the reason),
// and "导出失败行" to save them.
#pragma once

#include <QLabel>
#include <QTableWidget>

#include <functional>
#include <vector>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/fleet/import/ImportWorkbooks.h"

struct TImportCounts {
  int added = 0;
  int refusedByChecks = 0;
  int refusedByService = 0;
  int notSent = 0;
};

class TFormImportSummary : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormImportSummary(const TImportCounts& counts, QWidget* parent = nullptr,
                              const std::vector<fleetimport::TRefusedRow>& failed = {});

  static QString summaryText(const TImportCounts& counts);

  // Run by "导出失败行".
  std::function<void()> onExportFailed;

  QWidget* Panel1;
  QLabel* lb_summary;
  QTableWidget* grid_failed;  // the failed rows; hidden when none failed
  TGlowButton* btn_failed;
  TGlowButton* btn_ok;

 public slots:
  void btn_failedClick();
  void btn_okClick();

 protected:
  void FormCreate() override;

 private:
  void fillFailedRows(const std::vector<fleetimport::TRefusedRow>& failed);
};

// The end of an import: how many vehicles were added, refused (by the checks or the service)
// and not sent, and "导出失败行" for the rows that were not added, with their reason.
#pragma once

#include <QLabel>

#include <functional>

#include "app/TFormBase.h"
#include "app/TGlowButton.h"

struct TImportCounts {
  int added = 0;
  int refusedByChecks = 0;
  int refusedByService = 0;
  int notSent = 0;
};

class TFormImportSummary : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormImportSummary(const TImportCounts& counts, QWidget* parent = nullptr);

  static QString summaryText(const TImportCounts& counts);

  // Run by "导出失败行".
  std::function<void()> onExportFailed;

  QWidget* Panel1;
  QLabel* lb_summary;
  TGlowButton* btn_failed;
  TGlowButton* btn_ok;

 public slots:
  void btn_failedClick();
  void btn_okClick();

 protected:
  void FormCreate() override;
};

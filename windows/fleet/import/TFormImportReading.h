// The wait while an import's file is read and checked on a worker: how many rows are read,
// then checked of how many, and "取消", which stops the worker at its next row.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/fleet/import/ReadProgress.h"

class TFormImportReading : public TFormBase {
  Q_OBJECT

 public:
  TFormImportReading(fleetimport::TReadProgress& progress, QWidget* parent = nullptr);

  // The text for the progress as it stands: read so far, or checked of how many.
  static QString progressText(int read, int toCheck, int checked);

  QWidget* Panel1;
  QLabel* lb_rows;
  QProgressBar* pb_rows;
  TGlowButton* btn_cancel;

 public slots:
  void btn_cancelClick();

 protected:
  void FormCreate() override;
  // Closing the window cancels; the wait it shows ends on its own.
  bool FormCloseQuery() override;

 private:
  void follow();

  fleetimport::TReadProgress& progress_;
  QTimer timer_;
};

// The progress of a large export: a small window in the client's frame with a bar of the rows
// written so far. The export's thread reports through `reportRows`, from any thread.
#pragma once

#include <QLabel>
#include <QProgressBar>

#include "shell/TFormBase.h"

class TFormExportProgress : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormExportProgress(int rows, QWidget* parent = nullptr);

  // Safe from any thread: the bar follows on the GUI thread.
  void reportRows(int written);

  QWidget* Panel1;
  QLabel* lb_rows;
  QProgressBar* pb_rows;

 protected:
  void FormCreate() override;

 private:
  void showRows(int written);
  int rows_;
};

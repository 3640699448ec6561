// The progress of an import's sending: how many vehicles of how many, the plate in flight, and
// "取消", which stops the sending after the row in flight.
#pragma once

#include <QLabel>
#include <QProgressBar>

#include <functional>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"

class TFormImportProgress : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormImportProgress(int rows, QWidget* parent = nullptr);

  void showRow(int number, const QString& plate);  // number from 1
  // Closes the window at the end of the sending.
  void finish();
  // Run by "取消" (and the frame's close button) once.
  std::function<void()> onCancel;

  QWidget* Panel1;
  QLabel* lb_rows;
  QProgressBar* pb_rows;
  TGlowButton* btn_cancel;

 public slots:
  void btn_cancelClick();

 protected:
  void FormCreate() override;
  bool FormCloseQuery() override;

 private:
  int rows_;
  bool finishing_ = false;  // cancelled, waiting for the row in flight
  bool ended_ = false;
};

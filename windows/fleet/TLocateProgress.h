// The line under the fleet grid while several vehicles are being located: how many have been
// answered of how many, and a button that cancels the calls not yet sent. Hidden otherwise.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "shell/TGlowButton.h"

class TLocateProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TLocateProgress(QWidget* parent = nullptr);

  // Shows the line for a locate of `total` vehicles.
  void begin(int total);
  void showAnswered(int answered, int total);
  // The cancel was asked for: the line says it waits for the calls in flight.
  void cancelling();

  QLabel* lb_locate;
  QProgressBar* pb_locate;
  TGlowButton* btn_cancelLocate;

 signals:
  void cancelClicked();
};

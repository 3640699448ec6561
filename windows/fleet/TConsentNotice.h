// The line under the fleet grid that tells the dispatcher which vehicles' drivers consented to
// locating (and which watches were given up). It stays, gathering what comes, until the user
// has read it and pressed "知道了".
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "shell/TGlowButton.h"

class TConsentNotice : public QWidget {
  Q_OBJECT

 public:
  explicit TConsentNotice(QWidget* parent = nullptr);

  // Adds a line and shows the notice.
  void addLine(const QString& line);
  QStringList lines() const { return lines_; }

  QLabel* lb_notice;
  TGlowButton* btn_read;

 private:
  void markRead();

  QStringList lines_;
};

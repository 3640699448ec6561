// The download of a newer client on screen: a window in the client's frame with the bytes
// received of the size the information file names, as a bar and in figures, what happens
// after the download (the check, the installation), and "取消", which ends the download and
// leaves everything as it was. Created for each download; modal while it shows.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"

class TFormUpdateProgress : public TFormBase {
  Q_OBJECT

 public:
  // What the update does while the window shows.
  enum TStage { stDownloading, stChecking, stInstalling };

  explicit TFormUpdateProgress(QWidget* parent = nullptr);

  // Shows the window for the download of `version` (`total` bytes), modal for the whole
  // client, over `over` (centred on the screen without it).
  void showDownload(const QString& version, std::uint64_t total, const QWidget* over);
  void setReceived(std::uint64_t received);
  void setStage(TStage stage);

  std::uint64_t received() const { return received_; }
  std::uint64_t total() const { return total_; }
  TStage stage() const { return stage_; }

  // Closes the window without the cancel its close button means.
  void finish();

  QWidget* Panel1;
  QLabel* lb_action;  // what happens now
  QProgressBar* bar;
  QLabel* lb_bytes;  // "已下载 x / y"
  TGlowButton* btn_cancel;

 signals:
  // "取消" or the frame's close button, once.
  void cancelRequested();
  void receivedChanged(qint64 received, qint64 total);

 protected:
  void FormCreate() override;
  bool FormCloseQuery() override;

 private slots:
  void btn_cancelClick();

 private:
  void buildContent();
  void showFigures();

  QString version_;
  std::uint64_t received_ = 0;
  std::uint64_t total_ = 0;
  TStage stage_ = stDownloading;
  bool cancelled_ = false;
  bool finishing_ = false;
};

// A size in bytes as the window shows it: "512 B", "12.5 KB", "8.4 MB".
QString ByteSizeText(std::uint64_t bytes);

/*
 * Shows an update's download, check and installation in a small window that is modal for the whole
 * client. The caller opens it with showDownload, then reports bytes with setReceived and the step
 * with setStage, and ends it with finish(). 取消 and the frame's close button never close it
 * directly. FormCloseQuery turns the first such attempt into cancelRequested and keeps the window
 * up until finish() sets finishing_.
 */
#include "windows/auxiliary/TFormUpdateProgress.h"

#include <algorithm>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"
#include "windows/auxiliary/UpdateScreen.h"

namespace {

// The bar in the frame's colours: the title bar's orange on white.
const QString kBarStyle = QStringLiteral(
    "QProgressBar { border: 1px solid #97A38D; background: white; text-align: center; }"
    "QProgressBar::chunk { background: #E3521F; }");
// The bar counts in thousandths: sizes do not fit its int range.
constexpr int kBarSteps = 1000;

}  // namespace

// Below 1024 bytes a size is shown in whole bytes, below 1 MiB in KB, and otherwise in MB, each
// with one decimal. For example, 1536 gives "1.5 KB" and 8808038 gives "8.4 MB"; nothing goes
// beyond MB.
QString ByteSizeText(std::uint64_t bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1024 * 1024) return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
  return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

TFormUpdateProgress::TFormUpdateProgress(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormUpdateProgress"));
  setWindowTitle(QStringLiteral("软件更新"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(340, 166);
  buildContent();
  FormCreate();
}

void TFormUpdateProgress::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_action = new QLabel(Panel1);
  lb_action->setObjectName(QStringLiteral("lb_action"));
  lb_action->setFont(SimSunFont(14));
  lb_action->setGeometry(16, 14, 300, 18);
  bar = new QProgressBar(Panel1);
  bar->setObjectName(QStringLiteral("bar"));
  bar->setRange(0, kBarSteps);
  bar->setTextVisible(false);
  bar->setStyleSheet(kBarStyle);
  bar->setGeometry(16, 40, 300, 18);
  lb_bytes = new QLabel(Panel1);
  lb_bytes->setObjectName(QStringLiteral("lb_bytes"));
  lb_bytes->setFont(SimSunFont(14));
  lb_bytes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lb_bytes->setGeometry(16, 64, 300, 18);
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(138, 94, 63, 23));
  connect(btn_cancel, &QPushButton::clicked, this, &TFormUpdateProgress::btn_cancelClick);
}

void TFormUpdateProgress::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

void TFormUpdateProgress::showDownload(const QString& version, std::uint64_t total, const QWidget* over) {
  version_ = version;
  total_ = total;
  received_ = 0;
  setStage(stDownloading);
  showFigures();
  setWindowModality(Qt::ApplicationModal);
  move(CentredOver(over, size()));
  show();
  raise();
  activateWindow();
}

void TFormUpdateProgress::setReceived(std::uint64_t received) {
  // An unchanged count neither redraws nor emits receivedChanged.
  if (received == received_) return;
  received_ = received;
  showFigures();
  emit receivedChanged(static_cast<qint64>(received_), static_cast<qint64>(total_));
}

void TFormUpdateProgress::showFigures() {
  const std::uint64_t shown = std::min(received_, total_);
  // A total of 0 shows a full bar instead of dividing by zero, and received bytes are capped at
  // the total first. For 3145728 of 12582912 bytes the bar stands at 3145728 × 1000 / 12582912 =
  // 250.
  bar->setValue(total_ == 0 ? kBarSteps : static_cast<int>(shown * kBarSteps / total_));
  lb_bytes->setText(QStringLiteral("已下载 ") + ByteSizeText(shown) + QStringLiteral(" / ") + ByteSizeText(total_));
}

void TFormUpdateProgress::setStage(TStage stage) {
  stage_ = stage;
  switch (stage) {
    case stDownloading:
      lb_action->setText(QStringLiteral("正在下载新版本 v") + version_ + QStringLiteral(" ..."));
      break;
    case stChecking: lb_action->setText(QStringLiteral("下载完成,正在检查新版本 ...")); break;
    case stInstalling:
      lb_action->setText(QStringLiteral("正在安装新版本 ..."));
      // Cancel stays disabled from here on: no stage enables it again, and FormCloseQuery ignores
      // cancels during installation.
      btn_cancel->setEnabled(false);
      break;
  }
}

// close() asks FormCloseQuery, which decides whether the window goes.
void TFormUpdateProgress::btn_cancelClick() { close(); }

// Closing by "取消" or the frame's close button asks the update to stop; the window goes once
// it has (finish()).
bool TFormUpdateProgress::FormCloseQuery() {
  // Once finish() has set finishing_, closing is let through.
  if (finishing_) return true;
  // The request is raised once. After it, and during installation, further attempts change
  // nothing.
  if (!cancelled_ && stage_ != stInstalling) {
    cancelled_ = true;
    btn_cancel->setEnabled(false);
    lb_action->setText(QStringLiteral("正在取消 ..."));
    emit cancelRequested();
  }
  // Until finish(), the window always stays.
  return false;
}

void TFormUpdateProgress::finish() {
  // Set before done(), so the close that follows is not taken as a cancel.
  finishing_ = true;
  done(mrOk);
}

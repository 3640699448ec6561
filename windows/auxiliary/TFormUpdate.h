// The offer of a newer client: a window of its own in the client's frame with the new version,
// its release notes and the question whether to install it now ("确认") or not ("取消"; the
// frame's close button too). It says that the client restarts afterwards, so that nothing
// more needs asking then. Created for each offer; modal while it shows.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "shell/TLinesLabel.h"
#include "windows/auxiliary/UpdateInfo.h"

class TFormUpdate : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormUpdate(QWidget* parent = nullptr);

  // Fills in the offered version and shows the window, modal for the whole client, over
  // `over` (centred on the screen without it). The answer comes with finished(): mrOk to
  // install, mrCancel otherwise.
  void showOffer(const TUpdateInfo& info, const QWidget* over);

  QWidget* Panel1;
  QLabel* lb_version;         // "发现新版本 v..."
  QLabel* lb_current;         // "当前版本 v..."
  QPlainTextEdit* txt_notes;  // the release notes, read-only
  TLinesLabel* lb_question;
  TGlowButton* btn_ok;
  TGlowButton* btn_cancel;

 protected:
  void FormCreate() override;

 private slots:
  void btn_okClick();
  void btn_cancelClick();

 private:
  void buildContent();
};

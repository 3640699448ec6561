// The plate keyboard window "车牌录入": the plate keys in a small window of their own, kept on
// top and not modal, for a box outside the vehicle editor (the fleet search box). showForm
// makes a box the target and shows the window; the caller sizes and places it and closes it.
//
// The window never takes the activation or the focus: the target box keeps the focus while
// keys are clicked, and what the user types on the keyboard still goes into it.
//
// A click on a character key appends its caption to the target and leaves the caret where it
// was; 退格 removes the last whole character; 清除 empties the target; 关闭 hides the window,
// which can be shown again.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "shell/TFormBase.h"

class TKey;

class TFormKey : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormKey(QWidget* parent = nullptr);

  // Makes `edit` the target and shows the window without making it modal.
  void showForm(QLineEdit* edit);
  // The last target given to showForm; none once that box was deleted.
  QLineEdit* keyEdit() const { return keyEdit_.data(); }

  // The key area inside the frame.
  QWidget* Panel1;
  // The keys in the order of the plate layout table.
  const QList<TKey*>& keys() const { return keys_; }
  // The key with this caption, or nullptr.
  TKey* key(const QString& caption) const;

 protected:
  void FormCreate() override;

  void PanelEnter(TKey* key);
  void PanelExit(TKey* key);
  void PanelClick(TKey* key);
  // 退格.
  void RzPanel74Click();
  // 清除.
  void RzPanel75Click();
  // 关闭.
  void RzPanel76Click();

 private:
  void bindKeys();

  QPointer<QLineEdit> keyEdit_;
  QList<TKey*> keys_;
};

/*
 * Puts the plate keys in a small always-on-top window that types into whichever line edit showForm
 * last named. The constructor builds the panel and keys, binds each key by its caption and runs
 * FormCreate last, so the frame is set up around finished content. Each handler edits keyEdit_
 * directly and does nothing once that box is gone.
 */
#include "windows/editor/TFormKey.h"

#include <algorithm>

#include "shell/Colours.h"
#include "shell/Panels.h"
#include "windows/editor/KeyEditing.h"
#include "windows/editor/KeyLayouts.h"
#include "windows/editor/TKey.h"

namespace {

// The key area inside the compact title bar (29) and the border strips (7).
constexpr int kKeyAreaWidth = 412;
constexpr int kKeyAreaHeight = 187;

}  // namespace

TFormKey::TFormKey(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormKey"));
  setWindowTitle(QStringLiteral("车牌录入"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // 412 + 2 × 7 = 426 wide and 187 + 29 + 7 = 223 high: the key area plus both side strips, the
  // title bar and the bottom strip.
  resize(kKeyAreaWidth + 2 * 7, kKeyAreaHeight + 29 + 7);
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  keys_ = keys::AddPlateKeys(Panel1, QPoint(8, 8), Panel1);
  bindKeys();
  FormCreate();
}

void TFormKey::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

void TFormKey::bindKeys() {
  for (TKey* key : keys_) {
    connect(key, &TKey::mouseEntered, this, [this, key] { PanelEnter(key); });
    connect(key, &TKey::mouseLeft, this, [this, key] { PanelExit(key); });
    const QString caption = key->caption();
    // Command keys are told apart only by their caption. Every other key types its caption on a
    // full click, not on release as the editor's pads do.
    if (caption == keys::kBack)
      connect(key, &TKey::clicked, this, &TFormKey::RzPanel74Click);
    else if (caption == keys::kClear)
      connect(key, &TKey::clicked, this, &TFormKey::RzPanel75Click);
    else if (caption == keys::kClose)
      connect(key, &TKey::clicked, this, &TFormKey::RzPanel76Click);
    else
      connect(key, &TKey::clicked, this, [this, key] { PanelClick(key); });
  }
}

TKey* TFormKey::key(const QString& caption) const { return keys::FindKey(keys_, caption); }

void TFormKey::showForm(QLineEdit* edit) {
  keyEdit_ = edit;
  show();
}

void TFormKey::PanelEnter(TKey* key) { key->setColour(TKey::kHoverColour); }

void TFormKey::PanelExit(TKey* key) { key->setColour(TKey::kRestColour); }

void TFormKey::PanelClick(TKey* key) {
  if (keyEdit_ == nullptr) return;
  const int caret = keyEdit_->cursorPosition();
  keyEdit_->setText(keyEdit_->text() + key->caption());
  // Appending changes nothing before the caret, so restoring its old position keeps it where the
  // user left it.
  keyEdit_->setCursorPosition(caret);
}

void TFormKey::RzPanel74Click() {
  if (keyEdit_ == nullptr || keyEdit_->text().isEmpty()) return;
  const int caret = keyEdit_->cursorPosition();
  keyEdit_->setText(keys::WithoutLastCharacter(keyEdit_->text()));
  // The caret is clamped to the shorter text: at 5 in a five-character plate it becomes 4.
  keyEdit_->setCursorPosition(std::min(caret, static_cast<int>(keyEdit_->text().size())));
}

void TFormKey::RzPanel75Click() {
  if (keyEdit_ != nullptr) keyEdit_->clear();
}

void TFormKey::RzPanel76Click() { close(); }

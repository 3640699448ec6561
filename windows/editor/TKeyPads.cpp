/*
 * The two pads share one base class. Each constructor colours its pad, lays out its keys through
 * the layout helpers and hands them to bindKeys, which stores them and wires every key's hover and
 * press colours. Character keys type on mouseReleased in PanelMouseUp, while command keys act on
 * clicked. Every edit goes through the guarded keyTarget_, so a deleted target makes the keys type
 * nothing.
 */
#include "windows/editor/TKeyPads.h"

#include "shell/Colours.h"
#include "shell/Panels.h"
#include "windows/editor/KeyEditing.h"
#include "windows/editor/KeyLayouts.h"
#include "windows/editor/TKey.h"

namespace {

void ColourPad(QWidget* pad, const char* name) {
  pad->setObjectName(QString::fromLatin1(name));
  // Without auto-fill, the palette's Window colour would not be painted behind the keys.
  pad->setAutoFillBackground(true);
  QPalette palette = pad->palette();
  palette.setColor(QPalette::Window, kWindowColour);
  pad->setPalette(palette);
}

}  // namespace

// ---- Both pads -------------------------------------------------------------------------

TKeyPad::TKeyPad(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TKeyPad::setKeyTarget(QLineEdit* target) { keyTarget_ = target; }

QLineEdit* TKeyPad::keyTarget() const { return keyTarget_.data(); }

TKey* TKeyPad::key(const QString& caption) const { return keys::FindKey(keys_, caption); }

void TKeyPad::bindKeys(const QList<TKey*>& keys) {
  keys_ = keys;
  for (TKey* key : keys_) {
    connect(key, &TKey::mouseEntered, this, [this, key] { PanelMouseEnter(key); });
    connect(key, &TKey::mouseLeft, this, [this, key] { PanelMouseLeave(key); });
    connect(key, &TKey::mousePressed, this, [this, key] { PanelMouseDown(key); });
    connect(key, &TKey::mouseReleased, this, [this, key] { PanelMouseUp(key); });
    const QString caption = key->caption();
    // Character keys get no click handler here. They type in PanelMouseUp, on the release of any
    // mouse button.
    if (caption == keys::kBack)
      connect(key, &TKey::clicked, this, &TKeyPad::PanelBackClick);
    else if (caption == keys::kClear || caption == keys::kEmpty)
      connect(key, &TKey::clicked, this, &TKeyPad::PanelClearClick);
    else if (caption == keys::kClose)
      connect(key, &TKey::clicked, this, &TKeyPad::RzPanel76Click);
  }
}

void TKeyPad::PanelMouseEnter(TKey* key) { key->setColour(TKey::kHoverColour); }

void TKeyPad::PanelMouseLeave(TKey* key) { key->setColour(TKey::kRestColour); }

// While a button is held the key shows its rest face, and the release brings back the hover face.
void TKeyPad::PanelMouseDown(TKey* key) { key->setColour(TKey::kRestColour); }

void TKeyPad::PanelMouseUp(TKey* key) {
  key->setColour(TKey::kHoverColour);
  // Command keys also arrive here on release and must type nothing; their work is done by their
  // click handlers.
  if (keys::IsCommandKey(key->caption()) || keyTarget_ == nullptr) return;
  // setText, unlike typing, is not cut to the box's length limit for typing.
  keyTarget_->setText(keyTarget_->text() + key->caption());
  keyTarget_->setCursorPosition(static_cast<int>(keyTarget_->text().size()));
  keyTarget_->deselect();
}

void TKeyPad::PanelBackClick() {
  if (keyTarget_ == nullptr) return;
  if (!keyTarget_->text().isEmpty()) keyTarget_->setText(keys::WithoutLastCharacter(keyTarget_->text()));
  // The remaining text is selected even when nothing was removed, so keyboard typing then replaces
  // it.
  keyTarget_->selectAll();
}

void TKeyPad::PanelClearClick() {
  if (keyTarget_ != nullptr) keyTarget_->clear();
}

void TKeyPad::RzPanel76Click() { emit closeRequested(); }

// ---- The plate key pad -----------------------------------------------------------------

TPlatePad::TPlatePad(QWidget* parent) : TKeyPad(parent) {
  ColourPad(this, "pan_code");
  resize(416, 184);
  Panel2 = NewPanel(this, "Panel2", kWindowColour);
  Panel2->setGeometry(8, 1, 185, 185);
  bindKeys(keys::AddPlateKeys(Panel2, QPoint(3, 7), this));
}

// ---- The number pad --------------------------------------------------------------------

TNumberPad::TNumberPad(QWidget* parent) : TKeyPad(parent) {
  ColourPad(this, "pan_num");
  resize(160, 128);
  bindKeys(keys::AddNumberKeys(this));
}

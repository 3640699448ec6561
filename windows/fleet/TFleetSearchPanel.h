// The fleet window's search panel: the field to search, the words with their hint, 执行搜索 and
// 清除条件, and whether all words or any must match. The search filters the grid's rows without a
// service call; the words box is filled from the plate keyboard, the vehicle-type picker or the
// area picker by the field chosen. 车辆搜索 shows and hides the panel.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <functional>

#include "shell/TGlowButton.h"
#include "windows/fleet/TSearchEdit.h"

namespace fleet {
class TFleetGridModel;
}

class TFleetSearchPanel : public QWidget {
  Q_OBJECT

 public:
  // `filledByPicker` is kept by the owner, whose name for it is pickerFilled too.
  TFleetSearchPanel(fleet::TFleetGridModel& rows, bool& filledByPicker, QWidget* parent = nullptr);

  // Asked before a search runs; true refuses it (and has said why).
  std::function<bool()> searchRefused;

  QComboBox* cb_search;
  TSearchEdit* txt_search;
  QLabel* lb_search;
  TGlowButton* AdvGlowButton2;  // "执行搜索"
  TGlowButton* AdvGlowButton1;  // "清除条件"
  QRadioButton* rb_search_and;
  QRadioButton* rb_search_or;
  // A picker has just filled the words box: the click that follows it opens no picker.
  bool& pickerFilled;

  // Shows the panel with the focus in the words box, or hides it with the plate keyboard.
  void toggle();
  // The hint of the field and the choice of all or any words.
  void showHint();
  // Filters the rows by the words; no words show every row.
  void search();
  void clearWords();
  // The words box was clicked: the keyboard or picker of the field, or closes it.
  void wordsClicked();
  void wordsLeft();
  void wordsKeyUp(int key);

 private:
  fleet::TFleetGridModel& rows_;
};

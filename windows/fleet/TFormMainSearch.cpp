// The fleet window's search: its designed handlers, each the search panel's own.
#include "windows/fleet/TFormMain.h"

void TFormMain::btn_searchClick() { pan_Search->toggle(); }

void TFormMain::cb_searchSelect() { pan_Search->showHint(); }

void TFormMain::AdvGlowButton2Click() { pan_Search->search(); }

void TFormMain::txt_searchKeyUp(int key) { pan_Search->wordsKeyUp(key); }

void TFormMain::AdvGlowButton1Click() { pan_Search->clearWords(); }

void TFormMain::txt_searchClick() { pan_Search->wordsClicked(); }

void TFormMain::txt_searchExit() { pan_Search->wordsLeft(); }

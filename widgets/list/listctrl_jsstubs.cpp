// Temporary bodies for what the list's script class defines
// (jslistctrl.cpp, jslistcol.cpp): the commit that adds the script class
// deletes this file.
#include "widgets/list/listcol.h"
#include "widgets/list/listctrl.h"

int CLuListCtrl::CreateScriptObject() { return CLuWidget::CreateScriptObject(); }
int CLuListCol::CreateScriptObject() { return 0; }
void fettle::RegisterJSListCtrl() {}

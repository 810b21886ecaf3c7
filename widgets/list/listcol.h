// CLuListCol: the `column` tag, a window-less child of `listctrl` holding
// one column's description: its header record (format, width, label), its
// kind, the defaults its cells take (bold, underline, text colour) and the
// column style record the engine reads while painting its cells.
#pragma once
#include <memory>

#include "host/document/luwidget.h"
#include "widgets/list/xlistctrl.h"

class CLuListCol : public CLuWidget {
 public:
  CLuListCol();
  ~CLuListCol() override;
  CLuListCol(const CLuListCol&) = delete;
  CLuListCol& operator=(const CLuListCol&) = delete;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  using CLuWidget::LoadSkin;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  // Defined by the script class (jslistcol.cpp): the column's object,
  // under its id, as a property of the list's object.
  int CreateScriptObject() override;

  // The kinds a column can be; kOther for a type no cell kind answers to.
  enum class Kind { kText, kEdit, kCheckBox, kCombo, kImage, kProgress, kOther };
  Kind GetKind() const { return kind_; }

  // The style record the engine reads (null for text, edit and other columns).
  ColumnStyle* StyleRecord() const { return style.get(); }
  CheckColumnStyle* CheckStyle() const;
  ComboColumnStyle* ComboStyle() const;
  ImageColumnStyle* ImageStyle() const;
  ProgressColumnStyle* ProgressStyle() const;

  // ---- Fields ----
  CString type;       // "", "edit", "checkbox", "combobox", "image", "progress" or anything else
  CString label;      // the header text, as shown (translated)
  CString headImage;  // the header bitmap's file, relative to the skin folder
  std::unique_ptr<ColumnStyle> style;  // the column style record
  LVCOLUMNW column{};     // handed to the list view; pszText points at `label`
  bool bold = false, underline = false, hasTextColor = false;
  COLORREF textColor = 0;

  // The counter naming columns without an id ("_column_0", "_column_1", ...), per process.
  static int nameCounter;

 private:
  void ReadLabel();
  void BuildStyle();
  void FreeStyle();

  Kind kind_ = Kind::kText;
  ComboItems comboItems_;  // the combo column's choices, which its cells point at
};

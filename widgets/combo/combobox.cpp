// CLuCombobox: the `combobox` tag — attributes, items and their data
// strings, skin, layout, painting over the parent's background, language
// refresh and the script events.
#include "widgets/combo/combobox.h"

#include "host/skin/language.h"
#include "host/skin/qstringparser.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"
#include "host/tools/lutools.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"

// Turns a tag's attributes into a working combo box and keeps its items, look and script events in
// step with the page. preCreateControl reads the attributes into members, and CreateControl later
// builds the window and fills it from those saved texts. Engine items carry a pointer to a heap
// ItemSource in their item data, holding the untranslated text and the data string. That record is
// what lets RefreshLanguage rebuild the items in another language, and this class must free it
// before an item goes. Selection and edit changes come back from the engine through OnSelChanged
// and OnEditChanged, which pass them to the script.
CLuCombobox::CLuCombobox() {
  styleClass = u"combobox";
  textColor = 0x000000;
}

// dying_ is set first so that a selection or edit change raised during teardown fires no script
// event. The records are freed while the items can still be read, hence before the window is
// destroyed.
CLuCombobox::~CLuCombobox() {
  dying_ = true;
  for (int i = 0; i < GetCount(); ++i) FreeSource(i);
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CLuCombobox::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CAdvComboBox::GetThisMessageMap, {
      On<WM_PAINT>(&CLuCombobox::OnPaintWidget),
  });
  return map;
}

// ---- Host contract -----------------------------------------------------------------------------

template <class F> void CLuCombobox::ApplyColours(F value) {
  struct Key {
    const char16_t* name;
    COLORREF* colour;
  };
  const Key keys[] = {
      {u"border-color", &borderColor},          {u"background-enabled", &faceColor},
      {u"border-disabled", &disabledBorderColor}, {u"text-enabled", &textColor},
      {u"text-disabled", &disabledTextColor},   {u"list-normal", &listColors.normalBack},
      {u"list-selected", &listColors.selectedBack}, {u"list-text-enabled", &listColors.text},
      {u"list-text-hilight", &listColors.selectedText}, {u"list-text-disabled", &listColors.disabledText},
  };
  for (const Key& k : keys) {
    const CString v = value(k.name);
    if (!v.IsEmpty()) *k.colour = CLuTools::ColorStrToRGB(v);
  }
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuCombobox::AttributesRead() const {
  static const char16_t* const names[] = {
      u"downlist", u"data", u"style", u"index", u"border", u"leftmargin", u"topmargin", u"border-color",
      u"background-enabled", u"border-disabled", u"text-enabled", u"text-disabled", u"list-normal",
      u"list-selected", u"list-text-enabled", u"list-text-hilight", u"list-text-disabled", u"image",
      u"scroll-up", u"scroll-down", u"scroll-track", u"scroll-background", u"background-image", u"onchange",
      u"oneditchange", nullptr,
  };
  return names;
}

// Creates no window: the item, data and style texts are parsed here or saved for CreateControl. A
// width or height of zero means unset and becomes 120 or 22.
int CLuCombobox::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  if (width == 0) width = 120;
  if (height == 0) height = 22;
  styleText_ = Text(*this, u"style");
  itemText_ = Get(u"downlist", true);
  dataText_ = Text(*this, u"data");
  const CQStringParser styles(styleText_, u'|');
  // Field numbers start at 1, so a zero result means the style is absent. The flag must be settled
  // before CreateControl, which picks the window style from it.
  editable_ = styles.FindExact(u"simple") != 0;
  if (!IsNotFalse(*this, u"border")) outlineFlag = false;
  int leftOffset = 0, topOffset = 0;
  IntIfSet(*this, u"leftmargin", leftOffset);
  IntIfSet(*this, u"topmargin", topOffset);
  SetTextOffsets(leftOffset, topOffset);
  ApplyColours([this](const char16_t* key) { return Get(key); });
  SetComboFont(fettle::MakeWidgetFont(*this));
  return 0;
}

// An existing window makes this return early, so a repeated call does not add the items twice.
// Without a parent window nothing is created and 0 is still returned.
int CLuCombobox::CreateControl() {
  CLuWidget::CreateControl();
  if (m_hWnd) return 0;
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  const DWORD style = WS_CHILD | WS_VISIBLE | (editable_ ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
  if (!Create(style, WidgetRect(), parentWnd, controlId)) return 0;
  ShowWindow(visible ? SW_SHOW : SW_HIDE);
  EnableWindow(enabled);
  const bool flat = CQStringParser(styleText_, u'|').Find(u"flat") != 0;
  if (flat) SetComboFlags(ACBS_3D, ACBS_FLAT);
  else SetComboFlags(ACBS_FLAT, ACBS_3D);
  const CQStringParser texts(itemText_, u',');
  for (int f = 1; f <= texts.GetCount(); ++f) {
    const CString t = texts.GetField(f);
    if (!t.IsEmpty()) AddItem(t);
  }
  const CQStringParser data(dataText_, u',');
  // Data field f goes to item f - 1, counted over the items really added. With texts "a,,b" the
  // blank adds nothing, so data field 2 belongs to b. Fields beyond the item count are ignored.
  for (int f = 1; f <= data.GetCount() && f <= GetCount(); ++f) {
    const CString d = data.GetField(f);
    if (!d.IsEmpty()) SetData(f - 1, d);
  }
  // The index is applied last because the items it selects from must exist by then.
  int index = -1;
  if (fettle::attr::IntIfPresent(*this, u"index", index)) SetCurSel(index);
  return 0;
}

int CLuCombobox::DoLayout() {
  PlaceWindow();
  return 0;
}

int CLuCombobox::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  CLuWidget::CalculateLayout();
  return 0;
}

// Colours from the style hints are applied on every call, while pictures are touched only when
// reloadImages is set.
int CLuCombobox::LoadSkin(bool reloadImages, bool) {
  // Pictures go only with a reload, which brings them back.
  if (reloadImages) {
    DestroyImages();
    if (fettle::attr::Present(*this, u"image")) {
      // Each picture named but unreadable is said once; the fallbacks draw instead.
      auto warn = [this](const char16_t* attribute, bool loaded) {
        if (!loaded && !Get(attribute).IsEmpty()) fettle::WarnUnreadablePicture(*this, fettle::SkinFile(Get(attribute)));
      };
      warn(u"image", SetButtonImage(fettle::SkinFile(Get(u"image"))));
      const char16_t* scroll[4] = {u"scroll-up", u"scroll-down", u"scroll-track", u"scroll-background"};
      SetScrollImages(fettle::SkinFile(Get(scroll[0])), fettle::SkinFile(Get(scroll[1])),
                      fettle::SkinFile(Get(scroll[2])), fettle::SkinFile(Get(scroll[3])));
      for (int i = 0; i < 4; ++i) warn(scroll[i], ScrollImage(i)->IsValid());
      warn(u"background-image", SetFaceImage(fettle::SkinFile(Get(u"background-image"))));
    }
  }
  if (g_SkinCss) {
    if (const UStyleHints* hints = g_SkinCss->getStyleHints(styleClass))
      ApplyColours([hints](const char16_t* key) { return hints->getStyle(key); });
  }
  if (m_hWnd) Invalidate();
  return 0;
}

// Rebuilds each item in place from its untranslated text. Both selection values are read before
// the loop, since deleting and inserting items can disturb them.
int CLuCombobox::RefreshLanguage() {
  const int remembered = GetCurSel();
  const int stored = StoredSelection();
  for (int i = 0; i < GetCount(); ++i) {
    const ItemSource* s = Source(i);
    // Copied out before FreeSource deletes the record that s points to. An item without a record
    // uses its shown text as the source.
    const CString source = s ? s->source : GetLBText(i);
    const CString data = s ? s->data : CString();
    FreeSource(i);
    DeleteString(i);
    // For the last item the index now equals the count, so InsertItem appends: with 3 items and i
    // = 2, the count has dropped to 2 and the item returns at position 2.
    InsertItem(i, source);
    SetData(i, data);
  }
  if (remembered != -1) {
    SetCurSel(remembered);
  } else if (stored >= 0 && stored < GetCount() && !editable_) {
    SetCurSel(stored);
  } else if (stored >= 0 && stored < GetCount()) {
    // Typed text that names no item stays; the stored selection does too.
    const CString typed = GetComboText();
    SetCurSel(stored);
    SetComboText(typed);
  }
  if (m_hWnd) Invalidate();
  return 0;
}

// ---- Painting ----------------------------------------------------------------------------------

void CLuCombobox::OnPaintWidget() {
  // Constructed before any early return, because it is what validates the window; otherwise
  // WM_PAINT would keep coming back.
  CPaintDC pdc(this);
  if (!pdc.m_hDC) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  fettle::BackBuffer buffer(pdc.m_hDC, rc.Width(), rc.Height());
  // The face is drawn over a copy of the parent's background, or over white when there is none to
  // copy, and reaches the screen in one step without flicker.
  buffer.CopyParentOrFill(*this, rc, 0xFFFFFF);
  PaintFace(buffer.dc());
  buffer.Present(rc.Width(), rc.Height());
}

// ---- Items -------------------------------------------------------------------------------------

const CLuCombobox::ItemSource* CLuCombobox::Source(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return reinterpret_cast<const ItemSource*>(GetItemData(index));
}

// Clearing the item data after the delete makes a second call on the same item harmless, and
// Source then returns null for it.
void CLuCombobox::FreeSource(int index) {
  if (index < 0 || index >= GetCount()) return;
  delete reinterpret_cast<ItemSource*>(GetItemData(index));
  SetItemData(index, 0);
}

int CLuCombobox::AddItem(const CString& source) {
  auto* record = new ItemSource{source, CString()};
  const int i = AddString(LoadQuorString(source, false));
  SetItemData(i, reinterpret_cast<DWORD_PTR>(record));
  if (m_hWnd) Invalidate();
  return i;
}

// The translated text goes to the engine and the original into the record. If the engine refuses
// the insertion, the record has no owner yet and is deleted here.
int CLuCombobox::InsertItem(int index, const CString& source) {
  if (index < -1) return -1;
  if (index == -1 || index >= GetCount()) return AddItem(source);
  auto* record = new ItemSource{source, CString()};
  const int i = InsertString(index, LoadQuorString(source, false));
  if (i < 0) {
    delete record;
    return -1;
  }
  SetItemData(i, reinterpret_cast<DWORD_PTR>(record));
  if (m_hWnd) Invalidate();
  return i;
}

void CLuCombobox::DeleteItem(int index) {
  if (index < 0 || index >= GetCount()) return;
  // The record goes first: after DeleteString the same index names the next item, and the pointer
  // would be lost.
  FreeSource(index);
  DeleteString(index);
}

void CLuCombobox::ClearItems() {
  for (int i = 0; i < GetCount(); ++i) FreeSource(i);
  ResetContent();
}

void CLuCombobox::SetShownText(const CString& text) {
  SetComboText(text);
  if (m_hWnd) Invalidate();
}

CString CLuCombobox::ItemText(int index) const { return index == -1 ? GetComboText() : GetLBText(index); }

// An item without a record gets one now, with its shown text as the source that RefreshLanguage
// will translate later.
void CLuCombobox::SetData(int index, const CString& data) {
  if (index < 0 || index >= GetCount()) return;
  auto* s = reinterpret_cast<ItemSource*>(GetItemData(index));
  if (!s) {
    s = new ItemSource{GetLBText(index), CString()};
    SetItemData(index, reinterpret_cast<DWORD_PTR>(s));
  }
  s->data = data;
}

CString CLuCombobox::GetData(int index) const {
  const ItemSource* s = Source(index);
  return s ? s->data : CString();
}

// The first match wins, and without a match the selection stays as it is. Items that have no
// record are passed over.
void CLuCombobox::SelectByData(const CString& data) {
  for (int i = 0; i < GetCount(); ++i) {
    if (const ItemSource* s = Source(i); s && s->data == data) {
      SetCurSel(i);
      return;
    }
  }
}

// ---- Events ------------------------------------------------------------------------------------

void CLuCombobox::OnSelChanged(int index) {
  if (dying_) return;
  // The strings are held in locals so that the raw pointers given to FireEvent stay valid during
  // the call.
  const CString text = GetComboText();
  const CString data = GetData(index);
  fettle::FireEvent(this, u"onchange", u"iss", index, text.GetString(), data.GetString());
}

void CLuCombobox::OnEditChanged() {
  if (dying_ || !scriptObject) return;
  const CString text = GetComboText();
  fettle::FireEvent(this, u"oneditchange", u"s", text.GetString());
}

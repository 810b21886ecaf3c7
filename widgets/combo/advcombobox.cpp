// CAdvComboBox. Sections: the edit field; class and creation; items;
// selection and text; look; painting; the drop-down; keys, mouse, wheel;
// focus and the edit field's notifications.
#include "widgets/combo/advcombobox.h"

#include <algorithm>

#include "host/tools/autofont.h"
#include "widgets/combo/dropwnd.h"
#include "widgets/kit/skinpicture.h"
#include "widgets/kit/strip.h"
#include "widgets/kit/windowwidget.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
// While the cursor is over the button, OnTimer polls its position at this interval, since a window
// gets no mouse move once the cursor has left it.
constexpr UINT kHoverMs = 50;
constexpr int kWheelStep = 120;
constexpr int kWheelRows = 3;
constexpr UINT ES_AUTOHSCROLL_STYLE = 0x0080;

// Looks the class up first, so repeated calls succeed. Both the constructor and Create call it,
// but only Create acts on the result.
bool RegisterComboClass() {
  WNDCLASSW wc{};
  if (::GetClassInfoW(nullptr, CAdvComboBox::kClassName, &wc)) return true;
  // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK; the message map sends that
  // to OnLButtonDown too, so each press of a fast pair toggles the list.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcW;
  // Win32 takes a system colour index plus one here, so that index 0 is not read as "no brush".
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = CAdvComboBox::kClassName;
  return ::RegisterClassW(&wc) != 0;
}

}  // namespace

// ---- The edit field ----------------------------------------------------------------------------

const platform::mfc::MessageMap& CComboEdit::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CReadOnlyEdit::GetThisMessageMap, {
      ControlReflectEx(EN_UPDATE, &CComboEdit::OnUpdateAlso),
      ControlReflectEx(EN_KILLFOCUS, &CComboEdit::OnKillFocusAlso),
  });
  return map;
}

// The edit's own handling, then the combo box hears of it too.
BOOL CComboEdit::OnUpdateAlso() {
  OnUpdate();
  // FALSE leaves the reflected notification unconsumed, so it goes on to the parent, where it
  // reaches CAdvComboBox::OnEditUpdate. TRUE would end it here.
  return FALSE;
}

BOOL CComboEdit::OnKillFocusAlso() {
  OnKillFocusReflect();
  return FALSE;
}

// ---- Class and creation ------------------------------------------------------------------------

CAdvComboBox::CAdvComboBox()
    : disabledFaceColor(GetSysColor(COLOR_BTNFACE)),
      disabledBorderColor(GetSysColor(COLOR_3DDKSHADOW)),
      disabledTextColor(GetSysColor(COLOR_GRAYTEXT)),
      textColor(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      faceColor(GetSysColor(COLOR_WINDOW)),
      borderColor(GetSysColor(COLOR_WINDOW)),
      listColors{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOWTEXT),
                 GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_GRAYTEXT)} {
  RegisterComboClass();
}

CAdvComboBox::~CAdvComboBox() {
  // Windows go before the font, because the box and the edit field were given font_ by pointer and
  // must not outlive it.
  if (drop_) {
    if (drop_->m_hWnd) drop_->DestroyWindow();
    drop_.reset();
  }
  if (edit_) {
    if (edit_->m_hWnd) edit_->DestroyWindow();
    edit_.reset();
  }
  if (m_hWnd) DestroyWindow();
  font_.reset();
}

const platform::mfc::MessageMap& CAdvComboBox::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_CREATE>(&CAdvComboBox::OnCreate),
      On<WM_PAINT>(&CAdvComboBox::OnPaint),
      On<WM_ERASEBKGND>(&CAdvComboBox::OnEraseBkgnd),
      On<WM_LBUTTONDOWN>(&CAdvComboBox::OnLButtonDown),
      On<WM_LBUTTONDBLCLK>(&CAdvComboBox::OnLButtonDown),
      On<WM_MOUSEMOVE>(&CAdvComboBox::OnMouseMove),
      On<WM_TIMER>(&CAdvComboBox::OnTimer),
      On<WM_MOUSEWHEEL>(&CAdvComboBox::OnMouseWheel),
      On<WM_SETFOCUS>(&CAdvComboBox::OnSetFocus),
      On<WM_KILLFOCUS>(&CAdvComboBox::OnKillFocus),
      On<WM_ENABLE>(&CAdvComboBox::OnEnable),
      On<WM_DESTROY>(&CAdvComboBox::OnDestroy),
      Message(CB_ADDSTRING, &CAdvComboBox::OnCbAddString),
      Message(CB_DELETESTRING, &CAdvComboBox::OnCbDeleteString),
      Message(CB_INSERTSTRING, &CAdvComboBox::OnCbInsertString),
      Message(CB_SETCURSEL, &CAdvComboBox::OnCbSetCurSel),
      Message(CB_GETCURSEL, &CAdvComboBox::OnCbGetCurSel),
      Message(CB_SELECTSTRING, &CAdvComboBox::OnCbSelectString),
      Message(CB_GETCOUNT, &CAdvComboBox::OnCbGetCount),
      Message(CB_RESETCONTENT, &CAdvComboBox::OnCbResetContent),
      Message(CB_GETLBTEXT, &CAdvComboBox::OnCbGetLBText),
      Message(CB_GETLBTEXTLEN, &CAdvComboBox::OnCbGetLBTextLen),
      Message(CB_GETTOPINDEX, &CAdvComboBox::OnCbGetTopIndex),
      Message(CB_SETTOPINDEX, &CAdvComboBox::OnCbSetTopIndex),
      Message(ACBM_SELECTITEM, &CAdvComboBox::OnSelectItem),
      Message(ACBM_CLOSEUP, &CAdvComboBox::OnCloseUp),
      Message(ACBM_TOGGLEDROPDOWN, &CAdvComboBox::OnToggleDropDown),
      Message(ACBM_SELCHANGED, &CAdvComboBox::OnSelChangedMsg),
      Control(EN_SETFOCUS, kComboEditId, &CAdvComboBox::OnEditSetFocus),
      Control(EN_KILLFOCUS, kComboEditId, &CAdvComboBox::OnEditKillFocus),
      Control(EN_CHANGE, kComboEditId, &CAdvComboBox::OnEditChange),
      Control(EN_UPDATE, kComboEditId, &CAdvComboBox::OnEditUpdate),
  });
  return map;
}

BOOL CAdvComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // A flat look asked for before creation stays set beside this bit. PaintFace tests ACBS_FLAT
  // alone, so the box is still painted flat.
  lookFlags_ |= ACBS_3D;
  if (!RegisterComboClass()) return FALSE;
  return CWnd::Create(kClassName, u"", style, rect, parent, id);
}

int CAdvComboBox::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  // A font handed to SetComboFont before creation is kept; the default one is made only when there
  // is none.
  if (!font_) font_ = std::make_unique<CAutoFont>();
  SetFont(font_.get(), FALSE);
  // Editable() reads the style from the live window, so this is the earliest point at which the
  // box can know that it needs an edit field.
  if (Editable() && !edit_) {
    auto edit = std::make_unique<CComboEdit>();
    edit->borderFlag = false;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (GetStyle() & CBS_AUTOHSCROLL) style |= ES_AUTOHSCROLL_STYLE;
    // The 10 by 10 size is only provisional: PaintFace moves the field into the text rectangle.
    if (edit->CWnd::Create(u"Edit", u"", style, CRect(0, 0, 10, 10), this, kComboEditId)) {
      edit->SetFont(font_.get(), FALSE);
      edit->SetForeColor(textColor);
      edit->SetFillColor(faceColor);
      edit->SetWindowText(shownText_);
      // Only a field whose window was made is kept. Otherwise edit_ stays null and the methods
      // that test it work with shownText_ alone.
      edit_ = std::move(edit);
    }
  }
  return 0;
}

void CAdvComboBox::OnDestroy() {
  // The drop-down goes down with its owner. Unlike CloseDropDown this sends the parent no
  // notifications.
  if (drop_) {
    if (drop_->m_hWnd) drop_->DestroyWindow();
    drop_.reset();
    dropped_ = false;
  }
  Default();
}

CFont* CAdvComboBox::GetComboFont() { return font_.get(); }

void CAdvComboBox::SetComboFont(std::unique_ptr<CAutoFont> font) {
  // The windows get the new font before the move below frees the old one, so neither is left with
  // a deleted font.
  if (m_hWnd) SetFont(font ? font.get() : nullptr, FALSE);
  if (edit_ && edit_->m_hWnd) edit_->SetFont(font ? font.get() : nullptr, FALSE);
  font_ = std::move(font);
  // On a live window a null font is replaced by a default one at once; before creation font_ stays
  // null until OnCreate fills it.
  if (!font_ && m_hWnd) {
    font_ = std::make_unique<CAutoFont>();
    SetFont(font_.get(), FALSE);
  }
  if (m_hWnd) Invalidate();
}

// Sends rather than posts, so the parent's handler runs inside this call and may destroy the box.
// Callers that touch members or notify again afterwards hold a WindowGuard and test it first.
void CAdvComboBox::Notify(UINT code) {
  if (!m_hWnd) return;
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(code)), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- Items -------------------------------------------------------------------------------------

int CAdvComboBox::AddString(const CString& text) {
  items_.push_back(ItemRecord{text, 0, 0});
  const int added = int(items_.size()) - 1;
  // The sort style can be read only from a live window, so items added before creation stay in the
  // order of their adding until a later sorted add.
  if (m_hWnd && (GetStyle() & CBS_SORT)) {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const ItemRecord& a, const ItemRecord& b) { return a.text.str() < b.text.str(); });
    // Sorting may have moved the new item, so it is looked up again. A prefix test is enough, as a
    // text sorts ahead of longer ones that begin with it: adding "b" to "a", "bc" gives "a", "b",
    // "bc" and returns 1.
    for (int i = 0; i < int(items_.size()); ++i)
      if (items_[std::size_t(i)].text.str().starts_with(text.str())) return i;
  }
  return added;
}

int CAdvComboBox::InsertString(int index, const CString& text) {
  const int count = GetCount();
  if (index < -1) return int(CB_ERR);
  if (index == -1 || index >= count) {
    items_.push_back(ItemRecord{text, 0, 0});
    return count;
  }
  items_.insert(items_.begin() + index, ItemRecord{text, 0, 0});
  // Keeps the selection on the same item: with item 2 selected, an insert at 1 or at 2 moves it to
  // 3, while an insert at 3 leaves it alone. The append path above needs no such step.
  if (curSel_ >= index) ++curSel_;
  return index;
}

int CAdvComboBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return int(CB_ERR);
  items_.erase(items_.begin() + index);
  // The selection stays on the same item, or goes with it.
  if (curSel_ == index) {
    curSel_ = -1;
    // A list-only box loses the shown text along with its item; an editable box keeps what stands
    // in its edit field.
    if (!Editable()) shownText_.Empty();
  } else if (curSel_ > index) {
    --curSel_;
  }
  if (m_hWnd) Invalidate();
  return GetCount();
}

void CAdvComboBox::ResetContent() {
  // The items and the selection are cleared before the edit field, whose change notification can
  // run OnEditChanged while this method is still at work.
  items_.clear();
  curSel_ = -1;
  shownText_.Empty();
  if (m_hWnd) SetWindowText(u"");
  if (edit_ && edit_->m_hWnd) edit_->SetWindowText(u"");
  if (m_hWnd) Invalidate();
}

int CAdvComboBox::SetItemData(int index, DWORD_PTR value) {
  if (index < 0 || index >= GetCount()) return int(CB_ERR);
  items_[std::size_t(index)].data = value;
  return 0;
}

DWORD_PTR CAdvComboBox::GetItemData(int index) const {
  // A caller who stores DWORD_PTR(-1) as data cannot tell it from this error result.
  if (index < 0 || index >= GetCount()) return DWORD_PTR(-1);
  return items_[std::size_t(index)].data;
}

void CAdvComboBox::SetItemDisabled(int index, bool disabled) {
  // An index outside the list is ignored. The mark makes SelectPrevious and SelectNext pass over
  // the item, but SetCurSel can still select it.
  if (index >= 0 && index < GetCount()) items_[std::size_t(index)].disabled = disabled ? 1 : 0;
}

int CAdvComboBox::GetLBText(int index, LPWSTR buffer) const {
  if (index < 0 || index >= GetCount() || !buffer) return int(CB_ERR);
  const CString& t = items_[std::size_t(index)].text;
  // The terminator is copied and counted too, so the buffer must hold GetLBTextLen(index)
  // characters: for "abc" that is 4, and 4 is returned.
  std::copy_n(t.GetString(), t.GetLength() + 1, buffer);
  return t.GetLength() + 1;
}

CString CAdvComboBox::GetLBText(int index) const {
  if (index < 0 || index >= GetCount()) return CString();
  return items_[std::size_t(index)].text;
}

int CAdvComboBox::GetLBTextLen(int index) const {
  if (index < 0 || index >= GetCount()) return int(CB_ERR);
  return items_[std::size_t(index)].text.GetLength() + 1;
}

int CAdvComboBox::FindStringExact(int start, const CString& text) const {
  // The search begins with item `start` itself and does not wrap round. -1 means the whole list,
  // and a start equal to the count is accepted but finds nothing.
  if (start == -1) start = 0;
  if (start < 0 || start > GetCount()) return -1;
  for (int i = start; i < GetCount(); ++i)
    if (items_[std::size_t(i)].text == text) return i;
  return -1;
}

// ---- Selection and text -----------------------------------------------------------------------

int CAdvComboBox::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) {
    curSel_ = -1;
    SetComboText(CString());
    return int(CB_ERR);
  }
  // Set before the text, because changing the edit field can run OnEditChanged, which should
  // already see the new selection. No ACBM_SELCHANGED is posted for a selection made by this call.
  curSel_ = index;
  // The edit field shows it too, so that GetCurSel finds it at once.
  SetComboText(items_[std::size_t(index)].text);
  return index;
}

// Text typed into the edit field counts as a selection once it equals an item. With items "a",
// "b", "a" and curSel_ at 2 the result is 0, the first match.
int CAdvComboBox::GetCurSel() const { return FindStringExact(0, GetComboText()); }

void CAdvComboBox::SetComboText(const CString& text) {
  shownText_ = text;
  // Equal text is not written again, which spares the field a change notification and leaves its
  // caret where it was.
  if (edit_ && edit_->m_hWnd && edit_->GetWindowText() != text) edit_->SetWindowText(text);
  if (m_hWnd) Invalidate();
}

CString CAdvComboBox::GetComboText() const {
  // While the edit field exists its text is the valid one, as typing changes it without touching
  // shownText_.
  if (edit_ && edit_->m_hWnd) return edit_->GetWindowText();
  return shownText_;
}

// ---- Look --------------------------------------------------------------------------------------

void CAdvComboBox::SetComboFlags(DWORD remove, DWORD add) {
  // A bit named in both arguments ends up set. The two looks then exclude each other: adding
  // ACBS_FLAT (1) to flags of 2 gives 3, and clearing ACBS_3D leaves 1.
  DWORD flags = add | (lookFlags_ & ~remove);
  if (add & ACBS_FLAT) flags &= ~ACBS_3D;
  if (add & ACBS_3D) flags &= ~ACBS_FLAT;
  lookFlags_ = flags;
  if (m_hWnd) Invalidate();
}

bool CAdvComboBox::SetButtonImage(const CString& path) {
  // The old picture goes first, so a failed load does not leave it in use. Nothing is repainted
  // here; the new button width takes effect with the next paint.
  buttonImage_.Destroy();
  return fettle::LoadSkinPicture(buttonImage_, path);
}

bool CAdvComboBox::SetFaceImage(const CString& path) {
  faceImage_.Destroy();
  return fettle::LoadSkinPicture(faceImage_, path);
}

bool CAdvComboBox::SetScrollImages(const CString& up, const CString& down, const CString& track,
                                   const CString& background) {
  // The order must match the one ScrollImage documents and OpenDropDown passes on: up, down,
  // track, background.
  const CString* paths[4] = {&up, &down, &track, &background};
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    scrollImages_[i].Destroy();
    // The load stands left of &&, so the remaining pictures are still tried after one has failed.
    all = fettle::LoadSkinPicture(scrollImages_[i], *paths[i]) && all;
  }
  return all;
}

void CAdvComboBox::DestroyImages() {
  faceImage_.Destroy();
  buttonImage_.Destroy();
  for (auto& i : scrollImages_) i.Destroy();
}

// ---- Painting ----------------------------------------------------------------------------------

int CAdvComboBox::ButtonWidth() const {
  // Without a picture the frame-control arrow, as wide as a scroll bar.
  return buttonImage_.IsValid() ? int(buttonImage_.GetWidth()) : GetSystemMetrics(SM_CXVSCROLL);
}

void CAdvComboBox::OnPaint() {
  // Constructing the paint DC also validates the update region; without it Windows would keep
  // sending WM_PAINT.
  CPaintDC dc(this);
  if (dc.m_hDC) PaintFace(dc.m_hDC);
}

void CAdvComboBox::PaintFace(HDC dc) {
  if (!dc || !m_hWnd) return;
  const bool on = IsWindowEnabled();
  // Drops a selection that no longer lies within the list, before it is used as an index.
  if (curSel_ >= GetCount()) curSel_ = -1;
  if (curSel_ >= 0) {
    shownText_ = items_[std::size_t(curSel_)].text;
    if (firstPaint_ && edit_ && edit_->m_hWnd) {
      // Cleared before the calls below, so a paint they bring about does not enter this block
      // again. It runs at the first paint that has a selection, not necessarily the very first
      // one.
      firstPaint_ = false;
      edit_->SetWindowText(shownText_);
      edit_->EnableWindow(on);
    }
  }
  CRect rc;
  GetClientRect(&rc);
  const bool flat = lookFlags_ & ACBS_FLAT;
  if (flat) rc.DeflateRect(1, 1);
  // Kept as a member because InButton tests clicks and hovering against it. In a box narrower than
  // its button the left edge stops at rc.left instead of going below it.
  buttonRect_ = CRect(std::max(rc.left, rc.right - ButtonWidth()), rc.top, rc.right, rc.bottom);
  CRect text(rc.left + textLeft_ + 3, rc.top + textTop_, buttonRect_.left - 1, rc.bottom);
  CDC* cdc = CDC::FromHandle(dc);
  if (faceImage_.IsValid()) {
    // A face picture replaces both the fill and the disabled frame, so the face itself looks the
    // same whether the box is enabled or not.
    faceImage_.Draw(dc, rc);
  } else if (on) {
    cdc->FillSolidRect(&rc, faceColor);
  } else {
    cdc->FillSolidRect(&rc, disabledFaceColor);
    HBRUSH b = CreateSolidBrush(disabledBorderColor);
    ::FrameRect(dc, &rc, b);
    DeleteObject(b);
  }
  UINT frameState = DFCS_SCROLLDOWN;
  if (!on) frameState |= DFCS_INACTIVE;
  if (dropped_) frameState |= DFCS_PUSHED | DFCS_FLAT;
  if (flat) {
    if (outlineFlag) {
      HBRUSH b = CreateSolidBrush(borderColor);
      ::FrameRect(dc, &rc, b);
      DeleteObject(b);
    }
    const int sliceH = fettle::StripSliceHeight(buttonImage_, 4);
    if (sliceH > 0) {
      // The strip holds hot, normal, pressed and disabled as slices 0 to 3. Disabled wins over
      // pressed, and an open list shows as pressed even while the cursor hovers.
      int slice = 1;
      if (!on || buttonState_ == kDisabled) slice = 3;
      else if (buttonState_ == kPressed || dropped_) slice = 2;
      else if (buttonState_ == kHot) slice = 0;
      CRect b = buttonRect_;
      if (sliceH < b.Height()) {
        // Centres the slice; the 1 is the top of the deflated flat rectangle. In a box 24 high the
        // button spans 1 to 23, so a slice of 16 gets top (22 - 16) / 2 + 1 = 4 and bottom 20.
        b.top = (b.Height() - sliceH) / 2 + 1;
        b.bottom = b.top + sliceH;
      }
      fettle::DrawStripSlice(dc, buttonImage_, 4, slice, b);
    } else {
      CRect b = buttonRect_;
      cdc->DrawFrameControl(&b, DFC_SCROLL, frameState);
    }
  } else {
    CRect edge;
    GetClientRect(&edge);
    cdc->Draw3dRect(&edge, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    edge.DeflateRect(1, 1);
    cdc->Draw3dRect(&edge, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    // Moves the button clear of the two-pixel edge just drawn. The member itself changes, so hit
    // testing follows what is seen.
    buttonRect_.OffsetRect(-2, 0);
    buttonRect_.top += 2;
    buttonRect_.bottom -= 2;
    CRect b = buttonRect_;
    cdc->DrawFrameControl(&b, DFC_SCROLL, frameState);
    // Keeps the text off the edge as well. For a client area of 100 by 24, a button 17 wide and no
    // text offsets, the button ends up at 81 to 98 and the text at 7 to 80 across and 3 to 21
    // down.
    text.left += 4;
    text.top += 3;
    text.bottom -= 3;
    text.right -= 2;
  }
  // A very narrow box would otherwise give the text, or the edit field, a negative width.
  if (text.right < text.left) text.right = text.left;
  if (!Editable()) {
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, on ? textColor : disabledTextColor);
    HGDIOBJ oldFont = font_ ? ::SelectObject(dc, HFONT(*font_)) : nullptr;
    ::DrawTextW(dc, shownText_.GetString(), shownText_.GetLength(), &text,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
  } else if (edit_ && edit_->m_hWnd) {
    // The field is centred in the text rectangle, so that it neither covers
    // the outline nor sits higher than a list-only box's text.
    HGDIOBJ oldFont = font_ ? ::SelectObject(dc, HFONT(*font_)) : nullptr;
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    if (oldFont) ::SelectObject(dc, oldFont);
    const int fieldH = int(tm.tmHeight) + 2;
    // With the text at 3 to 21 and a font 13 high, the field needs 15 of the 18 pixels: it moves
    // down by 3 / 2 = 1 and spans 4 to 19. If there is no room to spare it takes the whole
    // rectangle.
    if (text.Height() > fieldH) {
      text.top += (text.Height() - fieldH) / 2;
      text.bottom = text.top + fieldH;
    }
    CRect now;
    edit_->GetWindowRect(&now);
    ScreenToClient(&now);
    // Moved only when the place differs, so ordinary repaints leave the field alone.
    if (now != text) edit_->MoveWindow(&text, FALSE);
    // The colours are public fields without setters, so painting is where the edit field learns of
    // a change. Whoever changes one must invalidate the box.
    if (edit_->ForeColor() != textColor) edit_->SetForeColor(textColor);
    if (edit_->FillColor() != faceColor) edit_->SetFillColor(faceColor);
    if (font_ && edit_->GetFont() && HFONT(*edit_->GetFont()) != HFONT(*font_)) edit_->SetFont(font_.get(), FALSE);
  }
}

// ---- The drop-down -----------------------------------------------------------------------------

void CAdvComboBox::OpenDropDown() {
  if (drop_ || !m_hWnd) return;
  CRect screen;
  GetWindowRect(&screen);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The start rectangle has the box's width and no height: with the box's bottom at 600 and the
  // work area's at 560, its bottom becomes 560 and is then raised to its top, 600.
  CRect start(screen.left, screen.bottom, screen.right, std::min<LONG>(screen.bottom, work.bottom));
  start.bottom = std::max(start.bottom, start.top);
  auto drop = std::make_unique<CDropWnd>(this, items_, lookFlags_);
  drop->SetImages(&scrollImages_[0], &scrollImages_[1], &scrollImages_[2], &scrollImages_[3]);
  // On failure the local pointer frees the object and drop_ stays null, which is how
  // OnToggleDropDown knows that nothing opened.
  if (!drop->Create(start, screen, GetTopLevelParent())) return;
  drop_ = std::move(drop);
  drop_->List()->colors = listColors;
  drop_->List()->SetCurSelSkipping(curSel_);
  // Sent before the window is shown: Show and dropped_ are left to OnToggleDropDown, so calling
  // OpenDropDown alone does not make the list appear.
  Notify(CBN_DROPDOWN);
}

void CAdvComboBox::CloseDropDown() {
  if (!drop_) return;
  // Taken out of the member first. Hiding and destroying can move the focus and lead back here
  // through OnKillFocus, and such a nested call then finds drop_ null and returns.
  std::unique_ptr<CDropWnd> drop = std::move(drop_);
  if (drop->m_hWnd) {
    drop->ShowWindow(SW_HIDE);
    drop->DestroyWindow();
  }
  dropped_ = false;
  drop.reset();
  if (!m_hWnd) return;
  // The press that opened it is over: the button shows normal again.
  buttonState_ = kNormal;
  InvalidateRect(&buttonRect_);
  fettle::WindowGuard alive(this);
  // OnSelectItem sets this flag when it has sent CBN_SELENDOK, so one closing does not report both
  // a choice and a cancel. It serves once and is cleared here.
  if (suppressCancel_) suppressCancel_ = false;
  else Notify(CBN_SELENDCANCEL);
  if (alive) Notify(CBN_CLOSEUP);
}

LRESULT CAdvComboBox::OnToggleDropDown(WPARAM, LPARAM) {
  if (drop_) {
    CloseDropDown();
  } else {
    OpenDropDown();
    // Tested again, as creation may have failed or the parent may have closed the list while
    // handling CBN_DROPDOWN.
    if (drop_) {
      drop_->Show();
      dropped_ = true;
      Invalidate();
    }
  }
  return 1;
}

LRESULT CAdvComboBox::OnCloseUp(WPARAM, LPARAM) {
  CloseDropDown();
  if (m_hWnd) Invalidate();
  return 1;
}

LRESULT CAdvComboBox::OnSelectItem(WPARAM wp, LPARAM) {
  CDropListBox* list = drop_ ? drop_->List() : nullptr;
  const int index = int(wp);
  const ItemRecord* entry = list ? list->Entry(index) : nullptr;
  if (!entry) {
    // Nothing chosen: the list closes as a cancel.
    CloseDropDown();
    return 1;
  }
  // Has to be read before the text changes, since GetCurSel works from the text.
  const int before = GetCurSel();
  // Copied because `entry` belongs to the list, which CloseDropDown destroys further down.
  const CString text = entry->text;
  shownText_ = text;
  curSel_ = FindStringExact(0, text);
  SetWindowText(text);
  if (edit_ && edit_->m_hWnd) {
    // drop_ is still set at this point, so OnEditChange and OnEditUpdate stay silent and a choice
    // from the list is not reported as typing.
    edit_->SetWindowText(text);
    edit_->SetFocus();
    edit_->SetSel(0, -1);
  }
  fettle::WindowGuard alive(this);
  // Set ahead of the notification, so that even a parent that closes the list while handling it
  // causes no cancel.
  suppressCancel_ = true;
  Notify(CBN_SELENDOK);
  if (!alive) return 1;
  CloseDropDown();
  if (!alive) return 1;
  InvalidateRect(&buttonRect_);
  Invalidate();
  // The parent receives CBN_SELENDOK, CBN_CLOSEUP and then this, even when the item chosen is the
  // one already selected.
  Notify(CBN_SELCHANGE);
  // Script hears only of a real change.
  if (alive && curSel_ != before) PostMessage(ACBM_SELCHANGED, WPARAM(index));
  return 1;
}

LRESULT CAdvComboBox::OnSelChangedMsg(WPARAM wp, LPARAM) {
  // Arrives by post, so a derived class runs after the key or mouse handling has finished. The
  // items may have changed since, so the index should be checked before use.
  OnSelChanged(int(wp));
  return 1;
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT CAdvComboBox::OnCbAddString(WPARAM, LPARAM lp) {
  if (!lp) return CB_ERR;
  const int i = AddString(CString(reinterpret_cast<LPCWSTR>(lp)));
  // AddString does not repaint by itself.
  Invalidate();
  return i;
}

LRESULT CAdvComboBox::OnCbDeleteString(WPARAM wp, LPARAM) { return DeleteString(int(wp)); }

LRESULT CAdvComboBox::OnCbInsertString(WPARAM wp, LPARAM lp) {
  if (!lp) return CB_ERR;
  return InsertString(int(wp), CString(reinterpret_cast<LPCWSTR>(lp)));
}

LRESULT CAdvComboBox::OnCbSetCurSel(WPARAM wp, LPARAM) { return SetCurSel(int(wp)); }
LRESULT CAdvComboBox::OnCbGetCurSel(WPARAM, LPARAM) { return GetCurSel(); }

LRESULT CAdvComboBox::OnCbSelectString(WPARAM wp, LPARAM lp) {
  if (!lp) return CB_ERR;
  // The whole text must match, starting with item wp itself. A miss reaches SetCurSel as -1, which
  // clears the selection and the text and gives CB_ERR.
  return SetCurSel(FindStringExact(int(wp), CString(reinterpret_cast<LPCWSTR>(lp))));
}

LRESULT CAdvComboBox::OnCbGetCount(WPARAM, LPARAM) { return GetCount(); }

LRESULT CAdvComboBox::OnCbResetContent(WPARAM, LPARAM) {
  ResetContent();
  return 0;
}

LRESULT CAdvComboBox::OnCbGetLBText(WPARAM wp, LPARAM lp) { return GetLBText(int(wp), reinterpret_cast<LPWSTR>(lp)); }
LRESULT CAdvComboBox::OnCbGetLBTextLen(WPARAM wp, LPARAM) { return GetLBTextLen(int(wp)); }

LRESULT CAdvComboBox::OnCbGetTopIndex(WPARAM, LPARAM) {
  // The top row belongs to the drop-down's list, so there is an answer only while that window
  // exists.
  return drop_ && drop_->List()->m_hWnd ? drop_->List()->GetTopIndex() : CB_ERR;
}

LRESULT CAdvComboBox::OnCbSetTopIndex(WPARAM wp, LPARAM) {
  return drop_ && drop_->List()->m_hWnd ? drop_->List()->SetTopIndex(int(wp)) : CB_ERR;
}

// ---- Keys, mouse, wheel ------------------------------------------------------------------------

BOOL CAdvComboBox::PreTranslateMessage(MSG* msg) {
  if (!msg || !m_hWnd) return FALSE;
  // Messages for the edit field are examined here before they are dispatched to it, which is how
  // the arrow keys, Return and Escape can drive the list while the field has the focus.
  const bool mine = msg->hwnd == m_hWnd || (edit_ && msg->hwnd == edit_->m_hWnd);
  if (!mine) return FALSE;
  // The edit field has the keyboard, and so the wheel, of an editable box.
  if (msg->message == WM_MOUSEWHEEL && edit_ && msg->hwnd == edit_->m_hWnd) {
    HandleWheel(short(HIWORD(msg->wParam)));
    return TRUE;
  }
  return HandleKey(*msg) ? TRUE : FALSE;
}

bool CAdvComboBox::HandleKey(const MSG& msg) {
  fettle::WindowGuard alive(this);
  if (msg.message == WM_SYSKEYDOWN && (msg.wParam == VK_UP || msg.wParam == VK_DOWN)) {
    SendMessage(ACBM_TOGGLEDROPDOWN);
    if (alive) Invalidate();
    // Alt with Up or Down toggles the list, but the message is still left to its normal handling.
    return false;
  }
  if (msg.message != WM_KEYDOWN) return false;
  CDropListBox* list = drop_ ? drop_->List() : nullptr;
  switch (msg.wParam) {
    case VK_RETURN:
      // With no list open, Return and Escape are not consumed and stay available to the
      // surrounding window.
      if (!list) return false;
      // With nothing highlighted in the list no entry is found, and OnSelectItem closes it as a
      // cancel.
      SendMessage(ACBM_SELECTITEM, WPARAM(list->GetCurSel()));
      return true;
    case VK_ESCAPE:
      if (!list) return false;
      CloseDropDown();
      if (alive) Invalidate();
      return true;
    case VK_UP:
      if (list) {
        const int sel = list->GetCurSel();
        // In an open list the arrows move only the highlight; the box keeps its selection until
        // Return. With the list closed they change the selection directly.
        if (sel > 0) list->SetCurSelSkipping(sel - 1);
      } else {
        SelectPrevious();
      }
      return true;
    case VK_DOWN:
      if (list) {
        const int sel = list->GetCurSel();
        if (sel < list->GetCount() - 1) list->SetCurSelSkipping(sel + 1);
      } else {
        SelectNext();
      }
      return true;
    case VK_F4:
      SendMessage(ACBM_TOGGLEDROPDOWN);
      if (alive) Invalidate();
      return true;
    default:
      return false;
  }
}

void CAdvComboBox::MoveSelection(int index, int from) {
  // The index must be valid; both callers take it from a loop within the list. The parent gets no
  // CBN_SELCHANGE from here: the change is reported through OnSelChanged.
  curSel_ = index;
  SetComboText(items_[std::size_t(index)].text);
  if (index != from) PostMessage(ACBM_SELCHANGED, WPARAM(index));
}

void CAdvComboBox::SelectPrevious() {
  const int from = curSel_;
  // Walks up to the nearest enabled item: from 3 with item 2 disabled it lands on 1. A stored
  // index beyond the end starts at the last item, and from -1 the loop does not run.
  for (int i = std::min(from, GetCount()) - 1; i >= 0; --i)
    if (!items_[std::size_t(i)].disabled) return MoveSelection(i, from);
}

void CAdvComboBox::SelectNext() {
  const int from = curSel_;
  // With nothing selected the search starts at item 0. If no enabled item follows, the selection
  // stays as it is.
  for (int i = std::max(from + 1, 0); i < GetCount(); ++i)
    if (!items_[std::size_t(i)].disabled) return MoveSelection(i, from);
}

bool CAdvComboBox::InButton(CPoint p) const {
  // A list-only box has no field to click into, so its whole client area acts as the button.
  if (Editable()) return buttonRect_.PtInRect(p);
  CRect rc;
  GetClientRect(&rc);
  return rc.PtInRect(p);
}

void CAdvComboBox::OnLButtonDown(UINT, CPoint p) {
  fettle::WindowGuard alive(this);
  // Focus already in the edit field is left there. Taking it runs focus handlers, in which the
  // parent may destroy the box, hence the test that follows.
  if (::GetFocus() != m_hWnd && !(edit_ && ::GetFocus() == edit_->m_hWnd)) SetFocus();
  if (!alive) return;
  if (buttonRect_.IsRectEmpty()) {
    // Not painted yet: the button is where painting will put it.
    CRect rc;
    GetClientRect(&rc);
    buttonRect_ = CRect(std::max(rc.left, rc.right - ButtonWidth()), rc.top, rc.right, rc.bottom);
  }
  if (InButton(p)) {
    // Set before the toggle: opening leaves the button pressed, while closing puts it back to
    // kNormal in CloseDropDown.
    buttonState_ = kPressed;
    SendMessage(ACBM_TOGGLEDROPDOWN);
    if (!alive) return;
    Invalidate();
  }
  Default();
}

void CAdvComboBox::OnMouseMove(UINT, CPoint p) {
  const bool inside = InButton(p);
  const bool wasHot = buttonHot_;
  // An editable box can see the cursor pass from the button to the rest of its area and resets at
  // once. In a list-only box the two are the same area, so the reset is left to OnTimer.
  if (Editable()) buttonState_ = inside ? kHot : kNormal;
  else if (inside) buttonState_ = kHot;
  buttonHot_ = inside;
  if (buttonHot_ != wasHot) {
    // Started when the cursor crosses the button's border and not doubled while it runs; OnTimer
    // stops it once the cursor is outside.
    if (!hoverTimer_) hoverTimer_ = SetTimer(kHoverTimer, kHoverMs) != 0;
    InvalidateRect(&buttonRect_);
  }
  Default();
}

void CAdvComboBox::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer) {
    Default();
    return;
  }
  POINT p{};
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  if (InButton(p)) return;
  KillTimer(kHoverTimer);
  buttonState_ = kNormal;
  const bool wasHot = buttonHot_;
  buttonHot_ = hoverTimer_ = false;
  if (wasHot) InvalidateRect(&buttonRect_);
}

BOOL CAdvComboBox::OnMouseWheel(UINT, short delta, CPoint) {
  HandleWheel(delta);
  return TRUE;
}

void CAdvComboBox::HandleWheel(short delta) {
  // Small movements add up: three of 40 make one step, and turning back cancels what has gathered.
  // A step sets the sum to zero, so one call makes at most one step, even for a delta of 240.
  wheelSum_ += delta;
  CDropListBox* list = drop_ ? drop_->List() : nullptr;
  if (wheelSum_ >= kWheelStep) {
    wheelSum_ = 0;
    // An open list scrolls by rows; a closed one changes the selection instead.
    if (list) list->SetTopIndexAndTrack(std::max(0, list->GetTopIndex() - kWheelRows), true);
    else SelectPrevious();
  } else if (wheelSum_ <= -kWheelStep) {
    wheelSum_ = 0;
    if (list) list->SetTopIndexAndTrack(std::min(list->GetCount(), list->GetTopIndex() + kWheelRows), true);
    else SelectNext();
  }
}

// ---- Focus and the edit field ------------------------------------------------------------------

void CAdvComboBox::OnSetFocus(CWnd*) {
  focused_ = true;
  Invalidate();
  // With an edit field the focus is passed on, and CBN_SETFOCUS comes from OnEditSetFocus instead.
  if (edit_ && edit_->m_hWnd) edit_->SetFocus();
  else Notify(CBN_SETFOCUS);
}

void CAdvComboBox::OnKillFocus(CWnd*) {
  fettle::WindowGuard alive(this);
  Default();
  if (!alive) return;
  // The edit field taking the focus is no loss for an editable box.
  const bool toEdit = edit_ && ::GetFocus() == edit_->m_hWnd;
  if (drop_ && !toEdit) CloseDropDown();
  if (!alive) return;
  focused_ = false;
  Invalidate();
  // An editable box reports its loss of focus from OnEditKillFocus.
  if (!Editable()) {
    Notify(CBN_SELENDCANCEL);
    if (alive) Notify(CBN_KILLFOCUS);
  }
}

void CAdvComboBox::OnEditSetFocus() {
  focused_ = false;
  // Reports one CBN_SETFOCUS per visit. The flag falls only when the focus really leaves, so moves
  // between the box, its field and the open list are not reported again.
  if (!editFocusReported_) {
    editFocusReported_ = true;
    Notify(CBN_SETFOCUS);
  }
}

void CAdvComboBox::OnEditKillFocus() {
  focused_ = false;
  Invalidate();
  // With the list open, or the box itself taking the focus, the user has not left the control, so
  // nothing is reported.
  if (drop_ || ::GetFocus() == m_hWnd) return;
  fettle::WindowGuard alive(this);
  Notify(CBN_SELENDCANCEL);
  if (alive) Notify(CBN_KILLFOCUS);
  if (!alive) return;
  editFocusReported_ = false;
  if (edit_ && edit_->m_hWnd) {
    // Takes the selection off and scrolls back to the start, so a long text shows its beginning
    // once the field is left.
    edit_->SetSel(0, 0);
    edit_->SendMessage(EM_SCROLLCARET);
  }
}

void CAdvComboBox::OnEditChange() {
  // While the list is open, changes to the field are not reported as edits; OnSelectItem sends its
  // own notifications.
  if (drop_) return;
  fettle::WindowGuard alive(this);
  OnEditChanged();
  if (alive) Notify(CBN_EDITCHANGE);
}

void CAdvComboBox::OnEditUpdate() {
  if (!drop_) Notify(CBN_EDITUPDATE);
}

void CAdvComboBox::OnEnable(BOOL on) {
  Default();
  Invalidate();
  // The field is a window with an enabled state of its own, so it has to be switched along with
  // the box.
  if (edit_ && edit_->m_hWnd) edit_->EnableWindow(on);
}

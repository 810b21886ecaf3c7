// What every window-backed widget shares: the page widget base beside its
// control class, the parent's window, skin files, the owned font, a
// liveness guard, hover tracking, an owned tooltip and arrow-key swallowing.
// Engine-free: painting code includes this, never the script engine.
#pragma once
#include <memory>

#include "host/document/luwidget.h"
#include "platform/controls/tooltip/tooltip.h"
#include "platform/mfc/mfc.h"

class CAutoFont;

namespace fettle {

// The running skin's folder ("" without settings) and a file in it; a
// name without settings is taken as it is.
CString getSkinFolder();
CString SkinFile(const CString& name);

// Says on standard error that a picture the widget names cannot be read,
// with the file and the widget's id; the widget goes on in its built-in look.
void WarnUnreadablePicture(const CLuWidget& w, const CString& file);

// The parent widget's window once it exists, else null.
CWnd* ParentWindow(const CLuWidget& w);

// The widget's own font: its font-family (the default face without one),
// filled from its font attributes and skin rule.
std::unique_ptr<CAutoFont> MakeWidgetFont(CLuWidget& w);

// Key-down and key-up of the four arrow keys, which buttons swallow so that
// they never move the focus.
bool IsArrowKeyMessage(const MSG* msg);

// Whether a window survived a call that may destroy it:
//   WindowGuard alive(this); Default(); if (!alive) return;
class WindowGuard {
 public:
  explicit WindowGuard(const CWnd* w) : hwnd_(w ? w->m_hWnd : nullptr) {}
  explicit operator bool() const { return hwnd_ && ::IsWindow(hwnd_); }

 private:
  HWND hwnd_;
};

// Hover and leave reports for a window: Start on every move (it asks once
// until the leave), Stop on the leave.
class HoverTracking {
 public:
  void Start(HWND hwnd);
  void Stop() { tracking_ = false; }
  bool Tracking() const { return tracking_; }

 private:
  bool tracking_ = false;
};

// A tooltip the widget owns: made on first use over the owner's client
// area, gone with the widget.
class OwnedTooltip {
 public:
  OwnedTooltip() = default;
  OwnedTooltip(const OwnedTooltip&) = delete;
  OwnedTooltip& operator=(const OwnedTooltip&) = delete;
  ~OwnedTooltip() { Reset(); }

  // Shows `text` for `owner` (nothing for an empty text or no window).
  void Update(CWnd* owner, const CString& text, BOOL activate);
  void Reset();
  void Hide();
  void Relay(MSG* msg);
  CToolTipCtrl* get() const { return tip_.get(); }
  explicit operator bool() const { return bool(tip_); }

 private:
  std::unique_ptr<CToolTipCtrl> tip_;
};

// A widget on a window: `Control` is its control class (a CWnd).
template <class Control>
class WindowWidget : public Control, public CLuWidget {
 public:
  void* getwindow() override { return static_cast<CWnd*>(this); }

 protected:
  CWnd* ParentWnd() const { return ParentWindow(*this); }
  CRect WidgetRect() const { return CRect(left, top, left + width, top + height); }
  // Moves the window to the widget's rectangle unless it is there already.
  void PlaceWindow() {
    if (!this->m_hWnd) return;
    RECT r = WidgetRect();
    if (EqualRect(&r, &placed_)) return;
    this->MoveWindow(&r, TRUE);
    placed_ = r;
  }

 private:
  RECT placed_{};
};

}  // namespace fettle

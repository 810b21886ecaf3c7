// CBalloonHelp: a short-lived balloon with a title and a text, pointing at a
// spot on the screen. It closes itself after its time-out or on the events its
// options name, and deletes itself when it closes.
#pragma once
#include "platform/mfc/mfc.h"

class CBalloonHelp : public CWnd {
 public:
  // Options (any combination).
  static constexpr unsigned unCLOSE_ON_LBUTTON_UP = 0x0001, unCLOSE_ON_MBUTTON_UP = 0x0002,
      unCLOSE_ON_RBUTTON_UP = 0x0004, unCLOSE_ON_LBUTTON_DOWN = 0x0008, unCLOSE_ON_MBUTTON_DOWN = 0x0010,
      unCLOSE_ON_RBUTTON_DOWN = 0x0020, unCLOSE_ON_MOUSE_MOVE = 0x0040, unCLOSE_ON_KEYPRESS = 0x0080,
      unDELAY_CLOSE = 0x0100, unDELETE_THIS_ON_CLOSE = 0x0200, unSHOW_CLOSE_BUTTON = 0x0400,
      unSHOW_INNER_SHADOW = 0x0800, unSHOW_TOPMOST = 0x1000, unDISABLE_XP_SHADOW = 0x2000,
      unDISABLE_FADEIN = 0x4000, unDISABLE_FADEOUT = 0x8000, unDISABLE_FADE = 0xC000;

  // Shows a balloon whose tip is at `anchor` (client coordinates of
  // `parent`, screen coordinates without a parent). `icon` is 0 for none.
  // `timeout` is in milliseconds, 0 for none. The balloon owns itself;
  // false when it could not be shown.
  static bool LaunchBalloon(const CString& title, const CString& content, const CPoint& anchor, int icon,
                            unsigned options, CWnd* parent, const CString& url, unsigned timeout);

  // The balloons open right now (for the page tests and for closing all).
  static int OpenCount();
  static void CloseAll();
  // The newest open balloon's title and text; empty when none is open.
  static CString LastTitle();
  static CString LastContent();

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  CBalloonHelp() = default;
  ~CBalloonHelp() override;
  void PostNcDestroy() override { delete this; }

 private:
  bool Show(const CPoint& screenAnchor);
  void Close();
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint pt);
  void OnLButtonUp(UINT flags, CPoint pt);
  void OnRButtonDown(UINT flags, CPoint pt);
  void OnRButtonUp(UINT flags, CPoint pt);
  void OnMButtonDown(UINT flags, CPoint pt);
  void OnMButtonUp(UINT flags, CPoint pt);
  void OnDestroy();
  CRect CloseBox() const;
  // Polled: pointer moves, buttons and keys anywhere close the balloon.
  void Watch();

  CString title_, content_, url_;
  unsigned options_ = 0;
  int icon_ = 0;
  POINT startCursor_{};
  BYTE startKeys_[256]{};
  bool closing_ = false;
};

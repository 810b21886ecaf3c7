// The page's top-level window widget (the mark-up's root `window` element)
// and its document.
#pragma once
#include <vector>

#include "host/document/luwidget.h"
#include "platform/mfc/mfc.h"

// The document of one page window: finds widgets by control identifier.
class CLuSingleXul {
 public:
  explicit CLuSingleXul(CLuWidget* root) : root_(root) {}
  // The widget with that control identifier, or null.
  CLuWidget* GetNode(UINT controlId) const;

 private:
  CLuWidget* root_;
};

// Menu and accelerator commands use identifiers in this range; the page
// window answers them by calling the node's onclick handler.
inline constexpr UINT kFirstItemId = 8001;
inline constexpr UINT kLastItemId = 10001;

// A radio tells its parent window it was clicked: wParam its control
// identifier, lParam 0. The page window answers as a group does.
inline constexpr UINT kRadioClickedMessage = WM_USER + 102;

class CLuWindow : public CWnd, public CLuWidget {
 public:
  CLuWindow();
  ~CLuWindow() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  CLuWindow* getContainWindow() override { return this; }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override { return 0; }
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;
  // The window's background (colour from the mark-up or the skin), client
  // sized, for transparent children to copy from at their own position.
  CDC* getBackDC() override;

  CLuSingleXul* GetXul() { return &xul_; }

  // The client size used when the page gives none.
  static void SetDefaultSize(int w, int h);
  // True once the window was closed by the user (or destroyed otherwise).
  bool Closed() const { return closed_; }

  // Keys of the shared accelerator table (g_Haccel) become WM_COMMAND to
  // the page window, wherever in the page the key went; then the dialog
  // keys: Tab and Shift+Tab move the focus, Return clicks the default
  // button, Escape the IDCANCEL one.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Keyboard navigation, as the dialog keys use it. Tab stops are the
  // windows of the page's widgets, in document order, that are visible,
  // enabled (window and widget) and either have WS_TABSTOP or answer
  // WM_GETDLGCODE with anything but 0 or DLGC_STATIC.
  std::vector<HWND> TabStops();
  // The stop after (or before) the one holding `from`; null without stops.
  HWND NextTabStop(HWND from, bool backwards);
  // The enabled button answering DLGC_DEFPUSHBUTTON, else the one whose
  // identifier is IDOK; null when there is none.
  HWND DefaultButton();
  // The enabled control whose identifier is IDCANCEL, or null.
  HWND CancelButton();
  // A press and release of the left button, as a click gives.
  static void ClickControl(HWND control);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool DialogKey(const MSG* msg);
  COLORREF BackgroundColour();
  LRESULT CheckRadio(UINT controlId);
  template <class F> HWND FindControl(F&& usable);

  CLuSingleXul xul_;
  bool closed_ = false;
  CDC backDC_;
  HBITMAP backBitmap_ = nullptr;
  HGDIOBJ backOld_ = nullptr;
  int backW_ = 0, backH_ = 0;
  COLORREF backColour_ = 0;
};

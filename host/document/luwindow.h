// The page's top-level window widget (the mark-up's root `window` element)
// and its document.
#pragma once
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

class CLuWindow : public CWnd, public CLuWidget {
 public:
  CLuWindow();
  ~CLuWindow() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  CLuWindow* getContainWindow() override { return this; }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override { return 0; }
  int CreateScriptObject() override;

  CLuSingleXul* GetXul() { return &xul_; }

  // The client size used when the page gives none.
  static void SetDefaultSize(int w, int h);
  // True once the window was closed by the user (or destroyed otherwise).
  bool Closed() const { return closed_; }

  // Keys of the shared accelerator table (g_Haccel) become WM_COMMAND to
  // the page window, wherever in the page the key went.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CLuSingleXul xul_;
  bool closed_ = false;
};

/*
 * Keeps the colours, caption and style of a group box and draws them on request into a device
 * context. The setters store a value and call RedrawWithParent, which repaints the window at once
 * and then its area of the parent. DrawFrame reads that state: it measures the caption first,
 * since the frame's position depends on the text height, and draws the caption text last, over the
 * frame.
 */
#include "widgets/containers/xpgroupbox.h"

CXPGroupBox::CXPGroupBox()
    : frameColor(GetSysColor(COLOR_BTNSHADOW)),
      captionBackColor(GetSysColor(COLOR_BTNFACE)),
      bodyColor(GetSysColor(COLOR_BTNFACE)),
      captionTextColor(GetSysColor(COLOR_WINDOWTEXT)) {}

CXPGroupBox::~CXPGroupBox() = default;

CXPGroupBox& CXPGroupBox::SetFrameColor(COLORREF color) {
  frameColor = color;
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetCaptionTextColor(COLORREF color) {
  captionTextColor = color;
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetCaptionAndBodyColors(COLORREF captionColor, COLORREF body) {
  captionBackColor = captionColor;
  bodyColor = body;
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetBodyColor(COLORREF color) {
  captionBackColor = bodyColor = color;
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetFrameStyle(int style) {
  frameStyle = style;
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetCaption(const CString& text) {
  if (!m_hWnd) return *this;
  // An empty text still leaves two spaces, so caption is not empty and DrawFrame does not fall
  // back to the window text.
  caption = u" " + text + u" ";
  RedrawWithParent();
  return *this;
}

CXPGroupBox& CXPGroupBox::SetCaptionAlign(int align) {
  captionAlign = align == 1 || align == 2 ? align : 0;
  RedrawWithParent();
  return *this;
}

// Children too: transparent ones copy their background from the new picture.
void CXPGroupBox::RedrawWithParent() {
  if (!m_hWnd) return;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  // The rectangle comes in screen coordinates and must be mapped to the parent's client area
  // before it can be invalidated there.
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  ::InvalidateRect(parent, &r, TRUE);
  ::UpdateWindow(parent);
}

void CXPGroupBox::DrawFrame(HDC dc) {
  if (!dc || !m_hWnd) return;
  RECT frame;
  ::GetClientRect(m_hWnd, &frame);
  ::InflateRect(&frame, -1, -1);
  // Selected before measuring, because the text extent depends on the font in the context.
  HGDIOBJ oldFont = captionFont ? ::SelectObject(dc, HFONT(*captionFont)) : nullptr;
  // The window text is read only while caption is empty; once found, it is kept there with its
  // spaces.
  if (caption.IsEmpty()) {
    const CString text = GetWindowText();
    if (!text.IsEmpty()) caption = u" " + text + u" ";
  }
  SIZE ext{0, 0};
  if (!caption.IsEmpty()) ::GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &ext);
  const int cw = ext.cx, ch = ext.cy;
  RECT cap{};
  HPEN pen = ::CreatePen(PS_SOLID, 1, frameColor);
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // The whole rounded box is filled in the caption colour, then the body covers it from ch + 4
  // down. With text 16 high a bar of 20 remains, the text sitting from 2 to 18.
  if (frameStyle == 1) {
    HBRUSH capBrush = ::CreateSolidBrush(captionBackColor);
    HGDIOBJ oldBrush = ::SelectObject(dc, capBrush);
    ::RoundRect(dc, frame.left, frame.top, frame.right, frame.bottom, 10, 10);
    // Selecting the body brush releases the caption brush, and the old brush goes back before both
    // are deleted, since a brush must not be deleted while selected.
    HBRUSH body = ::CreateSolidBrush(bodyColor);
    ::SelectObject(dc, body);
    ::Rectangle(dc, frame.left, frame.top + ch + 4, frame.right, frame.bottom);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(capBrush);
    ::DeleteObject(body);
    const int top = frame.top + 2;
    if (captionAlign == 1) {
      const int l = frame.left + (frame.right - frame.left - cw) / 2;
      cap = RECT{l, top, l + cw, top + ch};
    } else if (captionAlign == 2) {
      cap = RECT{frame.right - 2 - cw, top, frame.right - 2, top + ch};
    } else {
      cap = RECT{frame.left + 2, top, frame.left + 2 + cw, top + ch};
    }
  } else {
    if (captionAlign == 1) {
      // In a frame 200 wide a caption of 60 starts 70 from the left edge.
      const int l = frame.left + (frame.right - frame.left - cw) / 2;
      cap = RECT{l, frame.top, l + cw, frame.top + ch};
    } else if (captionAlign == 2) {
      cap = RECT{frame.right - 10 - cw, frame.top, frame.right - 10, frame.top + ch};
    } else {
      cap = RECT{frame.left + 10, frame.top, frame.left + 10 + cw, frame.top + ch};
    }
    // The frame line must not cross the caption: keep the pixels under it
    // and put them back after the frame.
    const int w = cap.right - cap.left, h = cap.bottom - cap.top;
    // An empty caption has no pixels to keep, so nothing is saved and the frame line stays
    // unbroken.
    HDC saved = w > 0 && h > 0 ? ::CreateCompatibleDC(dc) : nullptr;
    HBITMAP bmp = saved ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
    HGDIOBJ oldBmp = bmp ? ::SelectObject(saved, bmp) : nullptr;
    if (bmp) ::BitBlt(saved, 0, 0, w, h, dc, cap.left, cap.top, SRCCOPY);
    // The hollow brush leaves the background inside the frame alone. The top line runs at half the
    // text height, through the middle of the caption.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::RoundRect(dc, frame.left, frame.top + ch / 2, frame.right, frame.bottom, cornerWidth, cornerHeight);
    ::SelectObject(dc, oldBrush);
    if (bmp) {
      ::BitBlt(dc, cap.left, cap.top, w, h, saved, 0, 0, SRCCOPY);
      ::SelectObject(saved, oldBmp);
      ::DeleteObject(bmp);
    }
    if (saved) ::DeleteDC(saved);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  // Transparent mode lets the background just restored, or the caption bar, show behind the
  // letters.
  const COLORREF oldColor = ::SetTextColor(dc, captionTextColor);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, caption.GetString(), caption.GetLength(), &cap, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
  if (oldFont) ::SelectObject(dc, oldFont);
}

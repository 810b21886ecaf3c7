// The edit control's procedure: text, selection, layout, painting, keys,
// mouse, clipboard and undo.
//
// Index:
//   State
//   Measuring and layout
//   Notifications and selection
//   Editing, clipboard and undo
//   The context menu
//   Painting
//   Keys and characters
//   Creation
#include "platform/controls/edit/edit.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"
#if FETTLE_EDIT_CONTEXT_MENU
#include "platform/controls/menu/menu.h"
#endif

// ---- State -----------------------------------------------------------------------------------

namespace platform::controls {
namespace {

// EM_SCROLL's codes (the scroll bar's line and page codes).
constexpr WPARAM kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3;

// A hard line break lies between end and next, while a wrapped line has next == end. For
// "ab\r\ncd" in a multi-line edit the lines are {0, 2, 4} and {4, 6, 6}.
struct Line {
  int start = 0, end = 0;  // shown part [start, end)
  int next = 0;            // where the following line starts
};

// Holds a full copy of the text, which makes undo a plain exchange at the cost of memory in
// proportion to the text.
struct Snapshot {
  std::u16string text;
  int anchor = 0, caret = 0;
};

// Indexes count UTF-16 units. lines, measured, lineHeight and, unless fmtSet, fmt are derived from
// text, font, style and client size: whoever changes one of those sets layoutDirty, and Layout
// rebuilds them on demand. Copying is disabled because the window word points at this object and
// its destructor gives up the caret.
struct Edit {
  explicit Edit(HWND h) : hwnd(h) {}
  Edit(const Edit&) = delete;
  Edit& operator=(const Edit&) = delete;
  // The caret is the focused edit's to give back.
  ~Edit() {
    if (focused) DestroyCaret();
  }

  HWND hwnd = nullptr;
  std::u16string text;
  int anchor = 0, caret = 0;  // the selection runs between them; caret is the active end
  // Counts UTF-16 units and is applied by ReplaceSelection; text set with WM_SETTEXT or at
  // creation is not cut to it.
  int limit = kEditDefaultLimit;
  char16_t mask = 0;          // password character; 0 = shown in clear
  // Borrowed from the sender of WM_SETFONT; the edit does not delete it.
  HFONT font = nullptr;
  int marginLeft = 0, marginRight = 0;
  RECT fmt{};
  bool fmtSet = false;        // EM_SETRECT(NP) fixed it
  int xOffset = 0;            // horizontal scroll in pixels
  int firstLine = 0;          // vertical scroll in lines
  bool modified = false;
  bool hasUndo = false;
  bool typing = false;        // the undo snapshot covers the typing run going on
  Snapshot undo;
  bool focused = false;
  bool tracking = false;      // left button held for a drag selection
  bool rightDown = false;     // our default handling saw the right button go down
  char16_t pendingHigh = 0;   // first half of a surrogate pair from WM_CHAR
  char16_t handledChar = 0;   // the control character the last key already did
  // -1 means that no column is remembered and the next vertical move takes it from the caret.
  int desiredX = -1;          // kept while moving up and down
  std::vector<Line> lines;
  // A cache that Positions fills through a const Edit, hence mutable. A map keeps references to
  // its elements valid while others are added, so callers can hold one vector while another line
  // is measured. Layout empties it.
  mutable std::map<int, std::vector<int>> measured;  // by line start
  bool layoutDirty = true;
  int lineHeight = 16;
};

// Returns null once WM_NCDESTROY has cleared the window word. Functions that take an HWND instead
// of an Edit* use this to notice that the edit died during a notification.
Edit* Get(HWND hwnd) { return StateOf<Edit>(hwnd); }
// The style is read from the window on each call, so read-only and alignment changes need no copy
// here to be kept in step.
DWORD StyleOf(const Edit* e) { return DWORD(GetWindowLongW(e->hwnd, GWL_STYLE)); }
bool Multi(const Edit* e) { return StyleOf(e) & ES_MULTILINE; }
bool ReadOnly(const Edit* e) { return StyleOf(e) & ES_READONLY; }
bool Masked(const Edit* e) { return e->mask != 0; }
int Len(const Edit* e) { return int(e->text.size()); }
int SelMin(const Edit* e) { return std::min(e->anchor, e->caret); }
int SelMax(const Edit* e) { return std::max(e->anchor, e->caret); }
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A DC on the edit with its font selected.
class FontDC {
 public:
  // The DC may be null, and then nothing is selected or released; callers pass get() on, and
  // Positions copes with null.
  explicit FontDC(const Edit* e) : hwnd_(e->hwnd), dc_(GetDC(e->hwnd)) {
    if (dc_ && e->font) old_ = SelectObject(dc_, e->font);
  }
  ~FontDC() {
    if (!dc_) return;
    // The old font goes back before the release, so the edit's font is not left selected in the
    // DC.
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

// Keeps an index off the second half of a surrogate pair.
int Snap(const Edit* e, int i) {
  // With "a" followed by a surrogate pair, index 2 becomes 1. Out-of-range indexes are clamped
  // first, and a position between \r and \n is left alone.
  i = std::clamp(i, 0, Len(e));
  if (i > 0 && i < Len(e) && IsHigh(e->text[i - 1]) && IsLow(e->text[i])) --i;
  return i;
}

// Steps over what the user sees as one character, so Backspace removes a whole surrogate pair or
// line break: in "ab\r\n" index 4 goes to 2.
int PrevIndex(const Edit* e, int i) {
  if (i <= 0) return 0;
  --i;
  if (i > 0 && IsLow(e->text[i]) && IsHigh(e->text[i - 1])) --i;
  if (i > 0 && e->text[i] == u'\n' && e->text[i - 1] == u'\r') --i;
  return i;
}

// The mirror of PrevIndex: in "ab\r\n" index 2 goes to 4. At the end it stays there, so Delete
// finds an empty range and does nothing.
int NextIndex(const Edit* e, int i) {
  if (i >= Len(e)) return Len(e);
  if (e->text[i] == u'\r' && i + 1 < Len(e) && e->text[i + 1] == u'\n') return i + 2;
  if (IsHigh(e->text[i]) && i + 1 < Len(e) && IsLow(e->text[i + 1])) return i + 2;
  return i + 1;
}

// Punctuation is not a delimiter and so belongs to the word it touches.
bool IsDelim(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Skips delimiters and then the word before them: from index 8 in "foo bar " it passes 7 and stops
// at 4.
int WordLeft(const Edit* e, int i) {
  while (i > 0 && IsDelim(e->text[i - 1])) --i;
  while (i > 0 && !IsDelim(e->text[i - 1])) --i;
  return Snap(e, i);
}

// Ends at the start of the next word, not at the end of this one: from 0 in "foo bar" it returns
// 4.
int WordRight(const Edit* e, int i) {
  int n = Len(e);
  while (i < n && !IsDelim(e->text[i])) ++i;
  while (i < n && IsDelim(e->text[i])) ++i;
  return i;
}

// ---- Measuring and layout --------------------------------------------------------------------

// Long lines are measured and drawn in pieces: the text layer's cost grows
// faster than the length, and a piece never splits a surrogate pair.
constexpr int kPiece = 64;

int PieceEnd(const Edit* e, int from, int end) {
  int to = std::min(end, from + kPiece);
  // If units 63 and 64 form a pair, the piece starting at 0 ends at 63. The test against from + 1
  // guarantees at least one unit per piece, so the loops that call this move forward.
  if (to < end && to > from + 1 && IsLow(e->text[std::size_t(to)]) && IsHigh(e->text[std::size_t(to - 1)])) --to;
  return to;
}

// What is drawn for [from, to): the text, or one mask character per code point.
std::u16string Shown(const Edit* e, int from, int to) {
  if (!Masked(e)) return e->text.substr(std::size_t(from), std::size_t(to - from));
  std::u16string s;
  for (int i = from; i < to; ++i) {
    // The low half of a pair adds nothing, so the masked string can be shorter than to - from; it
    // must not be indexed with text offsets.
    if (IsLow(e->text[std::size_t(i)]) && i > from && IsHigh(e->text[std::size_t(i - 1)])) continue;
    s.push_back(e->mask);
  }
  return s;
}

// x of every index of the line relative to its start (size: length + 1).
const std::vector<int>& Positions(const Edit* e, HDC dc, const Line& l) {
  auto it = e->measured.find(l.start);
  // The length is compared too, because a different line may begin at the same index, such as a
  // whole paragraph and its first wrapped part.
  if (it != e->measured.end() && int(it->second.size()) == l.end - l.start + 1) return it->second;
  int n = l.end - l.start;
  std::vector<int> xs(std::size_t(n) + 1, 0);
  // Without a DC the positions stay 0, but the vector keeps its full size, so indexing it remains
  // valid.
  if (n > 0 && dc) {
    if (Masked(e)) {
      SIZE m{};
      GetTextExtentPoint32W(dc, &e->mask, 1, &m);
      int x = 0;
      for (int i = 0; i < n; ++i) {
        char16_t c = e->text[std::size_t(l.start + i)];
        // Both halves of a pair share one mask character: with a mask 8 pixels wide a lone pair
        // gives 0, 8, 8.
        if (!(IsLow(c) && i > 0 && IsHigh(e->text[std::size_t(l.start + i - 1)]))) x += m.cx;
        xs[std::size_t(i) + 1] = x;
      }
    } else {
      std::vector<int> dx(kPiece, 0);
      for (int from = l.start; from < l.end;) {
        int to = PieceEnd(e, from, l.end);
        // Each piece is measured from zero, so its offsets are added to the position where the
        // previous piece ended.
        int base = xs[std::size_t(from - l.start)];
        GetTextExtentExPointW(dc, e->text.data() + from, to - from, 0, nullptr, dx.data(), nullptr);
        for (int i = from; i < to; ++i) xs[std::size_t(i - l.start) + 1] = base + dx[std::size_t(i - from)];
        from = to;
      }
    }
  }
  // The reference stays valid until Layout clears the cache, so it must not be kept across an
  // edit.
  return e->measured[l.start] = std::move(xs);
}

// Draws the part of the line between screen x `left` and `right`; `clip`
// limits the glyphs when given (the selection).
void DrawLine(const Edit* e, HDC dc, const Line& l, int x, int y, int left, int right, const RECT* clip) {
  const std::vector<int>& xs = Positions(e, dc, l);
  for (int from = l.start; from < l.end;) {
    int to = PieceEnd(e, from, l.end);
    int x0 = x + xs[std::size_t(from - l.start)], x1 = x + xs[std::size_t(to - l.start)];
    // Pieces wholly outside the visible range are not drawn, which bounds the drawing cost of a
    // very long line.
    if (x1 >= left && x0 <= right) {
      std::u16string t = Shown(e, from, to);
      // The whole piece is drawn and clipped to the selection, so the glyphs land exactly on those
      // of the normal pass beneath.
      if (clip) ExtTextOutW(dc, x0, y, ETO_CLIPPED, clip, t.c_str(), UINT(t.size()), nullptr);
      else TextOutW(dc, x0, y, t.c_str(), int(t.size()));
    }
    // Pieces run from left to right, so nothing after this one can be visible.
    if (x0 > right) break;
    from = to;
  }
}

void DefaultFormatRect(Edit* e) {
  RECT c{};
  GetClientRect(e->hwnd, &c);
  // Margins wider than the client area give a rectangle of zero width, not a negative one.
  e->fmt = RECT{c.left + e->marginLeft, c.top, std::max(c.left + e->marginLeft, c.right - e->marginRight), c.bottom};
  if (!Multi(e)) {
    // One line, at the top, no taller than the client area.
    e->fmt.bottom = std::min<LONG>(c.bottom, e->fmt.top + e->lineHeight);
    if (e->fmt.bottom < e->fmt.top) e->fmt.bottom = e->fmt.top;
  }
}

void Layout(Edit* e) {
  // Cheap when nothing changed, so functions that need lines or metrics simply call it first.
  // Afterwards lines holds at least one entry, which the callers rely on when they index it.
  if (!e->layoutDirty) return;
  e->layoutDirty = false;
  e->measured.clear();
  FontDC dc(e);
  TEXTMETRICW tm{};
  // The height must be known before DefaultFormatRect, which uses it for the bottom of a
  // single-line edit. It is kept at 1 or more because other functions divide by it.
  if (dc.get() && GetTextMetricsW(dc.get(), &tm)) e->lineHeight = std::max<int>(1, tm.tmHeight);
  if (!e->fmtSet) DefaultFormatRect(e);
  e->lines.clear();
  const int n = Len(e);
  if (!Multi(e)) {
    // A single-line edit has one line covering the whole text, even if that text contains line
    // breaks.
    e->lines.push_back(Line{0, n, n});
    return;
  }
  // Horizontal scrolling and wrapping exclude each other: with ES_AUTOHSCROLL a line ends at a
  // line break only.
  const bool wrap = !(StyleOf(e) & ES_AUTOHSCROLL);
  const int width = std::max<int>(1, e->fmt.right - e->fmt.left);
  int s = 0;
  // The body runs at least once, so an empty text still yields a line. A trailing break adds an
  // empty one: "ab\r\n" gives {0, 2, 4} and {4, 4, 4}, where the caret can stand after the break.
  while (true) {
    int end = s;
    while (end < n && e->text[std::size_t(end)] != u'\n') ++end;
    int shownEnd = (end > s && e->text[std::size_t(end - 1)] == u'\r') ? end - 1 : end;
    int next = end < n ? end + 1 : n;
    if (wrap && shownEnd > s) {
      Line hard{s, shownEnd, next};
      // Copied, because the clear() that follows frees the vector the returned reference points
      // at. The paragraph is measured once, and the differences of its positions give the width of
      // each part.
      std::vector<int> xs = Positions(e, dc.get(), hard);
      e->measured.clear();
      int start = s;
      while (xs[std::size_t(shownEnd - s)] - xs[std::size_t(start - s)] > width) {
        int k = start;
        while (k < shownEnd && xs[std::size_t(k + 1 - s)] - xs[std::size_t(start - s)] <= width) ++k;
        // When not even one character fits, one is taken anyway; otherwise the loop would not
        // advance.
        if (k == start) k = NextIndex(e, start);
        // Break after the last space that fits, if there is one.
        int brk = k;
        // With 10-pixel characters and a width of 50, "aaa bbb" fits up to k = 5. The search back
        // finds the space at index 3 and breaks at 4, so the lines are "aaa " and "bbb". Without a
        // space the line breaks at k, inside the word.
        for (int p = k; p > start; --p) {
          if (e->text[std::size_t(p - 1)] == u' ') {
            brk = p;
            break;
          }
        }
        // A run of spaces stays on the line it ends.
        while (brk < shownEnd && e->text[std::size_t(brk)] == u' ') ++brk;
        // Only spaces were left over, so the rest becomes the last part, pushed after the loop,
        // and no empty line is made.
        if (brk >= shownEnd) break;
        // next equals the break itself, as a wrapped line hides no characters.
        e->lines.push_back(Line{start, brk, brk});
        start = brk;
      }
      // The last part of the paragraph carries the hard break, so its next skips the \r\n.
      e->lines.push_back(Line{start, shownEnd, next});
    } else {
      e->lines.push_back(Line{s, shownEnd, next});
    }
    if (end >= n) break;
    s = next;
  }
}

// Picks the last line that starts at or before index. At a soft wrap the shared index thus belongs
// to the lower line, and an index inside \r\n belongs to the line it ends.
int LineOf(Edit* e, int index) {
  Layout(e);
  int lo = 0;
  for (int i = 0; i < int(e->lines.size()); ++i) {
    if (e->lines[std::size_t(i)].start <= index) lo = i;
    else break;
  }
  return lo;
}

// Positions holds one entry more than the line has units, so back() exists even for an empty line.
int LineWidth(Edit* e, HDC dc, const Line& l) { return Positions(e, dc, l).back(); }

// Where the line's text starts horizontally (alignment), before scrolling.
int LineLeft(Edit* e, HDC dc, const Line& l) {
  DWORD align = StyleOf(e) & (ES_CENTER | ES_RIGHT);
  int w = e->fmt.right - e->fmt.left;
  if (align == ES_LEFT) return e->fmt.left;
  int lw = LineWidth(e, dc, l);
  // A line too wide for the rectangle is placed from the left, so centring or right alignment does
  // not push its start out of reach.
  if (lw >= w) return e->fmt.left;
  // With 100 pixels available, a 40-pixel line starts 60 from the left when right-aligned and 30
  // when centred.
  return align & ES_RIGHT ? e->fmt.right - lw : e->fmt.left + (w - lw) / 2;
}

// The result is in client coordinates with scrolling applied, so it can lie outside the formatting
// rectangle. An index within a line break is shown at the end of its line.
POINT PosOf(Edit* e, int index) {
  Layout(e);
  FontDC dc(e);
  int li = LineOf(e, index);
  const Line& l = e->lines[std::size_t(li)];
  int off = std::clamp(index, l.start, l.end) - l.start;
  const std::vector<int>& xs = Positions(e, dc.get(), l);
  return POINT{LineLeft(e, dc.get(), l) + xs[std::size_t(off)] - e->xOffset,
               e->fmt.top + (li - e->firstLine) * e->lineHeight};
}

int IndexInLine(Edit* e, HDC dc, int li, int x) {
  const Line& l = e->lines[std::size_t(li)];
  const std::vector<int>& xs = Positions(e, dc, l);
  int rel = x - LineLeft(e, dc, l) + e->xOffset;
  int best = l.end;
  for (int i = 0; i < l.end - l.start; ++i) {
    // The border is the middle of the character: for one from 10 to 20, x = 14 gives the index
    // before it and x = 15 the one after. Past the last middle the line's end is the answer.
    if (rel < (xs[std::size_t(i)] + xs[std::size_t(i) + 1]) / 2) {
      best = l.start + i;
      break;
    }
  }
  return Snap(e, best);
}

int IndexFromPoint(Edit* e, POINT p) {
  Layout(e);
  FontDC dc(e);
  // Points above the rectangle need the explicit -1, since integer division would round a small
  // negative distance to 0. Dragging above the text therefore reaches the previous line and lets
  // the view scroll up.
  int li = e->firstLine + (p.y < e->fmt.top ? -1 : (p.y - e->fmt.top) / e->lineHeight);
  li = std::clamp(li, 0, int(e->lines.size()) - 1);
  return IndexInLine(e, dc.get(), li, p.x);
}

// Counts whole lines, with a minimum of 1 so that paging still moves in a very low edit.
int VisibleLines(const Edit* e) { return std::max<int>(1, (e->fmt.bottom - e->fmt.top) / e->lineHeight); }

// Scrolls so the caret is inside the formatting rectangle.
void ScrollCaret(Edit* e) {
  Layout(e);
  int li = LineOf(e, e->caret);
  if (Multi(e)) {
    if (li < e->firstLine) e->firstLine = li;
    if (li >= e->firstLine + VisibleLines(e)) e->firstLine = li - VisibleLines(e) + 1;
  }
  bool hscroll = !Multi(e) || (StyleOf(e) & ES_AUTOHSCROLL);
  if (!hscroll) {
    e->xOffset = 0;
    return;
  }
  FontDC dc(e);
  const Line& l = e->lines[std::size_t(li)];
  const std::vector<int>& xs = Positions(e, dc.get(), l);
  int cx = LineLeft(e, dc.get(), l) + xs[std::size_t(std::clamp(e->caret, l.start, l.end) - l.start)];
  int w = e->fmt.right - e->fmt.left;
  // The view jumps by a third of the width, so typing at the edge does not scroll at each
  // character. With a rectangle from 0 to 300 and the caret at 310, xOffset becomes 310 - 300 +
  // 100 = 110.
  int third = std::max(1, w / 3);
  if (cx - e->xOffset < e->fmt.left) e->xOffset = std::max(0, cx - e->fmt.left - third);
  else if (cx - e->xOffset >= e->fmt.right) e->xOffset = cx - e->fmt.right + third;
  // Nothing to hide on the left once the text fits.
  if (xs.back() <= w) e->xOffset = 0;
  e->xOffset = std::max(0, e->xOffset);
}

void UpdateCaret(Edit* e) {
  // An edit without the focus must not move the caret, which belongs to whichever window has the
  // focus.
  if (!e->focused) return;
  POINT p = PosOf(e, e->caret);
  // At the right border the caret is moved one pixel in, so a caret one pixel wide stays within
  // the rectangle.
  SetCaretPos(std::max<LONG>(p.x, e->fmt.left) - (p.x >= e->fmt.right ? 1 : 0), p.y);
}

// ---- Notifications and selection -------------------------------------------------------------

void Redraw(Edit* e) { InvalidateRect(e->hwnd, nullptr, TRUE); }

// Sends a notification to the parent; false when the edit died meanwhile.
bool Notify(HWND hwnd, UINT code) {
  // GetParent gives the owner for a popup window, so the WS_CHILD test limits notifications to
  // real parents.
  HWND parent = GetParent(hwnd);
  if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), LPARAM(hwnd));
  return IsWindow(hwnd) && Get(hwnd);
}

// Moving the selection ends the typing run, so the next typed character starts a new undo step.
// Scrolling comes before the caret update because the caret's place depends on the scroll offsets.
void SelectionChanged(Edit* e) {
  e->typing = false;
  ScrollCaret(e);
  UpdateCaret(e);
  Redraw(e);
}

void SetSelection(Edit* e, int anchor, int caret) {
  e->anchor = Snap(e, anchor);
  e->caret = Snap(e, caret);
  e->desiredX = -1;
  SelectionChanged(e);
}

// EN_UPDATE, the repaint, EN_CHANGE.
void Changed(HWND hwnd) {
  // The caret is placed before the first notification, so a handler that asks for positions gets
  // current ones.
  Edit* e = Get(hwnd);
  if (!e) return;
  e->layoutDirty = true;
  ScrollCaret(e);
  UpdateCaret(e);
  // The handler may have destroyed the edit. A true result means that Get is non-null, which the
  // next line relies on; pointers held by the callers need the same check afterwards.
  if (!Notify(hwnd, EN_UPDATE)) return;
  Redraw(Get(hwnd));
  Notify(hwnd, EN_CHANGE);
}

// ---- Editing, clipboard and undo -------------------------------------------------------------

void SaveUndo(Edit* e, bool typing) {
  // Must run before the text changes. During a typing run the first snapshot is kept, so one undo
  // removes the whole run and not just its last character.
  if (typing && e->typing && e->hasUndo) return;
  e->undo = Snapshot{e->text, e->anchor, e->caret};
  e->hasUndo = true;
  e->typing = typing;
}

// Converts ASCII letters only ('a', 97, becomes 'A', 65) and leaves the length unchanged, which
// the limit check relies on.
std::u16string Filter(const Edit* e, std::u16string s) {
  DWORD st = StyleOf(e);
  for (auto& c : s) {
    if ((st & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if ((st & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  }
  return s;
}

// Replaces the selection by `s` as the user would: limit, undo, notifications.
// False when nothing changed.
bool ReplaceSelection(HWND hwnd, std::u16string s, bool typing, bool canUndo = true) {
  Edit* e = Get(hwnd);
  if (!e) return false;
  s = Filter(e, std::move(s));
  int from = SelMin(e), to = SelMax(e);
  // The selection's length is given back first: limit 10, length 9 and 3 selected leave room for
  // 4. The room is negative when the text is already longer than the limit, and then nothing is
  // inserted.
  long room = long(e->limit) - (Len(e) - (to - from));
  bool cut = false;
  if (long(s.size()) > room) {
    std::size_t keep = std::size_t(std::max(0L, room));
    // Cutting must not leave half a surrogate pair at the end.
    if (keep > 0 && keep < s.size() && IsHigh(s[keep - 1]) && IsLow(s[keep])) --keep;
    s.resize(keep);
    cut = true;
  }
  // With a selection present the work goes on even if nothing is left to insert, since the
  // selected text is still deleted.
  if (s.empty() && from == to) {
    if (cut) Notify(hwnd, EN_MAXTEXT);
    return false;
  }
  // Without undo the old snapshot is dropped too: going back to it would also throw away this
  // replacement.
  if (canUndo) SaveUndo(e, typing);
  else e->hasUndo = false;
  e->text.replace(std::size_t(from), std::size_t(to - from), s);
  e->anchor = e->caret = from + int(s.size());
  e->modified = true;
  e->desiredX = -1;
  // A handler that sets the selection during Changed would end the typing run, so the flag is put
  // back afterwards if the edit still exists.
  bool keepTyping = e->typing;
  Changed(hwnd);
  if ((e = Get(hwnd))) e->typing = keepTyping;
  if (cut && IsWindow(hwnd)) Notify(hwnd, EN_MAXTEXT);
  return true;
}

// Selecting the range first lets ReplaceSelection do the rest, and puts the selection into the
// undo snapshot: undoing brings the deleted text back selected.
void DeleteRange(HWND hwnd, int from, int to) {
  Edit* e = Get(hwnd);
  if (!e || from == to) return;
  e->anchor = from;
  e->caret = to;
  ReplaceSelection(hwnd, u"", false);
}

void Copy(Edit* e) {
  // A masked edit does not give its text to the clipboard, and an empty selection leaves the
  // clipboard's contents alone.
  if (Masked(e) || SelMin(e) == SelMax(e)) return;
  backend::Current().SetClipboardText(CString(e->text.substr(std::size_t(SelMin(e)), std::size_t(SelMax(e) - SelMin(e))).c_str()));
}

void Clear(HWND hwnd) {
  Edit* e = Get(hwnd);
  if (!e || ReadOnly(e) || SelMin(e) == SelMax(e)) return;
  ReplaceSelection(hwnd, u"", false);
}

void Cut(HWND hwnd) {
  Edit* e = Get(hwnd);
  // Checked before Copy, so cutting from a read-only edit does nothing at all and does not act as
  // a copy.
  if (!e || Masked(e) || ReadOnly(e)) return;
  Copy(e);
  Clear(hwnd);
}

void Paste(HWND hwnd) {
  Edit* e = Get(hwnd);
  if (!e || ReadOnly(e)) return;
  CString clip;
  if (!backend::Current().GetClipboardText(clip)) return;
  std::u16string s(clip.GetString(), std::size_t(clip.GetLength()));
  if (s.empty()) return;
  if (!Multi(e)) {
    // One line only: the clipboard's first line.
    std::size_t cut = s.find_first_of(u"\r\n");
    if (cut != std::u16string::npos) s.resize(cut);
  }
  // One wrong character rejects the whole paste: "12a" inserts nothing. In a single-line edit the
  // text was already shortened to its first line, so "12\r\nabc" still pastes 12.
  if ((StyleOf(e) & ES_NUMBER) && std::any_of(s.begin(), s.end(), [](char16_t c) { return c < u'0' || c > u'9'; }))
    return;  // a number edit takes digits only, pasted or typed
  ReplaceSelection(hwnd, s, false);
}

// There is a single undo level, and the current state takes the snapshot's place. The text comes
// back without passing the limit or the case filter, but the parent is notified as for an ordinary
// edit.
bool Undo(HWND hwnd) {
  Edit* e = Get(hwnd);
  if (!e || !e->hasUndo || ReadOnly(e)) return false;
  Snapshot now{e->text, e->anchor, e->caret};
  e->text = e->undo.text;
  e->anchor = std::min<int>(e->undo.anchor, Len(e));
  e->caret = std::min<int>(e->undo.caret, Len(e));
  e->undo = std::move(now);  // undoing again redoes
  e->typing = false;
  e->modified = true;
  Changed(hwnd);
  return true;
}

void SelectAll(Edit* e) { SetSelection(e, 0, Len(e)); }

// ---- The context menu ------------------------------------------------------------------------
// Builds and tracks the menu of edit commands; left out unless the platform's
// menus are built (FETTLE_EDIT_CONTEXT_MENU).
void RunMenuCommand(HWND hwnd, UINT id) {
  // The commands test read-only, masked and empty selection themselves, so nothing depends on the
  // state the menu showed when it was opened.
  Edit* e = Get(hwnd);
  if (!e) return;
  switch (id) {
    case ID_EDIT_MENU_UNDO: Undo(hwnd); break;
    case ID_EDIT_MENU_CUT: Cut(hwnd); break;
    case ID_EDIT_MENU_COPY: Copy(e); break;
    case ID_EDIT_MENU_PASTE: Paste(hwnd); break;
    case ID_EDIT_MENU_DELETE: Clear(hwnd); break;
    case ID_EDIT_MENU_SELECTALL: SelectAll(e); break;
    default: break;
  }
}

void ShowContextMenu(HWND hwnd, POINT screen) {
#if FETTLE_EDIT_CONTEXT_MENU
  Edit* e = Get(hwnd);
  if (!e) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Taking the focus runs other handlers, so the edit is looked up again before its state is read.
  if (!(e = Get(hwnd))) return;
  const bool ro = ReadOnly(e), sel = SelMin(e) != SelMax(e), masked = Masked(e);
  CString clip;
  // The clipboard is read here just to decide whether Paste is enabled; Paste reads it again when
  // chosen.
  const bool canPaste = !ro && backend::Current().GetClipboardText(clip) && !clip.IsEmpty();
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  auto add = [&](UINT id, const char16_t* label, bool on) {
    AppendMenuW(menu, MF_STRING | (on ? MF_ENABLED : MF_GRAYED), id, label);
  };
  add(ID_EDIT_MENU_UNDO, u"&Undo", e->hasUndo && !ro);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(ID_EDIT_MENU_CUT, u"Cu&t", sel && !ro && !masked);
  add(ID_EDIT_MENU_COPY, u"&Copy", sel && !masked);
  add(ID_EDIT_MENU_PASTE, u"&Paste", canPaste);
  add(ID_EDIT_MENU_DELETE, u"&Delete", sel && !ro);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(ID_EDIT_MENU_SELECTALL, u"Select &All", Len(e) > 0 && !(SelMin(e) == 0 && SelMax(e) == Len(e)));
  // The flags make the call return the chosen id instead of posting WM_COMMAND, and 0 when the
  // menu is dismissed. The edit can vanish while the menu is open, so the id is passed on with the
  // window handle and not with e.
  UINT cmd = UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x,
                                 screen.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (cmd) RunMenuCommand(hwnd, cmd);
#else
  (void)hwnd;
  (void)screen;
  (void)&RunMenuCommand;
#endif
}

// ---- Painting --------------------------------------------------------------------------------

void Paint(HWND hwnd, HDC dc) {
  Edit* e = Get(hwnd);
  if (!e || !dc) return;
  const bool enabled = IsWindowEnabled(hwnd);
  // A disabled edit takes the read-only colours and asks the parent with WM_CTLCOLORSTATIC.
  const bool ro = ReadOnly(e) || !enabled;
  // RestoreDC undoes the font, colours and clipping together, so a DC handed in through wParam
  // goes back unchanged. Both exits below must restore it.
  int saved = SaveDC(dc);
  if (e->font) SelectObject(dc, e->font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(ro ? COLOR_3DFACE : COLOR_WINDOW));
  HBRUSH brush = nullptr;
  // The default colours are already in the DC, so the parent can replace them while it chooses the
  // brush. Its code may also destroy the edit, hence the new lookup below.
  if (HWND parent = GetParent(hwnd); parent && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, ro ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(hwnd)));
  else
    brush = GetSysColorBrush(ro ? COLOR_3DFACE : COLOR_WINDOW);
  if (!(e = Get(hwnd))) {
    RestoreDC(dc, saved);
    return;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  if (brush) FillRect(dc, &client, brush);
  Layout(e);
  // Read back from the DC to pick up the parent's choice; a disabled edit is grey whatever the
  // parent set.
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  const bool showSel = SelMin(e) != SelMax(e) && (e->focused || (StyleOf(e) & ES_NOHIDESEL));
  IntersectClipRect(dc, e->fmt.left, e->fmt.top, e->fmt.right, e->fmt.bottom);
  SetBkMode(dc, TRANSPARENT);
  // One line more than fits is drawn to show a partly visible row: at 50 pixels and a line height
  // of 16, three whole lines and part of a fourth.
  const int last = std::min<int>(int(e->lines.size()), e->firstLine + VisibleLines(e) + 1);
  for (int li = e->firstLine; li < last; ++li) {
    const Line& l = e->lines[std::size_t(li)];
    const int y = e->fmt.top + (li - e->firstLine) * e->lineHeight;
    const int x = LineLeft(e, dc, l) - e->xOffset;
    SetTextColor(dc, textColor);
    DrawLine(e, dc, l, x, y, e->fmt.left, e->fmt.right, nullptr);
    if (!showSel) continue;
    int a = std::max(SelMin(e), l.start), b = std::min(SelMax(e), l.end);
    // A selected line break shows as a little block.
    bool brk = SelMax(e) > l.end && SelMin(e) <= l.end && l.next > l.end;
    // An empty line inside the selection has a >= b, yet still gets the block for its break.
    if (a >= b && !brk) continue;
    const std::vector<int>& xs = Positions(e, dc, l);
    RECT sel{x + xs[std::size_t(std::max(a, l.start) - l.start)], y,
             x + xs[std::size_t(std::max(b, a) - l.start)], y + e->lineHeight};
    // Makes the break visible: 4 pixels at a line height of 16, and at least 2.
    if (brk) sel.right += std::max(2, e->lineHeight / 4);
    FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    // The normal text is already drawn, and this pass paints just the selected stretch again over
    // the highlight.
    DrawLine(e, dc, l, x, y, std::max<int>(sel.left, e->fmt.left), std::min<int>(sel.right, e->fmt.right), &sel);
  }
  RestoreDC(dc, saved);
}

// ---- Keys and characters -----------------------------------------------------------------------

bool Down(int vk) { return GetKeyState(vk) < 0; }

// Without extend the anchor follows and the selection collapses; with it the anchor stays, so the
// selection grows or shrinks at the caret end.
void MoveCaret(Edit* e, int to, bool extend) {
  to = Snap(e, to);
  e->caret = to;
  if (!extend) e->anchor = to;
  SelectionChanged(e);
}

void VerticalMove(Edit* e, int lines, bool extend) {
  Layout(e);
  FontDC dc(e);
  int li = LineOf(e, e->caret);
  // Remembering the x lets the caret return to its column after passing through a shorter line.
  if (e->desiredX < 0) e->desiredX = PosOf(e, e->caret).x;
  int target = std::clamp(li + lines, 0, int(e->lines.size()) - 1);
  int keepX = e->desiredX;
  if (target == li) {
    // With no line to go to, moving up goes to the line's start and moving down to its end.
    MoveCaret(e, lines < 0 ? e->lines[std::size_t(li)].start : e->lines[std::size_t(li)].end, extend);
  } else {
    // The point is taken at the target line's row after any scrolling.
    int idx = IndexInLine(e, dc.get(), target, keepX);
    MoveCaret(e, idx, extend);
  }
  e->desiredX = keepX;
}

void KeyDown(HWND hwnd, UINT vk) {
  Edit* e = Get(hwnd);
  if (!e) return;
  const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  // A back end may follow the key with its control character; that one is done here.
  e->handledChar = 0;
  // Records the control character this key would produce so that Char can skip it once. For Ctrl+V
  // that is 'V' - 'A' + 1 = 0x16, the same code Char would treat as a paste.
  if (vk == VK_BACK) e->handledChar = ctrl ? 0x7F : 0x08;
  else if (vk == VK_RETURN) e->handledChar = ctrl ? 0x0A : 0x0D;
  else if (ctrl && !shift && (vk == 'A' || vk == 'C' || vk == 'X' || vk == 'V' || vk == 'Z'))
    e->handledChar = char16_t(vk - 'A' + 1);
  const bool ro = ReadOnly(e);
  Layout(e);
  // Refers into e->lines, so it must not be read after a call that can lay the text out again.
  // Home and End take their value from it before they move.
  const Line& l = e->lines[std::size_t(LineOf(e, e->caret))];
  switch (vk) {
    case VK_LEFT:
      // A plain arrow with a selection drops it and goes to its edge without moving a further
      // character; Right does the same at the other end.
      if (!shift && SelMin(e) != SelMax(e) && !ctrl) MoveCaret(e, SelMin(e), false);
      else MoveCaret(e, ctrl ? WordLeft(e, e->caret) : PrevIndex(e, e->caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && SelMin(e) != SelMax(e) && !ctrl) MoveCaret(e, SelMax(e), false);
      else MoveCaret(e, ctrl ? WordRight(e, e->caret) : NextIndex(e, e->caret), shift);
      break;
    case VK_UP:
      if (Multi(e)) VerticalMove(e, -1, shift);
      else MoveCaret(e, PrevIndex(e, e->caret), shift);
      break;
    case VK_DOWN:
      if (Multi(e)) VerticalMove(e, 1, shift);
      else MoveCaret(e, NextIndex(e, e->caret), shift);
      break;
    case VK_PRIOR:
      if (Multi(e)) VerticalMove(e, -VisibleLines(e), shift);
      break;
    case VK_NEXT:
      if (Multi(e)) VerticalMove(e, VisibleLines(e), shift);
      break;
    // Ctrl or a single-line edit means the whole text; otherwise the current line as displayed, so
    // a wrapped part counts as a line.
    case VK_HOME: MoveCaret(e, (ctrl || !Multi(e)) ? 0 : l.start, shift); break;
    case VK_END: MoveCaret(e, (ctrl || !Multi(e)) ? Len(e) : l.end, shift); break;
    case VK_DELETE:
      if (ro) break;
      if (shift) Cut(hwnd);
      else if (SelMin(e) != SelMax(e)) Clear(hwnd);
      else DeleteRange(hwnd, e->caret, NextIndex(e, e->caret));
      break;
    case VK_BACK:
      if (ro) break;
      // An existing selection is what gets deleted, even with Ctrl; word deletion applies to a
      // bare caret only.
      if (SelMin(e) != SelMax(e)) Clear(hwnd);
      else DeleteRange(hwnd, ctrl ? WordLeft(e, e->caret) : PrevIndex(e, e->caret), e->caret);
      break;
    case VK_INSERT:
      if (ctrl && !shift) Copy(e);
      else if (shift && !ctrl) Paste(hwnd);
      break;
    case VK_RETURN:
      // Stored as \r\n, which PrevIndex and NextIndex treat as one character. Passing false for
      // typing makes each new line an undo step of its own.
      if (Multi(e) && !ro && !ctrl) ReplaceSelection(hwnd, u"\r\n", false);
      break;
    default:
      // The letter commands need Ctrl without Shift, matching the condition that sets handledChar
      // above.
      if (!ctrl || shift) break;
      switch (vk) {
        case 'A': SelectAll(e); break;
        case 'C': Copy(e); break;
        case 'X': Cut(hwnd); break;
        case 'V': Paste(hwnd); break;
        case 'Z': Undo(hwnd); break;
        default: break;
      }
  }
}

void Char(HWND hwnd, char16_t c) {
  Edit* e = Get(hwnd);
  if (!e) return;
  if (c < 0x20 || c == 0x7F) {
    // The mark is cleared whether or not it matches, so it suppresses one character only and a
    // back end that sends characters alone still gets its commands.
    const bool done = e->handledChar == c;
    e->handledChar = 0;
    if (done) return;
    // Control characters without their key first (back ends that only send
    // characters) act as the keys would.
    switch (c) {
      case 0x01: SelectAll(e); return;
      case 0x03: Copy(e); return;
      case 0x16: Paste(hwnd); return;
      case 0x18: Cut(hwnd); return;
      case 0x1A: Undo(hwnd); return;
      case 0x08:
        if (ReadOnly(e)) return;
        if (SelMin(e) != SelMax(e)) Clear(hwnd);
        else DeleteRange(hwnd, PrevIndex(e, e->caret), e->caret);
        return;
      case 0x0D:
        if (Multi(e) && !ReadOnly(e)) ReplaceSelection(hwnd, u"\r\n", false);
        return;
      case u'\t':
        // A tab counts as typed text and joins the current undo run.
        if (Multi(e) && !ReadOnly(e)) ReplaceSelection(hwnd, u"\t", true);
        return;
      default: return;
    }
  }
  e->handledChar = 0;
  if (IsHigh(c)) {
    // Nothing is inserted until the second half arrives, so the text does not hold half a pair in
    // between.
    e->pendingHigh = c;
    return;
  }
  std::u16string s;
  if (IsLow(c)) {
    if (!e->pendingHigh) return;  // half a pair: nothing to insert
    s = {e->pendingHigh, c};
  } else {
    s = {c};
  }
  // An ordinary character also discards a first half that was left waiting.
  e->pendingHigh = 0;
  if (ReadOnly(e)) return;
  // For a surrogate pair c is the second half, which is outside the digit range, so pairs are
  // refused too.
  if ((StyleOf(e) & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  ReplaceSelection(hwnd, s, true);
}

// ---- Creation --------------------------------------------------------------------------------

LRESULT Create(HWND hwnd, const CREATESTRUCTW* cs) {
  Edit* e = Get(hwnd);
  if (!e) return 0;  // WM_NCCREATE never reached us: an inert window, as for the other controls
  // The text is stored without Changed, so creation sends no notifications; layoutDirty starts out
  // true and the first Layout measures it. A caption given as a small integer id is not a string
  // and is skipped.
  DWORD st = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  if (st & ES_PASSWORD) e->mask = u'*';
  // The whole caption, as WM_SETTEXT takes it.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
  return 0;
}

void SetText(HWND hwnd, LPCWSTR text) {
  Edit* e = Get(hwnd);
  if (!e) return;
  // The whole text, line breaks too, in every mode: only a paste stops at a
  // single line's first line break.
  e->text = text ? std::u16string(text) : std::u16string();
  // Everything that refers to the old text is reset before Changed measures and scrolls the new
  // one. The undo snapshot goes as well, so setting the text cannot be undone, and modified is
  // false although EN_CHANGE is sent.
  e->anchor = e->caret = 0;
  e->xOffset = 0;
  e->firstLine = 0;
  e->hasUndo = false;
  e->typing = false;
  e->modified = false;
  e->pendingHigh = 0;
  Changed(hwnd);
}

}  // namespace

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Must come first: it creates the Edit that Get returns below and frees it at the end of the
  // window's life.
  if (LRESULT r; StateLifetime<Edit>(hwnd, msg, wp, lp, &r)) return r;
  if (msg == WM_CREATE) return Create(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lp));
  Edit* e = Get(hwnd);
  if (!e) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // A DC in wParam is the caller's and is painted on directly. Otherwise BeginPaint and
      // EndPaint bracket the paint, and EndPaint runs even if no DC was given.
      if (wp) {
        Paint(hwnd, reinterpret_cast<HDC>(wp));
      } else {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(hwnd, &ps)) Paint(hwnd, dc);
        EndPaint(hwnd, &ps);
      }
      return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the background
    case WM_SETTEXT:
      SetText(hwnd, reinterpret_cast<LPCWSTR>(lp));
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lp);
      int max = int(wp);
      if (!buf || max <= 0) return 0;
      // wParam counts the terminator: a buffer of 4 receives "hel" from "hello", and 3 is
      // returned.
      int n = std::min(Len(e), max - 1);
      std::copy_n(e->text.data(), n, buf);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return Len(e);
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wp);
      e->layoutDirty = true;
      // The layout is done first because it sets the line height that the new caret is created
      // with.
      Layout(e);
      ScrollCaret(e);
      if (e->focused) {
        CreateCaret(hwnd, nullptr, 1, e->lineHeight);
        UpdateCaret(e);
        ShowCaret(hwnd);
      }
      if (lp) Redraw(e);
      return 0;
    case WM_GETFONT: return LRESULT(e->font);
    case WM_SIZE:
      e->layoutDirty = true;
      ScrollCaret(e);
      UpdateCaret(e);
      Redraw(e);
      return 0;
    case WM_ENABLE:
      Redraw(e);
      return 0;
    case WM_STYLECHANGED:
      // Style bits decide between one and several lines, wrapping and alignment, so the lines must
      // be rebuilt.
      e->layoutDirty = true;
      Redraw(e);
      return 0;
    case WM_GETDLGCODE: {
      // A multi-line edit takes Return (a new line) and the other keys, but
      // leaves Tab and Escape to the dialog: Tab moves on, Escape cancels.
      const auto* m = reinterpret_cast<const MSG*>(lp);
      const bool dialogKey = m && (((m->message == WM_KEYDOWN || m->message == WM_KEYUP) &&
                                    (m->wParam == VK_TAB || m->wParam == VK_ESCAPE)) ||
                                   (m->message == WM_CHAR && (m->wParam == u'\t' || m->wParam == 0x1B)));
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multi(e) && !dialogKey ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SETFOCUS:
      // Set first, because UpdateCaret ignores an edit without the focus. Layout then supplies the
      // height for the caret.
      e->focused = true;
      Layout(e);
      CreateCaret(hwnd, nullptr, 1, e->lineHeight);
      UpdateCaret(e);
      ShowCaret(hwnd);
      Redraw(e);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->tracking = false;
      DestroyCaret();
      Redraw(e);
      // Sent last, since the parent may destroy the edit in response and e is not used afterwards.
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, UINT(wp));
      return 0;
    case WM_CHAR:
      Char(hwnd, char16_t(wp));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(e = Get(hwnd))) return 0;
      int idx = IndexFromPoint(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      e->caret = idx;
      // A click with Shift leaves the anchor in place and so extends the selection to the clicked
      // point.
      if (!(wp & MK_SHIFT)) e->anchor = idx;
      e->desiredX = -1;
      e->tracking = true;
      SetCapture(hwnd);
      SelectionChanged(e);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The button state in wParam is tested as well, so a release that went unnoticed does not
      // leave the mouse selecting.
      if (e->tracking && (wp & MK_LBUTTON)) {
        int idx = IndexFromPoint(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (idx != e->caret) {
          e->caret = idx;
          SelectionChanged(e);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      e->tracking = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(e = Get(hwnd))) return 0;
      int idx = IndexFromPoint(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      int a = idx, b = idx;
      if (Len(e) > 0) {
        // Past the end the last character decides what is selected. The selection then grows both
        // ways over characters of the same kind: at index 5 in "foo bar" it becomes 4 to 7, and on
        // a gap it takes the spaces.
        if (a == Len(e)) --a;
        bool delim = IsDelim(e->text[std::size_t(a)]);
        while (a > 0 && IsDelim(e->text[std::size_t(a - 1)]) == delim) --a;
        b = std::max(b, a);
        while (b < Len(e) && IsDelim(e->text[std::size_t(b)]) == delim) ++b;
      }
      SetSelection(e, a, b);
      return 0;
    }
    case WM_RBUTTONDOWN:
      e->rightDown = true;
      return 0;
    case WM_RBUTTONUP:
      // A release counts only if the press was seen here, so a button pressed elsewhere and let go
      // over the edit opens no menu.
      if (e->rightDown) {
        e->rightDown = false;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd, &p);
        // Sent as a message instead of calling ShowContextMenu, so a procedure placed in front of
        // this one can show its own menu. The coordinates are screen coordinates by then.
        SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MakePointLParam(p.x, p.y));
      }
      return 0;
    case WM_CONTEXTMENU: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // (-1, -1) stands for a request from the keyboard, which has no mouse position, so the menu
      // opens at the caret.
      if (p.x == -1 && p.y == -1) {
        p = PosOf(e, e->caret);
        ClientToScreen(hwnd, &p);
      }
      ShowContextMenu(hwnd, p);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (Multi(e)) {
        // A wheel notch is 120, so it scrolls three lines; turning forward is positive and moves
        // up, hence the minus sign.
        int lines = -GET_WHEEL_DELTA_WPARAM(wp) / 40;
        Layout(e);
        // Stops with the last page filled: 20 lines with 5 visible allow a first line of 15 at
        // most.
        e->firstLine = std::clamp(e->firstLine + lines, 0, std::max(0, int(e->lines.size()) - VisibleLines(e)));
        UpdateCaret(e);
        Redraw(e);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETCURSOR:
      if (LOWORD(std::uintptr_t(lp)) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CUT: Cut(hwnd); return 0;
    case WM_COPY: Copy(e); return 0;
    case WM_PASTE: Paste(hwnd); return 0;
    case WM_CLEAR: Clear(hwnd); return 0;
    case WM_UNDO:
    case EM_UNDO: return Undo(hwnd);
    case EM_CANUNDO: return e->hasUndo;
    case EM_EMPTYUNDOBUFFER:
      e->hasUndo = false;
      e->typing = false;
      return 0;
    case EM_GETSEL: {
      if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(SelMin(e));
      if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(SelMax(e));
      // The packed result has 16 bits per end, so larger indexes are reported as 65535; the
      // pointers receive the full values.
      return MAKELRESULT(std::min(SelMin(e), 0xFFFF), std::min(SelMax(e), 0xFFFF));
    }
    case EM_SETSEL: {
      int a = int(wp), b = int(lp);
      // -1 as the start removes the selection; -1 as the end means the end.
      if (a < 0) {
        SetSelection(e, e->caret, e->caret);
        return 0;
      }
      if (b < 0) b = Len(e);
      // Unlike SetSelection this does not scroll to the caret; a caller that wants that sends
      // EM_SCROLLCARET. The start may exceed the end, and then the caret is at the front.
      e->anchor = Snap(e, a);
      e->caret = Snap(e, b);
      e->desiredX = -1;
      e->typing = false;
      UpdateCaret(e);
      Redraw(e);
      return 0;
    }
    case EM_REPLACESEL: {
      auto* s = reinterpret_cast<LPCWSTR>(lp);
      std::u16string t = s ? std::u16string(s) : std::u16string();
      if (!Multi(e)) {
        std::size_t cut = t.find_first_of(u"\r\n");
        if (cut != std::u16string::npos) t.resize(cut);
      }
      // Programmatic replacement ignores the user's limit, as on the platform.
      int oldLimit = e->limit;
      // The limit is raised just for this call and restored if the edit survives the
      // notifications. wParam decides whether the replacement can be undone.
      e->limit = 0x7FFFFFFE;
      ReplaceSelection(hwnd, t, false, wp != 0);
      if ((e = Get(hwnd))) e->limit = oldLimit;
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollCaret(e);
      UpdateCaret(e);
      Redraw(e);
      return TRUE;
    case EM_GETRECT:
      Layout(e);
      if (auto* rc = reinterpret_cast<RECT*>(lp)) *rc = e->fmt;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP: {
      auto* rc = reinterpret_cast<const RECT*>(lp);
      if (rc) {
        e->fmt = *rc;
        if (e->fmt.right < e->fmt.left) e->fmt.right = e->fmt.left;
        if (e->fmt.bottom < e->fmt.top) e->fmt.bottom = e->fmt.top;
        // Keeps Layout from replacing the rectangle with the default one, so it also survives a
        // resize. A null pointer goes back to the computed rectangle.
        e->fmtSet = true;
      } else {
        e->fmtSet = false;
      }
      e->layoutDirty = true;
      ScrollCaret(e);
      UpdateCaret(e);
      if (msg == EM_SETRECT) Redraw(e);
      return 0;
    }
    case EM_SETMARGINS: {
      int left = LOWORD(std::uintptr_t(lp)), right = HIWORD(std::uintptr_t(lp));
      if (wp == EC_USEFONTINFO) {
        FontDC dc(e);
        TEXTMETRICW tm{};
        // Half the average character width serves as both margins, or 2 pixels if the font cannot
        // be measured.
        int m = (dc.get() && GetTextMetricsW(dc.get(), &tm)) ? int(tm.tmAveCharWidth / 2) : 2;
        left = right = m;
        wp = EC_LEFTMARGIN | EC_RIGHTMARGIN;
      }
      if (wp & EC_LEFTMARGIN) e->marginLeft = left;
      if (wp & EC_RIGHTMARGIN) e->marginRight = right;
      // Margins act through the default rectangle, so a rectangle fixed by EM_SETRECT is given up
      // here.
      e->fmtSet = false;
      e->layoutDirty = true;
      ScrollCaret(e);
      UpdateCaret(e);
      Redraw(e);
      return 0;
    }
    case EM_GETMARGINS: return MAKELRESULT(e->marginLeft, e->marginRight);
    case EM_LIMITTEXT:
      // Zero lifts the limit to the largest value used here; bigger requests are clamped so that
      // they fit the int.
      e->limit = wp == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(wp, 0x7FFFFFFE));
      return 0;
    case EM_GETLIMITTEXT: return e->limit;
    case EM_SETREADONLY: {
      LONG st = GetWindowLongW(hwnd, GWL_STYLE);
      SetWindowLongW(hwnd, GWL_STYLE, wp ? (st | LONG(ES_READONLY)) : (st & ~LONG(ES_READONLY)));
      // Changing the style can send messages, so the edit is looked up again.
      if ((e = Get(hwnd))) Redraw(e);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      // The mask is what drawing and copying look at; the style bit is kept in step with it.
      // Masked and clear text differ in width, so the layout is rebuilt.
      e->mask = char16_t(wp);
      LONG st = GetWindowLongW(hwnd, GWL_STYLE);
      SetWindowLongW(hwnd, GWL_STYLE, wp ? (st | LONG(ES_PASSWORD)) : (st & ~LONG(ES_PASSWORD)));
      if ((e = Get(hwnd))) {
        e->layoutDirty = true;
        ScrollCaret(e);
        UpdateCaret(e);
        Redraw(e);
      }
      return 0;
    }
    case EM_GETPASSWORDCHAR: return e->mask;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY:
      e->modified = wp != 0;
      return 0;
    case EM_GETLINECOUNT:
      Layout(e);
      return LRESULT(e->lines.size());
    case EM_GETFIRSTVISIBLELINE: return Multi(e) ? e->firstLine : 0;
    case EM_LINEINDEX: {
      Layout(e);
      // A negative number asks for the line with the caret, and a line past the end gives -1.
      int li = int(wp) < 0 ? LineOf(e, e->caret) : int(wp);
      return li < int(e->lines.size()) ? e->lines[std::size_t(li)].start : -1;
    }
    case EM_LINEFROMCHAR: {
      int idx = int(wp) < 0 ? SelMin(e) : int(wp);
      return LineOf(e, std::min(idx, Len(e)));
    }
    case EM_LINELENGTH: {
      Layout(e);
      int idx = int(wp);
      if (idx < 0) return 0;
      // wParam is a character index, not a line number, and the length leaves out the line break.
      const Line& l = e->lines[std::size_t(LineOf(e, std::min(idx, Len(e))))];
      return l.end - l.start;
    }
    case EM_GETLINE: {
      Layout(e);
      auto* buf = reinterpret_cast<LPWSTR>(lp);
      int li = Multi(e) ? int(wp) : 0;
      if (!buf || li < 0 || li >= int(e->lines.size())) return 0;
      const Line& l = e->lines[std::size_t(li)];
      // The first word of the buffer gives its size; no terminator is added.
      int room = int(*reinterpret_cast<const WORD*>(buf));
      // The size has to be read before the copy below overwrites that first word.
      int n = std::min(room, l.end - l.start);
      std::copy_n(e->text.data() + l.start, n, buf);
      return n;
    }
    case EM_LINESCROLL:
      if (!Multi(e)) return FALSE;
      Layout(e);
      // Lets the last line reach the top, further than the wheel goes. The caret keeps its index
      // and may scroll out of view.
      e->firstLine = std::clamp(e->firstLine + int(lp), 0, std::max(0, int(e->lines.size()) - 1));
      UpdateCaret(e);
      Redraw(e);
      return TRUE;
    case EM_SCROLL: {
      if (!Multi(e)) return 0;
      Layout(e);
      int before = e->firstLine, d = 0;
      switch (wp) {
        case kLineUp: d = -1; break;
        case kLineDown: d = 1; break;
        case kPageUp: d = -VisibleLines(e); break;
        case kPageDown: d = VisibleLines(e); break;
        default: return 0;
      }
      e->firstLine = std::clamp(e->firstLine + d, 0, std::max(0, int(e->lines.size()) - 1));
      UpdateCaret(e);
      Redraw(e);
      return MAKELRESULT(e->firstLine - before, TRUE);
    }
    case EM_POSFROMCHAR: {
      int idx = int(wp);
      // The index just past the last character is accepted and gives the place where the caret
      // stands at the end.
      if (idx < 0 || idx > Len(e)) return -1;
      POINT p = PosOf(e, idx);
      return MAKELRESULT(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
    }
    case EM_CHARFROMPOS: {
      int idx = IndexFromPoint(e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      // The character index goes in the low word and its line in the high word, each capped at
      // 65535.
      return MAKELRESULT(std::min(idx, 0xFFFF), std::min(LineOf(e, idx), 0xFFFF));
    }
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

WNDPROC RegisterEditClass() {
  // CS_DBLCLKS is needed for the word selection in WM_LBUTTONDBLCLK. Calling this again finds the
  // class already registered and still returns the procedure.
  RegisterControlClass(u"Edit", &EditWndProc, CS_DBLCLKS);
  return &EditWndProc;
}

namespace {
// The class exists as soon as the library is loaded, as a system class does.
[[maybe_unused]] const WNDPROC kRegistered = RegisterEditClass();
}  // namespace

}  // namespace platform::controls

// CAutoFont: a font that remembers how it was described and carries a text
// colour. Every setter rebuilds the font from the changed description, so
// the handle always matches the getters.
#pragma once
#include "platform/mfc/mfc.h"

class CAutoFont : public CFont {
 public:
  // The host's default font (the system's GUI font description).
  CAutoFont();
  // The default font with another face; an empty face keeps the default.
  explicit CAutoFont(const CString& faceName);
  explicit CAutoFont(const LOGFONTW& lf);
  CAutoFont(const CAutoFont&) = delete;
  CAutoFont& operator=(const CAutoFont&) = delete;

  void SetLogFont(const LOGFONTW& lf);
  const LOGFONTW& GetLogFontRef() const { return lf_; }

  // Faces longer than the record holds are cut; an empty face is ignored.
  void SetFaceName(const CString& face);
  CString GetFaceName() const;
  // lfHeight as GDI takes it: below 0 the character height in pixels,
  // above 0 the cell height.
  void SetHeight(int height);
  int GetHeight() const { return lf_.lfHeight; }
  // 1..1000; anything else gives FW_NORMAL.
  void SetWeight(int weight);
  int GetWeight() const { return lf_.lfWeight; }
  void SetBold(bool bold) { SetWeight(bold ? FW_BOLD : FW_NORMAL); }
  bool GetBold() const { return lf_.lfWeight >= FW_SEMIBOLD; }
  void SetItalic(bool italic);
  bool GetItalic() const { return lf_.lfItalic != 0; }
  void SetUnderline(bool underline);
  bool GetUnderline() const { return lf_.lfUnderline != 0; }

  void SetFontColor(COLORREF color) { color_ = color; }
  COLORREF GetFontColor() const { return color_; }

 private:
  void Rebuild();

  LOGFONTW lf_{};
  COLORREF color_ = 0;
};

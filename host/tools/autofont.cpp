#include "host/tools/autofont.h"

#include <algorithm>

namespace {

LOGFONTW DefaultLogFont() {
  LOGFONTW lf{};
  if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) == int(sizeof lf) && lf.lfFaceName[0])
    return lf;
  lf = LOGFONTW{};
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Sans";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return lf;
}

}  // namespace

CAutoFont::CAutoFont() : lf_(DefaultLogFont()) { Rebuild(); }

CAutoFont::CAutoFont(const CString& faceName) : lf_(DefaultLogFont()) {
  SetFaceName(faceName);
  Rebuild();
}

CAutoFont::CAutoFont(const LOGFONTW& lf) : lf_(lf) {
  // A record from elsewhere may lack its terminator.
  lf_.lfFaceName[LF_FACESIZE - 1] = 0;
  Rebuild();
}

void CAutoFont::SetLogFont(const LOGFONTW& lf) {
  lf_ = lf;
  lf_.lfFaceName[LF_FACESIZE - 1] = 0;
  Rebuild();
}

void CAutoFont::SetFaceName(const CString& face) {
  if (face.IsEmpty()) return;
  const std::u16string& s = face.str();
  const std::size_t n = std::min<std::size_t>(s.size(), LF_FACESIZE - 1);
  std::copy_n(s.begin(), n, lf_.lfFaceName);
  lf_.lfFaceName[n] = 0;
  Rebuild();
}

CString CAutoFont::GetFaceName() const { return CString(lf_.lfFaceName); }

void CAutoFont::SetHeight(int height) {
  lf_.lfHeight = height;
  Rebuild();
}

void CAutoFont::SetWeight(int weight) {
  lf_.lfWeight = weight >= 1 && weight <= 1000 ? weight : FW_NORMAL;
  Rebuild();
}

void CAutoFont::SetItalic(bool italic) {
  lf_.lfItalic = italic ? 1 : 0;
  Rebuild();
}

void CAutoFont::SetUnderline(bool underline) {
  lf_.lfUnderline = underline ? 1 : 0;
  Rebuild();
}

// CreateFontIndirect on a font already holding a handle replaces it. A font
// selected into a DC at that moment keeps drawing with the old one until it
// is selected again, as with GDI.
void CAutoFont::Rebuild() { CreateFontIndirect(&lf_); }

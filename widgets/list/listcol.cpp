// CLuListCol: one `column` of a list — its header record, kind, cell
// defaults and style record, read once from mark-up; the label again on
// every language change.
#include "widgets/list/listcol.h"

#include "host/skin/qstringparser.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/skinpicture.h"
#include "widgets/kit/windowwidget.h"

// Turns one column's mark-up into the data its list works from: a column record, a kind, cell
// defaults and, for four of the kinds, a style record. preCreateControl reads all of it and must
// settle the kind before BuildStyle runs, since the record's class and the typed accessors both
// depend on it. LoadSkin later puts a picture into that record, and RefreshLanguage rereads the
// label alone. The style record and the combo choices belong to the column and are handed out as
// raw pointers, so the column has to outlive the cells that use them.
int CLuListCol::nameCounter = 0;

namespace {

// An absent type means a plain text column, while an unknown one becomes kOther, for which the
// list's SetCellValue stores no value at all.
CLuListCol::Kind KindOf(const CString& type) {
  using K = CLuListCol::Kind;
  if (type.IsEmpty()) return K::kText;
  if (type == u"edit") return K::kEdit;
  if (type == u"checkbox") return K::kCheckBox;
  if (type == u"combobox") return K::kCombo;
  if (type == u"image") return K::kImage;
  if (type == u"progress") return K::kProgress;
  return K::kOther;
}

// A fill from six attributes named `prefix` + method, colours, granularity
// and colouring; absent or empty ones keep the default.
void ReadFill(const CLuWidget& w, const char16_t* prefix, FillSpec& fill) {
  using namespace fettle::attr;
  const CString p = prefix;
  // Prefix "b" gives names such as "bcolor1", an empty prefix gives "color1". The joined string is
  // a temporary, so its GetString pointer holds only until the call it is passed to returns.
  auto name = [&p](const char16_t* rest) { return p + rest; };
  IntIfSet(w, name(u"drawmethod").GetString(), fill.method);
  ColorIfSet(w, name(u"color1").GetString(), fill.color1);
  ColorIfSet(w, name(u"color2").GetString(), fill.color2);
  ColorIfSet(w, name(u"color3").GetString(), fill.color3);
  int n = 0;
  // Only the low byte is kept, so 300 becomes 44 and -1 becomes 255.
  if (IntIfSet(w, name(u"granularity").GetString(), n)) fill.granularity = BYTE(n & 0xFF);
  if (IntIfSet(w, name(u"coloring").GetString(), n)) fill.colouring = BYTE(n & 0xFF);
}

}  // namespace

CLuListCol::CLuListCol() = default;

CLuListCol::~CLuListCol() { FreeStyle(); }

const char16_t* const* CLuListCol::AttributesRead() const {
  static const char16_t* const names[] = {
      u"label", u"align", u"headimage", u"type", u"bold", u"underline", u"text-color", u"image", u"list",
      u"comboheight", u"defindex", u"comment", u"defimage", u"nullimage", u"imagewidth", u"imageheight",
      u"bdrawmethod", u"bcolor1", u"bcolor2", u"bcolor3", u"bgranularity", u"bcoloring", u"drawmethod",
      u"color1", u"color2", u"color3", u"granularity", u"coloring", nullptr,
  };
  return names;
}

// The cast relies on BuildStyle having picked the record's class from kind_. The result is null
// for another kind, and also while no record has been built.
CheckColumnStyle* CLuListCol::CheckStyle() const {
  return kind_ == Kind::kCheckBox ? static_cast<CheckColumnStyle*>(style.get()) : nullptr;
}
ComboColumnStyle* CLuListCol::ComboStyle() const {
  return kind_ == Kind::kCombo ? static_cast<ComboColumnStyle*>(style.get()) : nullptr;
}
ImageColumnStyle* CLuListCol::ImageStyle() const {
  return kind_ == Kind::kImage ? static_cast<ImageColumnStyle*>(style.get()) : nullptr;
}
ProgressColumnStyle* CLuListCol::ProgressStyle() const {
  return kind_ == Kind::kProgress ? static_cast<ProgressColumnStyle*>(style.get()) : nullptr;
}

int CLuListCol::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  if (id.IsEmpty()) {
    id.Format(u"%s%d", u"_column_", nameCounter);
    ++nameCounter;
  }
  styleClass = u"";
  headImage = Get(u"headimage", true);
  const CString align = Get(u"align", true);
  int format = LVCFMT_LEFT;
  if (align == u"center") format = LVCFMT_CENTER;
  else if (align == u"right") format = LVCFMT_RIGHT;
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM | LVCF_IMAGE | LVCF_ORDER;
  column.fmt = format;
  ReadLabel();
  // A zero or negative width becomes 100; the list applies the same rule again when it inserts the
  // column.
  column.cx = width > 0 ? width : 100;
  type = Get(u"type", true);
  kind_ = KindOf(type);
  BuildStyle();
  bold = IsTrue(*this, u"bold");
  underline = IsTrue(*this, u"underline");
  hasTextColor = ColorIfSet(*this, u"text-color", textColor);
  return 0;
}

void CLuListCol::ReadLabel() {
  label = Get(u"label");
  // The record borrows the label's buffer, so pointer and length must be set again after every
  // assignment to label, or the pointer could dangle.
  column.pszText = const_cast<LPWSTR>(label.GetString());
  column.cchTextMax = label.GetLength();
}

void CLuListCol::BuildStyle() {
  using namespace fettle::attr;
  // Starting from nothing keeps a second run from appending its choices to the earlier ones.
  FreeStyle();
  switch (kind_) {
    case Kind::kCheckBox:
      style = std::make_unique<CheckColumnStyle>();
      // A check-box column's header item starts unchecked (image 1).
      column.iImage = 1;
      break;
    case Kind::kCombo: {
      auto combo = std::make_unique<ComboColumnStyle>();
      const CQStringParser items(Get(u"list"), u',');
      for (int f = 1; f <= items.GetCount(); ++f) {
        const CString item = items.GetField(f);
        // Empty entries are dropped and indexes count the kept ones: in "red,,blue", index 1 is
        // blue.
        if (!item.IsEmpty()) comboItems_.push_back(item);
      }
      combo->items = &comboItems_;
      int rows = 0;
      IntIfSet(*this, u"comboheight", rows);
      combo->rows = rows > 0 ? rows : 8;
      IntIfSet(*this, u"defindex", combo->defaultIndex);
      style = std::move(combo);
      break;
    }
    case Kind::kImage: {
      auto image = std::make_unique<ImageColumnStyle>();
      IntIfSet(*this, u"comment", image->textMode);
      image->defaultImage = Get(u"defimage", true);
      image->missingImage = Get(u"nullimage", true);
      image->imageWidth = 50;
      image->imageHeight = 50;
      IntIfSet(*this, u"imagewidth", image->imageWidth);
      IntIfSet(*this, u"imageheight", image->imageHeight);
      style = std::move(image);
      break;
    }
    case Kind::kProgress: {
      auto progress = std::make_unique<ProgressColumnStyle>();
      progress->background = {1, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 10, 10};
      progress->bar = {2, RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), 10, 10};
      ReadFill(*this, u"b", progress->background);
      ReadFill(*this, u"", progress->bar);
      style = std::move(progress);
      break;
    }
    default:
      break;
  }
}

void CLuListCol::FreeStyle() {
  // The combo record points at comboItems_, so the record goes before the choices are emptied.
  style.reset();
  comboItems_.clear();
}

int CLuListCol::LoadSkin(bool reloadImages, bool skinnedLook) {
  CLuWidget::LoadSkin(reloadImages, skinnedLook);
  if (!fettle::attr::Present(*this, u"image")) return 0;
  const CString file = fettle::SkinFile(Get(u"image"));
  // Check-box and combo columns are the two kinds with a picture to fill here; for the others the
  // attribute has no effect.
  CxImage* target = nullptr;
  if (CheckColumnStyle* check = CheckStyle()) target = &check->checkImage;
  else if (ComboColumnStyle* combo = ComboStyle()) target = &combo->arrowImage;
  if (!target) return 0;
  if (!fettle::LoadSkinPicture(*target, file) && !Get(u"image").IsEmpty()) fettle::WarnUnreadablePicture(*this, file);
  return 0;
}

int CLuListCol::RefreshLanguage() {
  CLuWidget::RefreshLanguage();
  // This changes the column's own record only. The list still has to pass the text on with
  // SetColumn, as CLuListCtrl::RefreshLanguage does.
  ReadLabel();
  return 0;
}

// The host's widget base: the second base of every widget. The plug-in and
// the host hold only this sub-object's address.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/base.h"

namespace lumen {
// Limits of positions and sizes in pixels; a value beyond them is replaced
// by the nearest limit, with a warning naming the page's file and line.
inline constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767;
inline constexpr int kMaxExtent = 8192;  // width and height of a window or widget
}  // namespace lumen

class CRgn;
class CDC;
class CAutoFont;
class CLuWindow;
class JSObject;

class CLuWidget {
 public:
  CLuWidget();
  // Slot order matters to nobody but readers: it follows the original table.
  virtual ~CLuWidget();                                        // 0
  virtual void* getwindow();                                   // 1: the widget's CWnd*, or null
  virtual CLuWindow* getContainWindow();                       // 2: the page's window widget
  virtual CLuWidget* getRootWindow();                          // 3
  virtual int preCreateControl();                              // 4
  virtual int CreateControl();                                 // 5
  virtual int CreateChildControl();                            // 6
  virtual int DoLayout();                                      // 7
  virtual int CalculateLayout();                               // 8
  virtual int LoadScript();                                    // 9
  virtual int LoadSkin();                                      // 10
  virtual int LoadSkin(bool reloadImages, bool skinnedLook);   // 11
  virtual int RefreshLanguage();                               // 12
  virtual int CreateScriptObject();                            // 13
  virtual void setScriptObject(JSObject* obj);                 // 14
  virtual JSObject* getScriptObject();                         // 15
  virtual CRgn* getInvalidateRgn();                            // 16
  virtual CDC* getBackDC();                                    // 17
  // 18: the names of the attributes this kind of widget reads besides the
  // ones every widget reads (CommonAttributes()), ending with a null entry;
  // null (the default) when the widget does not say, and the page is then
  // checked against every attribute the host knows any widget reads.
  virtual const char16_t* const* AttributesRead() const;

  // Attributes: Get never fails; "" when absent. Without `raw` the value is
  // a language key: its text in the current language when the table has
  // the key, else the value as written. The page's structure (id, left,
  // top, width, height, visible, enabled) and event handler names (on...)
  // are always read as written.
  CString Get(const CString& name, bool raw = false) const;
  bool find_Properties(const CString& name) const;
  void Put(const CString& name, const CString& value);
  const std::vector<std::pair<CString, CString>>& Attributes() const { return attributes_; }

  int GetChildCount() const { return int(children_.size()); }
  CLuWidget* GetChild(int index) const;
  // Takes ownership (host-built trees); the child's parent is set.
  void AddChild(CLuWidget* child);
  // Detaches without deleting (a child being destroyed on its own).
  void RemoveChild(CLuWidget* child);

  UINT getID() const { return controlId; }
  int getTop() const { return top; }
  void SetTop(int t) { top = t; }
  int getWidth() const { return width; }
  void InitFontObject(CAutoFont* font);

  // The tag this widget was made from ("" for script-created widgets).
  CString tag;
  int sourceLine = 0;

  UINT controlId = 0;
  CString id;
  int width = 0, height = 0, left = 0, top = 0;
  int layoutWidth = 0, layoutHeight = 0;
  CString styleClass;
  JSObject* scriptObject = nullptr;
  CLuWidget* parent = nullptr;
  bool ownedByScript = false;
  bool visible = true;
  bool enabled = true;
  int menuMarker = -1;
  CRgn* invalidRgn = nullptr;
  bool isContainer = false;  // set by containers in preCreateControl

 private:
  std::vector<std::pair<CString, CString>> attributes_;
  std::vector<CLuWidget*> children_;  // owned when the host built them
};

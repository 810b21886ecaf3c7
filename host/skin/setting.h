// The host's settings: where the skins, the language tables and the program
// live, and which skin and language are current. lumen sets them from its
// command line; widgets only read them.
#pragma once
#include "platform/base/cstring.h"

class CSetting {
 public:
  // The skin root folder: the one given with setSkinRoot, else the page
  // folder + "/skins".
  CString getSkinPath() const;
  // The current skin's folder name under the root ("default").
  CString getSkinName() const { return skinName_; }
  // getSkinPath() + "/" + getSkinName().
  CString getSkinFolder() const { return getSkinPath() + u"/" + skinName_; }
  // The folder of the running program (from /proc/self/exe), no trailing '/'.
  CString getExePath() const;
  // The page's folder ("." until a page is opened).
  CString getPagePath() const { return pagePath_; }
  // The language code ("en") and the folder of the <code>.lang files: the one
  // given with setLangPath, else the page folder + "/lang".
  CString getLanguage() const { return language_; }
  CString getLangPath() const;

  // An empty value restores the default.
  void setSkinRoot(const CString& folder) { skinRoot_ = folder; }
  void setSkinName(const CString& name) { skinName_ = name.IsEmpty() ? CString(u"default") : name; }
  void setLanguage(const CString& code) { language_ = code.IsEmpty() ? CString(u"en") : code; }
  void setLangPath(const CString& folder) { langPath_ = folder; }
  void setPagePath(const CString& folder) { pagePath_ = folder.IsEmpty() ? CString(u".") : folder; }
  // Back to every default.
  void reset() { *this = CSetting(); }

 private:
  CString skinRoot_, langPath_;
  CString skinName_ = u"default";
  CString language_ = u"en";
  CString pagePath_ = u".";
};

// Never null: points at the host's one settings object.
extern CSetting* g_Setting;

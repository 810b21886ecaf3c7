// Runs a page's automation: each action is fed through the message loop, so
// actions keep running while a modal loop (a menu, a drag) is open.
#pragma once
#include <string>
#include <vector>

#include "apps/lumen/actions.h"
#include "platform/base/base.h"

namespace lumen {

class Page;

enum ExitStatus { kExitOk = 0, kExitExpectFailed = 1, kExitUnreadable = 2 };

class Runner {
 public:
  Runner(Page& page, bool headless) : page_(page), headless_(headless) {}

  // Runs the actions (and the final screenshot, when asked), then ends the
  // message loop; returns the exit status.
  int Run(const std::vector<Action>& actions, const std::string& actionsFile, const std::string& finalShot);
  // Without actions: shows the page until its window closes (or takes the
  // screenshot and ends).
  int Show(const std::string& finalShot);

 private:
  bool Step(const Action& a);  // false when the run must end
  bool PageClosed() const;
  POINT ToScreen(int x, int y) const;
  void Wait(int ms);
  bool Shot(const std::string& file, bool screen);
  // Drops the data at the client point; remembers the effect for `dropped`.
  void Drop(int x, int y, const std::vector<std::u16string>* files, const std::u16string* text);

  Page& page_;
  bool headless_;
  std::string file_;
  int status_ = kExitOk;
  std::vector<std::u16string> dropFormats_;  // registered formats the next drop carries too
  unsigned lastDropEffect_ = 0;
  bool dropped_ = false;  // a drop has happened
};

}  // namespace lumen

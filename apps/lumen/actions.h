// lumen's automation scripts: one action a line, '#' starts a comment.
#pragma once
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace lumen {

enum class ActionKind {
  Move, Down, Up, Click, DblClick, Wheel, Key, KeyDown, KeyUp, Type, Wait, Eval, Expect, Shot, Drop, Lang, Skin, Resize,
  DropText, DropFormat, Dropped,
};

struct KeyChord {
  UINT vk = 0;
  bool ctrl = false, shift = false, alt = false;
};

struct Action {
  ActionKind kind{};
  int line = 0;           // in the automation file
  std::string source;     // the line as written, for messages
  int x = 0, y = 0;       // a point; resize: the client width and height
  bool right = false;     // down/up/click: the right button
  int delta = 0;          // wheel
  KeyChord key;           // key, keydown, keyup
  std::string text;       // type, eval, expect: the rest of the line; shot: the file; lang, skin,
                          // dropformat: the name; droptext: the text, escapes decoded; dropped: the effect
  bool screen = false;    // shot ... screen
  int ms = 0;             // wait
  std::vector<std::string> paths;  // drop, as written (quotes removed)
};

// Parses `text`; on the first bad line returns false with `error` as
// "FILE:LINE: message".
bool ParseActions(const std::string& text, const std::string& fileName, std::vector<Action>& out,
                  std::string& error);

// Words separated by blanks; a word in double quotes may hold blanks, and
// inside quotes \" is a quote and \\ a backslash. False (with `error`)
// for a quote that does not close.
bool SplitQuoted(const std::string& text, std::vector<std::string>& out, std::string& error);

// "ctrl+shift+F5" → the chord; false for a name that is not a key.
bool ParseKeyName(const std::string& name, KeyChord& out);

}  // namespace lumen

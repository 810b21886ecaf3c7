// lumen's automation scripts: one action a line, '#' starts a comment.
#pragma once
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace lumen {

enum class ActionKind {
  Move, Down, Up, Click, DblClick, Wheel, Key, KeyDown, KeyUp, Type, Wait, Eval, Expect, Shot, Drop, Lang, Skin, Resize,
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
  std::string text;       // type, eval, expect: the rest of the line; shot: the file; lang, skin: the name
  bool screen = false;    // shot ... screen
  int ms = 0;             // wait
  std::vector<std::string> paths;  // drop
};

// Parses `text`; on the first bad line returns false with `error` as
// "FILE:LINE: message".
bool ParseActions(const std::string& text, const std::string& fileName, std::vector<Action>& out,
                  std::string& error);

// "ctrl+shift+F5" → the chord; false for a name that is not a key.
bool ParseKeyName(const std::string& name, KeyChord& out);

}  // namespace lumen

// What a container needs of a check box or radio in another folder: its
// state and whether it is a radio (a group selects among its radios).
#pragma once

namespace fettle {

class CheckWidget {
 public:
  virtual bool IsRadio() const = 0;
  virtual int CheckState() = 0;
  virtual void SetCheckState(int state) = 0;

 protected:
  ~CheckWidget() = default;
};

}  // namespace fettle

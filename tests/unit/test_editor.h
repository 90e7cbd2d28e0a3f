#pragma once
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "screen/key.h"
#include "screen/scripted_device.h"

namespace tarvo::testing {

// A fresh editor on a scripted keyboard, as every unit test starts.
struct TestEditor {
  std::unique_ptr<Editor> ed = std::make_unique<Editor>();
  ScriptedDevice device;

  explicit TestEditor(std::vector<Key> keys = {}) : device(std::move(keys)) {
    ed->console.device = &device;
  }
  Editor& operator*() { return *ed; }
  Editor* operator->() { return ed.get(); }
  Console& con() { return ed->console; }
  void type(const std::string& text) {
    for (char c : text) device.push(c);
  }
  void key(Key k) { device.push(k); }
  std::string row(int r, int first = 1, int last = 80) const {
    return rowText(ed->console, r, first, last);
  }
};

}  // namespace tarvo::testing

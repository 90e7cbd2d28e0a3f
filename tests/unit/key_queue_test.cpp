#include "screen/key_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace tarvo {
namespace {

// Random pushes at both ends, takes and cuts, long enough for the ring to wrap and grow while
// wrapped many times: it must always hold what a deque holds, in the same order.
TEST(KeyQueue, KeepsOrderThroughWrapsAndGrowth) {
  std::mt19937 random(27);
  KeyQueue queue;
  std::deque<Key> model;
  for (int step = 0; step < 20000; ++step) {
    const Key key = Key::ordinary(static_cast<int>(random() % 256));
    const unsigned what = random() % 10;
    if (what < 5) {
      queue.push_back(key);
      model.push_back(key);
    } else if (what == 5) {
      queue.push_front(key);
      model.push_front(key);
    } else if (what < 9 && !model.empty()) {
      ASSERT_EQ(queue.front(), model.front());
      queue.pop_front();
      model.pop_front();
    } else if (!model.empty()) {
      const std::size_t keep = random() % model.size();
      queue.truncate(keep);
      model.resize(keep);
    }
    ASSERT_EQ(queue.size(), model.size()) << "step " << step;
    if (step % 97 == 0) {
      ASSERT_EQ(std::vector<Key>(queue.begin(), queue.end()),
                std::vector<Key>(model.begin(), model.end()));
      for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(queue[i], model[i]);
    }
  }
  queue.clear();
  EXPECT_TRUE(queue.empty());
  queue.push_front(Key('x'));
  EXPECT_EQ(queue.front(), Key('x'));
}

// A paste of many thousands of keys arrives before any is taken.
TEST(KeyQueue, HoldsALongBurst) {
  KeyQueue queue;
  for (int i = 0; i < 70000; ++i) queue.push_back(Key::ordinary(i % 256));
  ASSERT_EQ(queue.size(), 70000u);
  for (int i = 0; i < 70000; ++i) {
    ASSERT_EQ(queue.front(), Key::ordinary(i % 256));
    queue.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

// A copy holds the same keys in a ring of its own, whether they sat in the queue or on the heap.
TEST(KeyQueue, CopyOwnsItsKeys) {
  for (int count : {3, 40}) {
    KeyQueue queue;
    for (int i = 0; i < count; ++i) queue.push_back(Key::ordinary('a' + i % 26));
    queue.pop_front();
    KeyQueue copy(queue);
    KeyQueue assigned;
    assigned.push_back(Key('z'));
    assigned = queue;
    queue.clear();
    queue.push_back(Key('q'));
    // Equal to a queue whose ring starts elsewhere; unequal to one that differs.
    KeyQueue shifted;
    shifted.push_back(Key('z'));
    shifted.pop_front();
    for (Key key : copy) shifted.push_back(key);
    EXPECT_TRUE(copy == shifted);
    EXPECT_TRUE(copy == assigned);
    EXPECT_FALSE(copy == queue);
    for (const KeyQueue* q : {&copy, &assigned}) {
      ASSERT_EQ(q->size(), static_cast<std::size_t>(count - 1)) << count;
      EXPECT_EQ(q->front(), Key('b'));
      EXPECT_EQ((*q)[q->size() - 1], Key::ordinary('a' + (count - 1) % 26));
    }
  }
}

}  // namespace
}  // namespace tarvo

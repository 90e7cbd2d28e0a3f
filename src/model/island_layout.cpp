// One island's rooms on a grid: as many of their links as the search finds drawn as lines
// between neighbours. Greedy placement from several roots, the breadth-first layout from every
// room as the floor it must beat, then moves and swaps while the stubs fall.
#include "model/island_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/layout_maths.h"
#include "model/room_table.h"

namespace tarvo {
namespace {

constexpr int stepX(Direction d) {
  return d == Direction::West ? -1 : d == Direction::East ? 1 : 0;
}
constexpr int stepY(Direction d) {
  return d == Direction::North ? -1 : d == Direction::South ? 1 : 0;
}

// Each way of placing runs from this many rooms times the island's size at most: every room of
// a small island is a root, an even spread of them for a large one; so that a level of 300
// rooms is laid out in about a millisecond.
constexpr int RootBudget = 1500;
constexpr int ImprovePasses = 8;
constexpr int AnnealSteps = 4000;
constexpr int AnnealStepsPerRoom = 600;
// The cells a room's links want: four of its own, and a few of the links to it.
constexpr int MaxWanted = 12;

struct InLink {
  int from;
  Direction way;  // the way out of from
};

struct Layout {
  std::vector<int> x, y;  // by room of the island; Unplaced when not placed
  int stubs = 0;
  int area = 0;
};

// Any number a grid's coordinate never is: they run from -n to n.
constexpr int Unplaced = std::numeric_limits<int>::min();

struct Wanted {
  std::array<std::pair<int, int>, MaxWanted> cells;
  std::size_t size = 0;
  void add(std::pair<int, int> cell) {
    if (size < cells.size()) cells[size++] = cell;
  }
  auto begin() const { return cells.begin(); }
  auto end() const { return cells.begin() + static_cast<std::ptrdiff_t>(size); }
};

class IslandSearch {
 public:
  IslandSearch(const MapModel& map, const std::vector<int>& rooms)
      : rooms_(rooms), n_(static_cast<int>(rooms.size())) {
    std::array<int, MaxRooms + 1> local;
    local.fill(-1);
    for (int i = 0; i < n_; ++i) local[rooms[i]] = i;
    DirectionTable<int> none;
    for (int& t : none) t = -1;
    out_.assign(n_, none);
    for (int i = 0; i < n_; ++i) {
      for (Direction w : FlatDirections) {
        const int target = map.rooms.link(rooms[i], w);
        if (!isRoomNumber(target) || local[target] < 0) continue;
        out_[i][w] = local[target];
        ++links_;
      }
    }
    // The links into each room in one array, in the order of the rooms they leave.
    inStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
    for (int i = 0; i < n_; ++i) {
      for (const int t : out_[i]) {
        if (t >= 0) ++inStart_[static_cast<std::size_t>(t) + 1];
      }
    }
    for (int i = 0; i < n_; ++i) inStart_[i + 1] += inStart_[i];
    inLinks_.resize(static_cast<std::size_t>(links_));
    std::vector<int> fill(inStart_.begin(), inStart_.end() - 1);
    for (int i = 0; i < n_; ++i) {
      for (Direction w : FlatDirections) {
        const int t = out_[i][w];
        if (t >= 0) inLinks_[static_cast<std::size_t>(fill[t]++)] = {i, w};
      }
    }
    // By room, where the cells its links want lie from the rooms at their other ends.
    wantStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
    for (int i = 0; i < n_; ++i) {
      std::size_t size = 0;
      auto add = [&](int partner, int dx, int dy) {
        if (size++ < MaxWanted) wants_.push_back({partner, dx, dy});
      };
      for (Direction w : FlatDirections) {
        const int t = out_[i][w];
        if (t >= 0 && t != i) add(t, -stepX(w), -stepY(w));
      }
      for (const InLink& l : into(i)) {
        if (l.from != i) add(l.from, stepX(l.way), stepY(l.way));
      }
      wantStart_[static_cast<std::size_t>(i) + 1] = static_cast<int>(wants_.size());
    }
    side_ = 2 * n_ + 5;
    stride_ = side_ + 2;
    std::vector<std::int16_t>& grid = emptyGrid();
    const std::size_t need = static_cast<std::size_t>(stride_) * stride_;
    if (grid.size() < need) grid.assign(need, -1);
    cells_ = grid.data();
    x_.assign(n_, Unplaced);
    y_.assign(n_, Unplaced);
  }

  ~IslandSearch() { clear(); }
  IslandSearch(const IslandSearch&) = delete;
  IslandSearch& operator=(const IslandSearch&) = delete;

  int size() const { return n_; }

  Layout greedyFrom(int root) {
    clear();
    place(root, 0, 0);
    for (auto& b : buckets_) b.clear();
    heads_.fill(0);
    pushCandidates(root);
    int placed = 1;
    while (placed < n_) {
      Candidate c;
      if (popBest(c)) {
        place(c.room, c.x, c.y);
      } else {
        c = fallback();
        place(c.room, c.x, c.y);
      }
      pushCandidates(c.room);
      ++placed;
    }
    return current();
  }

  Layout breadthFirstFrom(int root) {
    clear();
    std::vector<int> order{root};
    place(root, 0, 0);
    for (std::size_t next = 0; order.size() < static_cast<std::size_t>(n_); ++next) {
      if (next == order.size()) {
        const Candidate c = fallback();
        place(c.room, c.x, c.y);
        order.push_back(c.room);
      }
      const int from = order[next];
      for (Direction w : FlatDirections) {
        const int t = out_[from][w];
        if (t < 0 || x_[t] != Unplaced) continue;
        const int cx = x_[from] + stepX(w), cy = y_[from] + stepY(w);
        if (!free(cx, cy)) continue;
        place(t, cx, cy);
        order.push_back(t);
      }
      for (const InLink& l : into(from)) {
        const int t = l.from;
        if (x_[t] != Unplaced) continue;
        const int cx = x_[from] - stepX(l.way), cy = y_[from] - stepY(l.way);
        if (!free(cx, cy)) continue;
        place(t, cx, cy);
        order.push_back(t);
      }
    }
    return current();
  }

  void load(const Layout& layout) {
    clear();
    for (int i = 0; i < n_; ++i) place(i, layout.x[i], layout.y[i]);
  }

  // Moves of one room to a cell where one of its links would land, or swaps with the room
  // there, taken while they draw more lines.
  Layout improve() {
    descend();
    anneal();
    return current();
  }

  // A room that found no better cell is tried again only once a move has changed a cell its
  // trial reads (its own cell, the cells its links want, and their neighbours): untouched, it
  // would find none again, so skipping it gives the same layout in less time.
  void descend() {
    moves_.clear();
    triedAt_.assign(static_cast<std::size_t>(n_), -1);
    for (int pass = 0; pass < ImprovePasses; ++pass) {
      bool better = false;
      for (int i = 0; i < n_; ++i) {
        const Wanted cells = wantedCells(i);
        if (triedAt_[i] >= 0 && !touchedSince(i, cells, triedAt_[i])) continue;
        const int ix = x_[i], iy = y_[i];
        bool moved = false;
        for (const auto& [cx, cy] : cells) {
          if (cx == ix && cy == iy) continue;
          if (tryMove(i, cx, cy)) {
            moves_.push_back({ix, iy});
            moves_.push_back({cx, cy});
            moved = true;
            break;
          }
        }
        better = better || moved;
        triedAt_[i] = moved ? -1 : static_cast<int>(moves_.size());
      }
      if (!better) break;
    }
  }

  // Moves taken now and then even when they draw fewer lines, less and less often, so that the
  // search leaves a layout no single move improves; the best layout met is the one kept. The
  // same seed each time: the same map gives the same layout.
  void anneal() {
    const int steps = std::min(AnnealSteps, AnnealStepsPerRoom * n_);
    std::uint32_t seed = 0x9e3779b9u;
    auto next = [&seed] {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      return seed;
    };
    Layout best = current();
    int lines = links_ - best.stubs;
    // The best layout met, kept as its cells only: counting it again on every new best would
    // cost more than the search.
    std::vector<int> bestX = x_, bestY = y_;
    for (int step = 0; step < steps && best.stubs > 0; ++step) {
      const double heat = 1.5 * (1.0 - static_cast<double>(step) / steps) + 0.05;
      const int i = static_cast<int>(next() % static_cast<std::uint32_t>(n_));
      const auto count = static_cast<std::uint32_t>(wantStart_[i + 1] - wantStart_[i]);
      if (count == 0) continue;
      auto [cx, cy] = wantedCell(wantStart_[i] + static_cast<int>(next() % count));
      if (next() % 4 == 0) {
        const Direction w = FlatDirections[next() % 4];
        cx += stepX(w);
        cy += stepY(w);
      }
      if ((cx == x_[i] && cy == y_[i]) || !inGrid(cx, cy)) continue;
      const int j = at(cx, cy);
      const int before = linesOfPair(i, j);
      swapInto(i, j, cx, cy);
      const int gain = linesOfPair(i, j) - before;
      const double chance = static_cast<double>(next() % 1000000u) / 1000000.0;
      if (gain >= 0 || chance < layoutExp(gain / heat)) {
        lines += gain;
        if (links_ - lines < best.stubs) {
          best.stubs = links_ - lines;
          bestX = x_;
          bestY = y_;
        }
      } else {
        swapBack(i, j, cx, cy);
      }
    }
    best.x = std::move(bestX);
    best.y = std::move(bestY);
    load(best);
  }

  std::vector<GridPlace> places(const Layout& layout) const {
    const int minX = *std::min_element(layout.x.begin(), layout.x.end());
    const int minY = *std::min_element(layout.y.begin(), layout.y.end());
    std::vector<GridPlace> result;
    for (int i = 0; i < n_; ++i)
      result.push_back({rooms_[i], layout.x[i] - minX, layout.y[i] - minY});
    return result;
  }

 private:
  struct Candidate {
    int room = 0, x = 0, y = 0;
  };

  const std::vector<int>& rooms_;
  int n_;
  int links_ = 0;
  std::vector<DirectionTable<int>> out_;  // the room of the island each way leads to, or -1
  std::vector<int> inStart_;  // into room i: inLinks_[inStart_[i]] up to inStart_[i + 1]
  std::vector<InLink> inLinks_;
  struct Want {
    int partner, dx, dy;
  };
  std::vector<int> wantStart_;  // room i's: wants_[wantStart_[i]] up to wantStart_[i + 1]
  std::vector<Want> wants_;
  // The grid's cells, side_ by side_, inside a border of empty cells that lets a neighbour of
  // any cell be read without a bounds check.
  int side_ = 0;
  int stride_ = 0;
  std::int16_t* cells_ = nullptr;  // in emptyGrid(), which it leaves empty again

  // One grid for every search of the thread, all empty between searches: clearing a fresh one
  // for each island costs more than a small island's search.
  static std::vector<std::int16_t>& emptyGrid() {
    thread_local std::vector<std::int16_t> grid;
    return grid;
  }
  std::vector<int> x_, y_;
  std::pair<int, int> swappedFrom_{0, 0};
  // The cells that descend's moves changed, in order, and by room the count of them when its
  // last trial found nothing (-1: try it).
  std::vector<std::pair<int, int>> moves_;
  std::vector<int> triedAt_;
  // Candidates by the links they would draw, 1 to 8, first come first served within a score.
  std::array<std::vector<Candidate>, 9> buckets_;
  std::array<std::size_t, 9> heads_{};

  bool inGrid(int x, int y) const {
    const int h = side_ / 2;
    return x >= -h && y >= -h && x < side_ - h && y < side_ - h;
  }
  std::size_t cellIndex(int x, int y) const {
    const int h = side_ / 2 + 1;
    return static_cast<std::size_t>(y + h) * stride_ + static_cast<std::size_t>(x + h);
  }
  // The room at a cell of the grid or of its border, or -1.
  int near(int x, int y) const { return cells_[cellIndex(x, y)]; }

  struct InRange {
    const InLink* first;
    const InLink* last;
    const InLink* begin() const { return first; }
    const InLink* end() const { return last; }
  };
  InRange into(int i) const {
    return {inLinks_.data() + inStart_[static_cast<std::size_t>(i)],
            inLinks_.data() + inStart_[static_cast<std::size_t>(i) + 1]};
  }
  bool free(int x, int y) const { return inGrid(x, y) && cells_[cellIndex(x, y)] < 0; }
  int at(int x, int y) const { return inGrid(x, y) ? cells_[cellIndex(x, y)] : -1; }

  void place(int i, int x, int y) {
    x_[i] = x;
    y_[i] = y;
    cells_[cellIndex(x, y)] = static_cast<std::int16_t>(i);
  }
  void lift(int i) {
    cells_[cellIndex(x_[i], y_[i])] = -1;
    x_[i] = y_[i] = Unplaced;
  }
  void clear() {
    for (int i = 0; i < n_; ++i) {
      if (x_[i] != Unplaced) lift(i);
    }
  }

  // The links of room i, to and from placed rooms, that would be lines with i at x, y.
  int landing(int i, int x, int y) const {
    int lines = 0;
    for (Direction w : FlatDirections) {
      const int q = near(x + stepX(w), y + stepY(w));
      if (q < 0 || q == i) continue;
      lines += (out_[i][w] == q) + (out_[q][opposite(w)] == i);
    }
    return lines;
  }

  void push(int room, int x, int y) {
    if (!free(x, y)) return;
    const int score = landing(room, x, y);
    if (score > 0) buckets_[static_cast<std::size_t>(score)].push_back({room, x, y});
  }

  void pushCandidates(int p) {
    for (Direction w : FlatDirections) {
      const int t = out_[p][w];
      if (t >= 0 && x_[t] == Unplaced) push(t, x_[p] + stepX(w), y_[p] + stepY(w));
    }
    for (const InLink& l : into(p)) {
      if (x_[l.from] == Unplaced) push(l.from, x_[p] - stepX(l.way), y_[p] - stepY(l.way));
    }
  }

  bool popBest(Candidate& best) {
    for (int score = 8; score >= 1; --score) {
      auto& bucket = buckets_[static_cast<std::size_t>(score)];
      std::size_t& head = heads_[static_cast<std::size_t>(score)];
      while (head < bucket.size()) {
        const Candidate c = bucket[head++];
        if (x_[c.room] != Unplaced || !free(c.x, c.y)) continue;
        if (landing(c.room, c.x, c.y) != score) continue;  // a higher entry stands for it
        best = c;
        return true;
      }
    }
    return false;
  }

  // A room that no free cell draws a line for: the lowest one linked with a placed room, in
  // the free cell nearest to that room. Rooms that nothing links (handed over together by a
  // caller) go beside the first placed one.
  Candidate fallback() const {
    int loose = -1;
    for (int i = 0; i < n_; ++i) {
      if (x_[i] != Unplaced) continue;
      if (loose < 0) loose = i;
      int anchor = -1;
      for (Direction w : FlatDirections) {
        if (anchor < 0 && out_[i][w] >= 0 && x_[out_[i][w]] != Unplaced) anchor = out_[i][w];
      }
      for (const InLink& l : into(i)) {
        if (anchor < 0 && x_[l.from] != Unplaced) anchor = l.from;
      }
      if (anchor >= 0) return nearestFree(i, anchor);
    }
    for (int i = 0; i < n_; ++i) {
      if (x_[i] != Unplaced) return nearestFree(loose, i);
    }
    return {loose, 0, 0};
  }

  Candidate nearestFree(int room, int anchor) const {
    for (int r = 1; r < side_; ++r) {
      // The ring at distance r, from the top left clockwise.
      for (int k = -r; k <= r; ++k) {
        const int ring[4][2] = {{x_[anchor] + k, y_[anchor] - r},
                                {x_[anchor] + r, y_[anchor] + k},
                                {x_[anchor] - k, y_[anchor] + r},
                                {x_[anchor] - r, y_[anchor] - k}};
        for (const auto& cell : ring) {
          if (free(cell[0], cell[1])) return {room, cell[0], cell[1]};
        }
      }
    }
    return {room, 0, 0};  // never: the grid has room for every room many times over
  }

  Wanted wantedCells(int i) const {
    Wanted cells;
    for (int k = wantStart_[i]; k < wantStart_[i + 1]; ++k) cells.add(wantedCell(k));
    return cells;
  }
  std::pair<int, int> wantedCell(int k) const {
    const Want& w = wants_[static_cast<std::size_t>(k)];
    return {x_[w.partner] + w.dx, y_[w.partner] + w.dy};
  }

  // The lines that room i's links and the links to it draw where the rooms stand now: read
  // from its four neighbouring cells, which is cheaper than walking the links to it.
  int linesOf(int i) const { return landing(i, x_[i], y_[i]); }
  // The lines between i and j, which linesOf counts for both.
  int linesBetween(int i, int j) const {
    const int dx = x_[j] - x_[i], dy = y_[j] - y_[i];
    if (std::abs(dx) + std::abs(dy) != 1) return 0;
    for (Direction w : FlatDirections) {
      if (stepX(w) == dx && stepY(w) == dy) return (out_[i][w] == j) + (out_[j][opposite(w)] == i);
    }
    return 0;
  }
  int linesOfPair(int i, int j) const {
    return j < 0 ? linesOf(i) : linesOf(i) + linesOf(j) - linesBetween(i, j);
  }

  // Room i to cx, cy; the room j there, if any, to i's cell.
  void swapInto(int i, int j, int cx, int cy) {
    const int ix = x_[i], iy = y_[i];
    lift(i);
    if (j >= 0) {
      lift(j);
      place(j, ix, iy);
    }
    place(i, cx, cy);
    swappedFrom_ = {ix, iy};
  }
  void swapBack(int i, int j, int cx, int cy) {
    lift(i);
    if (j >= 0) {
      lift(j);
      place(j, cx, cy);
    }
    place(i, swappedFrom_.first, swappedFrom_.second);
  }

  // Whether a cell that a move changed since the mark lies on or beside i's cell or a cell
  // that i's links want.
  bool touchedSince(int i, const Wanted& cells, int mark) const {
    auto beside = [](int ax, int ay, int bx, int by) {
      return std::abs(ax - bx) + std::abs(ay - by) <= 1;
    };
    for (std::size_t k = static_cast<std::size_t>(mark); k < moves_.size(); ++k) {
      const auto [mx, my] = moves_[k];
      if (beside(mx, my, x_[i], y_[i])) return true;
      for (const auto& [cx, cy] : cells) {
        if (beside(mx, my, cx, cy)) return true;
      }
    }
    return false;
  }

  bool tryMove(int i, int cx, int cy) {
    if (!inGrid(cx, cy)) return false;
    const int j = at(cx, cy);
    const int before = linesOfPair(i, j);
    swapInto(i, j, cx, cy);
    if (linesOfPair(i, j) > before) return true;
    swapBack(i, j, cx, cy);
    return false;
  }

  Layout current() const {
    Layout l{x_, y_, 0, 0};
    int lines = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < n_; ++i) {
      lines += linesOfOut(i);
      if (i == 0 || x_[i] < minX) minX = x_[i];
      if (i == 0 || x_[i] > maxX) maxX = x_[i];
      if (i == 0 || y_[i] < minY) minY = y_[i];
      if (i == 0 || y_[i] > maxY) maxY = y_[i];
    }
    l.stubs = links_ - lines;
    l.area = (maxX - minX + 1) * (maxY - minY + 1);
    return l;
  }
  int linesOfOut(int i) const {
    int lines = 0;
    for (Direction w : FlatDirections) {
      const int t = out_[i][w];
      if (t >= 0 && t != i && x_[t] == x_[i] + stepX(w) && y_[t] == y_[i] + stepY(w)) ++lines;
    }
    return lines;
  }
};

bool better(const Layout& a, const Layout& b) {
  return a.stubs != b.stubs ? a.stubs < b.stubs : a.area < b.area;
}

}  // namespace

std::vector<GridPlace> layOutIsland(const MapModel& map, const std::vector<int>& rooms, int root) {
  if (rooms.empty()) return {};
  IslandSearch search(map, rooms);
  const int n = search.size();
  const auto hint = std::find(rooms.begin(), rooms.end(), root);
  const int first = hint == rooms.end() ? 0 : static_cast<int>(hint - rooms.begin());
  const int roots = std::clamp(RootBudget / n, 1, n);
  // The root given first, the others spread evenly over the island from it.
  auto rootAt = [&](int k) {
    return static_cast<int>((first + static_cast<long>(k) * n / roots) % n);
  };
  Layout best = search.breadthFirstFrom(first);
  for (int k = 1; k < roots && best.stubs > 0; ++k) {
    const Layout l = search.breadthFirstFrom(rootAt(k));
    if (better(l, best)) best = l;
  }
  for (int k = 0; k < roots && best.stubs > 0; ++k) {
    const Layout l = search.greedyFrom(rootAt(k));
    if (better(l, best)) best = l;
  }
  if (best.stubs > 0) {
    search.load(best);
    best = search.improve();
  }
  return search.places(best);
}

std::vector<GridPlace> layOutBreadthFirst(const MapModel& map, const std::vector<int>& rooms,
                                          int root) {
  const auto at = std::find(rooms.begin(), rooms.end(), root);
  if (at == rooms.end()) return {};
  IslandSearch search(map, rooms);
  return search.places(search.breadthFirstFrom(static_cast<int>(at - rooms.begin())));
}

}  // namespace tarvo

#include "model/map_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "model/layout_maths.h"
#include "model/room_table.h"

namespace tarvo {
namespace {

constexpr Direction Ways[] = {Direction::North, Direction::South, Direction::West, Direction::East};

int stepX(Direction d) { return d == Direction::West ? -1 : d == Direction::East ? 1 : 0; }
int stepY(Direction d) { return d == Direction::North ? -1 : d == Direction::South ? 1 : 0; }

// A cell's key: a layout kept over many building steps may wander far from 0, 0.
std::uint64_t gridKey(int x, int y) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 |
         static_cast<std::uint32_t>(y);
}

void widen(MapLayout& layout, const GridPlace& p) {
  if (layout.places.empty()) {
    layout.minX = layout.maxX = p.x;
    layout.minY = layout.maxY = p.y;
  }
  layout.minX = std::min(layout.minX, p.x);
  layout.maxX = std::max(layout.maxX, p.x);
  layout.minY = std::min(layout.minY, p.y);
  layout.maxY = std::max(layout.maxY, p.y);
  layout.places.push_back(p);
}

struct Island {
  std::vector<GridPlace> places;  // from 0, 0
  int width = 0;
  int height = 0;
};

// Islands on shelves no wider than limit cells, one empty cell between islands and shelves.
// Returns the offsets and the size of the whole.
struct Packing {
  std::vector<std::pair<int, int>> offsets;
  int width = 0;
  int height = 0;
};

Packing shelve(const std::vector<Island>& islands, int limit) {
  Packing p;
  int x = 0, y = 0, shelfHeight = 0;
  for (const Island& island : islands) {
    if (x > 0 && x + island.width > limit) {
      y += shelfHeight + 1;
      x = 0;
      shelfHeight = 0;
    }
    p.offsets.emplace_back(x, y);
    p.width = std::max(p.width, x + island.width);
    shelfHeight = std::max(shelfHeight, island.height);
    p.height = std::max(p.height, y + island.height);
    x += island.width + 1;
  }
  return p;
}

// The shelf width whose sheet is nearest the window's shape (in cells, compared as ratios),
// the smaller sheet of two as near, the narrower of two as small.
Packing pack(const std::vector<Island>& islands, WindowShape shape) {
  const CellSize cell = cellSize(shape.mode);
  const double across = std::max(1.0, static_cast<double>(shape.width) / cell.width);
  const double down = std::max(1.0, static_cast<double>(shape.height) / cell.height);
  const double wanted = across / down;
  int widest = 0, total = -1;
  for (const Island& island : islands) {
    widest = std::max(widest, island.width);
    total += island.width + 1;
  }
  Packing best;
  double bestMiss = 0;
  long bestArea = 0;
  for (int limit = widest; limit <= total; ++limit) {
    Packing p = shelve(islands, limit);
    if (limit > widest && p.width < limit) continue;  // the same packing as a narrower limit
    const double miss = std::abs(layoutLog(static_cast<double>(p.width) / p.height / wanted));
    const long area = static_cast<long>(p.width) * p.height;
    if (best.offsets.empty() || miss < bestMiss - 1e-9 ||
        (miss < bestMiss + 1e-9 && area < bestArea)) {
      best = std::move(p);
      bestMiss = miss;
      bestArea = area;
    }
  }
  return best;
}

}  // namespace

const GridPlace* MapLayout::find(int room) const {
  auto at = std::find_if(places.begin(), places.end(),
                         [room](const GridPlace& p) { return p.room == room; });
  return at == places.end() ? nullptr : &*at;
}

int MapLayout::roomAt(int x, int y) const {
  auto at = std::find_if(places.begin(), places.end(),
                         [x, y](const GridPlace& p) { return p.x == x && p.y == y; });
  return at == places.end() ? 0 : at->room;
}

int stubCount(const MapModel& map, const std::vector<GridPlace>& places) {
  std::unordered_map<std::uint64_t, int> at;
  std::array<const GridPlace*, MaxRooms + 1> placeOf{};
  for (const GridPlace& p : places) {
    at.emplace(gridKey(p.x, p.y), p.room);
    placeOf[p.room] = &p;
  }
  int stubs = 0;
  for (const GridPlace& p : places) {
    for (Direction d : Ways) {
      const int target = map.rooms.link(p.room, d);
      if (!isRoomNumber(target) || !placeOf[target]) continue;
      auto there = at.find(gridKey(p.x + stepX(d), p.y + stepY(d)));
      if (there == at.end() || there->second != target) ++stubs;
    }
  }
  return stubs;
}

MapLayout layOutLevel(const MapModel& map, const MapLevels& levels, int level, int selected,
                      WindowShape shape) {
  MapLayout layout;
  layout.level = level;
  std::vector<int> order = levels.islandsOn(level);
  // The selected room's island first, the others by their lowest room.
  if (levels.shown(selected) && levels.levelOf(selected) == level) {
    const int first = levels.islandOf[selected];
    std::stable_partition(order.begin(), order.end(), [first](int i) { return i == first; });
    layout.selected = selected;
  }
  std::vector<Island> islands;
  for (int i : order) {
    Island island;
    const std::vector<int>& rooms = levels.islands[static_cast<std::size_t>(i)].rooms;
    // Laid out from the selected room on its island, from the lowest room on the others.
    const bool here = levels.islandOf[selected] == i && levels.shown(selected);
    island.places = layOutIsland(map, rooms, here ? selected : rooms.front());
    for (const GridPlace& p : island.places) {
      island.width = std::max(island.width, p.x + 1);
      island.height = std::max(island.height, p.y + 1);
    }
    islands.push_back(std::move(island));
  }
  if (islands.empty()) return layout;
  const Packing packing = pack(islands, shape);
  for (std::size_t i = 0; i < islands.size(); ++i) {
    const auto [dx, dy] = packing.offsets[i];
    for (const GridPlace& p : islands[i].places) widen(layout, {p.room, p.x + dx, p.y + dy});
  }
  return layout;
}

MapLayout layOutMap(const MapModel& map, int selected, WindowShape shape) {
  if (!isRoomNumber(selected)) return MapLayout{};
  const MapLevels levels = findLevels(map, selected);
  return layOutLevel(map, levels, 0, selected, shape);
}

const MapLayout* WholeMapLayout::level(int number) const {
  for (const MapLayout& l : sheets) {
    if (l.level == number) return &l;
  }
  return nullptr;
}

WholeMapLayout layOutWholeMap(const MapModel& map, int origin, WindowShape shape) {
  WholeMapLayout whole;
  whole.levels = findLevels(map, origin);
  if (whole.levels.islands.empty()) return whole;
  for (int level = whole.levels.highest; level >= whole.levels.lowest; --level) {
    if (whole.levels.islandsOn(level).empty()) continue;
    whole.sheets.push_back(layOutLevel(map, whole.levels, level, origin, shape));
  }
  return whole;
}

MapLayout layOutKeepingPlaces(const MapModel& map, const MapLevels& levels, const MapLayout& before,
                              int selected, WindowShape shape) {
  if (!levels.shown(selected)) return MapLayout{};
  const int level = levels.levelOf(selected);
  auto onLevel = [&](int room) { return levels.shown(room) && levels.levelOf(room) == level; };
  MapLayout layout;
  layout.level = level;
  layout.selected = selected;
  std::unordered_map<std::uint64_t, int> taken;
  std::array<bool, MaxRooms + 1> placed{};
  auto place = [&](int room, int x, int y) {
    placed[room] = true;
    taken.emplace(gridKey(x, y), room);
    widen(layout, {room, x, y});
  };
  for (const GridPlace& p : before.places) {
    if (onLevel(p.room)) place(p.room, p.x, p.y);
  }
  if (layout.places.empty()) return layOutLevel(map, levels, level, selected, shape);

  std::vector<int> fresh;
  for (int i : levels.islandsOn(level)) {
    for (int r : levels.islands[static_cast<std::size_t>(i)].rooms) {
      if (!placed[r]) fresh.push_back(r);
    }
  }
  // A new room takes the cell that a link of a placed room points to, or failing that the
  // cell its own link to a placed room points from; each room placed so places the next.
  std::deque<GridPlace> reached(layout.places.begin(), layout.places.end());
  while (!reached.empty()) {
    const GridPlace p = reached.front();
    reached.pop_front();
    auto take = [&](int room, int x, int y) {
      if (placed[room] || taken.count(gridKey(x, y))) return;
      place(room, x, y);
      reached.push_back({room, x, y});
    };
    for (Direction d : Ways) {
      const int t = map.rooms.link(p.room, d);
      if (isRoomNumber(t) && onLevel(t)) take(t, p.x + stepX(d), p.y + stepY(d));
    }
    for (int t : fresh) {
      for (Direction d : Ways) {
        if (!placed[t] && map.rooms.link(t, d) == p.room) take(t, p.x - stepX(d), p.y - stepY(d));
      }
    }
  }
  // What is left stands beside the rest, laid out as islands of its own.
  std::vector<int> left;
  for (int r : fresh) {
    if (!placed[r]) left.push_back(r);
  }
  if (!left.empty()) {
    const int x = layout.maxX + 2, y = layout.minY;
    for (const GridPlace& p : layOutIsland(map, left, left.front()))
      place(p.room, p.x + x, p.y + y);
  }
  return layout;
}

}  // namespace tarvo

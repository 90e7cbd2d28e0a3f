// Decodes the input once in one piece and once in pieces whose sizes come from the input itself;
// both must give the same keys and drop counts, and every key must be well formed.
#include <cstdint>
#include <cstdlib>

#include "screen/key.h"
#include "screen/key_decoder.h"

namespace {

struct Result {
  tarvo::KeyQueue keys;
  int dropped = 0;
};

void finish(tarvo::KeyDecoder& d, Result& r) {
  if (d.pending()) d.timeout(r.keys);
  if (d.pending()) std::abort();
}

// Code 0 is never a key, ordinary or extended.
void checkKeys(const tarvo::KeyQueue& keys) {
  for (tarvo::Key k : keys) {
    if (k == tarvo::Key::ordinary(0) || k == tarvo::Key::extended(0)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);

  Result whole;
  tarvo::KeyDecoder one;
  whole.dropped = one.feed(bytes, size, whole.keys);
  finish(one, whole);
  checkKeys(whole.keys);

  Result split;
  tarvo::KeyDecoder many;
  std::uint32_t seed = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  std::size_t at = 0;
  while (at < size) {
    seed = seed * 1103515245u + 12345u;
    std::size_t piece = 1 + (seed >> 16) % 8;
    if (piece > size - at) piece = size - at;
    split.dropped += many.feed(bytes + at, piece, split.keys);
    at += piece;
  }
  finish(many, split);

  if (split.keys != whole.keys || split.dropped != whole.dropped) std::abort();
  return 0;
}

// What every animated effect offers the pages: one destroy operation that
// stops its frame steps and frees its surfaces. Calling it again does nothing.
#pragma once

namespace saltlab {

class Effect {
 public:
  virtual ~Effect() = default;
  // Runs the effect's own destroy operation (the one its page calls by name).
  virtual void destroyEffect() = 0;
};

}  // namespace saltlab

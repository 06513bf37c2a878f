// What records of compiled rule code hand their parts to.
//
// Item records keep their code as addresses into the compiled block; a
// reader that wants a part (a code term, a term body, a counted text) gives
// the record a visitor, which receives the part's address and the end of the
// bytes it may read. The interview engine's code-term visitor is one.
#pragma once

#include <cstdint>

class zfdTermVisitor {
 public:
  virtual ~zfdTermVisitor() = default;
  // A code term, or the body of a term whose kind the caller knows, at the
  // address.
  virtual void VisitTerm(const std::uint8_t* address, const std::uint8_t* end) = 0;
  // A counted text at the address; ignored unless overridden.
  virtual void VisitText(const std::uint8_t* /*address*/, const std::uint8_t* /*end*/) {}
};

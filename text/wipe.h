// Memory that held a password is overwritten with zeros before it is given
// back, so that neither a later allocation nor a memory dump finds it.
#pragma once

#include <cstddef>
#include <string>

namespace lockvane {

// Through a volatile pointer, so that the optimiser cannot drop the stores
// as dead even right before the memory is freed or the frame ends.
void WipeMemory(void* data, std::size_t size) noexcept;

// The text's whole allocation, the units past its end included, then
// empties it; the allocation is kept, so that nothing is freed unwiped.
void WipeText(std::string& text) noexcept;
void WipeText(std::u16string& text) noexcept;

}  // namespace lockvane

#pragma once
// The texts the faces are tried on: Latin, Cyrillic, the windows' own texts, a long one,
// characters the face lacks (surrogate pairs), a lone surrogate, nothing.
#include <string>
#include <vector>

namespace rastertest {

const std::vector<std::u16string>& Texts();

}  // namespace rastertest

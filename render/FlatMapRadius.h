#pragma once
// Radius of a shell on the flat shell map: R(c) = c for shells 0..11 (see FlatMap.cpp
// for shell numbers outside that range).

namespace render {

float flatMapRadius(int shell);

}  // namespace render

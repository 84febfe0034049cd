#pragma once
// Choices the lit shader's programs are built and picked by. Pure and
// header-only so the unit tests can reach them.
#include <cstddef>

namespace desktop {

// The highlight's exponent: the one every solid has unless told otherwise
// (a program that raises to it by squaring), or any other (one with pow).
inline constexpr size_t kSpecularForms = 2;
inline constexpr size_t kSquaredSpecular = 0;
inline constexpr size_t kGeneralSpecular = 1;
inline constexpr float kSquaredShininess = 16.0f;

inline size_t SpecularForm(float shininess) {
    return shininess == kSquaredShininess ? kSquaredSpecular : kGeneralSpecular;
}

}  // namespace desktop

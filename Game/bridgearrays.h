// The sequences that pass between the game and its scripts: numbers (which scripts make and
// fill), room ids, vectors and scene entities. Each holds its elements by value and owns
// nothing they point to; reading past either end gives the element type's default, so a
// script's index is never trusted.
#pragma once

#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"

#include <string>
#include <vector>

namespace Zivuvuri {
class SceneEntity;
} // namespace Zivuvuri

// What the four arrays share: the elements and their count. Not a base scripts see: a row
// reaches these members through the array's own class.
template <typename T> class bridge_array {
public:
    int size() const { return static_cast<int>(elements.size()); }

    std::vector<T> elements;

protected:
    // The element at i, or `fallback` when i is negative or not below the size.
    T at(int i, T fallback) const {
        return i >= 0 && i < size() ? elements[static_cast<size_t>(i)] : fallback;
    }
};

class NumberArray : public bridge_array<double> {
public:
    // 0.0 outside the array.
    double get(int i) const { return at(i, 0.0); }
    void push_back(double value) { elements.push_back(value); }
};

class StringArray : public bridge_array<std::string> {
public:
    // "" outside the array.
    Zivuvuri::String get(int i) const { return Zivuvuri::String(at(i, std::string())); }
};

class VectorArray : public bridge_array<Zivuvuri::Vector3> {
public:
    // (0, 0, 0) outside the array.
    Zivuvuri::Vector3 get(int i) const { return at(i, Zivuvuri::Vector3(0, 0, 0)); }
};

class EntityArray : public bridge_array<Zivuvuri::SceneEntity*> {
public:
    // Null outside the array.
    Zivuvuri::SceneEntity* get(int i) const { return at(i, nullptr); }
};

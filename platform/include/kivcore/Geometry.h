/*
 * Point and rectangle value templates whose default construction gives zeros and whose equality
 * compares members exactly.
 */
#pragma once
namespace kivcore::geom {

template <class T>
struct PointT {
  T x{};
  T y{};
  PointT() = default;
  PointT(T inX, T inY) : x(inX), y(inY) {}
  bool operator==(const PointT&) const = default;
};

// left, top, width, height
template <class T>
struct RectT {
  T left{};
  T top{};
  T width{};
  T height{};
  RectT() = default;
  RectT(T l, T t, T w, T h) : left(l), top(t), width(w), height(h) {}
  T Right() const { return left + width; }
  T Bottom() const { return top + height; }
  // Negating `>` also makes negative and NaN sizes empty, which `<=` would miss for NaN.
  bool IsEmpty() const { return !(width > T{}) || !(height > T{}); }
  bool operator==(const RectT&) const = default;
};

}  // namespace kivcore::geom

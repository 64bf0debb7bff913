#pragma once
// Array<T>: a one-dimensional array over an inclusive index range [low..up] chosen by
// the caller. Every element access is tested against the range; a bad index, bounds in
// the wrong order or storage that cannot be obtained end the process through FatalIf.
// An Array always holds at least one element (low <= up).
//
// The nested kind Array<Array<int>> holds neighbour lists: each inner element made by
// the array itself has bounds [1..12], the most neighbours a particle can store.
// New scalar elements are zero-filled.

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#include "common/Fatal.h"

namespace common {

template <class T>
class Array {
public:
    Array() { allocate(0, 0, "Out of memory in constructor", " Array()"); }

    Array(const Array& other)
    {
        allocate(other.low_, other.up_, "Out of memory in copy constructor", "=");
        copyElements(other);
    }

    Array(Array&& other) noexcept
        : low_(other.low_), up_(other.up_), data_(other.data_)
    {
        other.data_ = nullptr;
        other.low_ = other.up_ = 0;
    }

    Array& operator=(const Array& other)
    {
        if (this == &other) return *this;
        delete[] data_;
        data_ = nullptr;
        allocate(other.low_, other.up_, "Out of memory in assignment", "=");
        copyElements(other);
        return *this;
    }

    Array& operator=(Array&& other) noexcept
    {
        if (this == &other) return *this;
        delete[] data_;
        low_ = other.low_;
        up_ = other.up_;
        data_ = other.data_;
        other.data_ = nullptr;
        other.low_ = other.up_ = 0;
        return *this;
    }

    ~Array() { delete[] data_; }

    // Re-dimension to [low..up] (upper bound first), keeping the elements at the indices
    // that the old and the new range share.
    void SetBounds(int up, int low)
    {
        FatalIf(up < low, "Bad bounds in SetBounds", " SetBounds(up,low");
        // The element count is formed in a wider type: bounds far apart must not wrap.
        T* fresh = obtain(static_cast<long long>(up) - low + 1);
        FatalIf(fresh == nullptr, "Out of memory in SetBounds", " SetBounds(up,low");
        if (data_ != nullptr) {
            const int from = std::max(low_, low);
            const int to = std::min(up_, up);
            for (int i = from; i <= to; ++i) fresh[i - low] = std::move(data_[i - low_]);
        }
        delete[] data_;
        data_ = fresh;
        low_ = low;
        up_ = up;
    }

    T& operator[](int i)
    {
        check(i);
        return data_[i - low_];
    }

    const T& operator[](int i) const
    {
        check(i);
        return data_[i - low_];
    }

    int lowBound() const { return low_; }
    int upBound() const { return up_; }

private:
    void check(int i) const
    {
        if (i < low_ || i > up_) FatalIfIndex(true, "indice ilegal  = [", i, "] Rango=", up_, low_);
    }

    static T* obtain(long long count)
    {
        T* p = new (std::nothrow) T[count]();
        if constexpr (std::is_same_v<T, Array<int>>) {
            if (p != nullptr)
                for (long long k = 0; k < count; ++k) p[k].SetBounds(12, 1);
        }
        return p;
    }

    void allocate(int low, int up, const char* text, const char* detail)
    {
        data_ = obtain(static_cast<long long>(up) - low + 1);
        FatalIf(data_ == nullptr, text, detail);
        low_ = low;
        up_ = up;
    }

    void copyElements(const Array& other)
    {
        for (int i = 0; i <= up_ - low_; ++i) data_[i] = other.data_[i];
    }

    int low_ = 0;
    int up_ = 0;
    T* data_ = nullptr;
};

}  // namespace common

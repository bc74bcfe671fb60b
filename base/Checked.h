// Containers whose indexing is tested: a bad index is a fatal error of the player (both logs, the
// closing flag, a close request), after which the accessor still hands back a usable element so
// the current frame can finish.
#pragma once
#include <cstddef>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

// Writes the "err V[..]" / "err L[..]" line to both logs and requests the close.
void ReportBadIndex(char kind, int index, int size, int elementSize);

template <typename T>
class CheckedVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    using std::vector<T>::size;

    T& operator[](int i) { return At(i); }
    const T& operator[](int i) const { return const_cast<CheckedVector*>(this)->At(i); }

    void Fill(const T& value) {
        for (int i = 0; i < static_cast<int>(size()); ++i) (*this)[i] = value;
    }

    template <typename A, typename B>
    int Contains(const std::pair<A, B>& pair) const {
        for (const auto& e : *this) {
            if (e.first == pair.first && e.second == pair.second) return 1;
        }
        return 0;
    }

    void InsertAt(unsigned index, const T& value) {
        if (index < size()) this->insert(this->begin() + index, value);
        else this->push_back(value);
    }

private:
    T& At(int i) {
        if (i >= 0 && !this->empty() && static_cast<size_t>(i) < size()) return std::vector<T>::operator[](i);
        ReportBadIndex('V', i, static_cast<int>(size()), static_cast<int>(sizeof(T)));
        if (!this->empty()) return std::vector<T>::operator[](0);
        // An empty vector has no element 0: hand back one static element per type, as the list does.
        static T fallback{};
        return fallback;
    }
};

template <typename T>
class CheckedList : public std::list<T> {
public:
    using std::list<T>::list;
    using std::list<T>::size;
    using iterator = typename std::list<T>::iterator;

    T& operator[](int i) {
        if (i >= 0 && static_cast<size_t>(i) < size()) return *std::next(this->begin(), i);
        ReportBadIndex('L', i, static_cast<int>(size()), static_cast<int>(sizeof(T)));
        return Fallback();
    }
    const T& operator[](int i) const { return (*const_cast<CheckedList*>(this))[i]; }

    void InsertAt(int index, const T& value) {
        if (index == 0) this->push_front(value);
        else if (static_cast<unsigned>(index) < size()) this->insert(NodeAt(index), value);
        else this->push_back(value);
    }

    iterator EraseAt(int index) {
        if (index < 0 || static_cast<size_t>(index) >= size()) return this->end();
        return this->erase(NodeAt(index));
    }

    iterator NodeAt(int index) { return std::next(this->begin(), index); }

    // The element every bad access of this element type returns; what a caller writes stays there.
    static T& Fallback() {
        static T fallback{};
        return fallback;
    }
};

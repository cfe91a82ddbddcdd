#pragma once
// Iterator bases: First, Next, IsDone; GenericIterator adds Current.

class Iterator {
public:
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool IsDone() = 0;
    virtual ~Iterator() = default;
};

template <class T>
class GenericIterator : public Iterator {
public:
    // The element the walk stands on (not owned); only while !IsDone().
    virtual T* Current() = 0;
};

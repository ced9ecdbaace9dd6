#pragma once

// A forward cursor over a sequence.
class Iterator
{
public:
    virtual ~Iterator() = default;

    // True while the cursor stands on an item (not whether one follows).
    virtual bool hasNext() const = 0;
    virtual void next() = 0;
    // True when both cursors stand on the same item, or both on none.
    virtual bool equals(Iterator* pIterator) const = 0;
};

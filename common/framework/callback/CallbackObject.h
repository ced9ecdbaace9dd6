#pragma once

#include "common/framework/callback/CallbackFunction.h"

// An owning, doubly linked list of callback nodes with ids from 1.
// Single-threaded.
template <typename R, typename P1, typename P2>
class CallbackObject
{
public:
    using Node = CallbackFunction<R, P1, P2>;

    CallbackObject() = default;
    CallbackObject(const CallbackObject&) = delete;
    CallbackObject& operator=(const CallbackObject&) = delete;

    ~CallbackObject()
    {
        while (func != nullptr)
        {
            Node* next = func->next;
            delete func;
            func = next;
        }
    }

    // Appends the node (taking it over) and answers its new id.
    int setFunc(Node* node)
    {
        node->id = id++;
        node->next = nullptr;
        node->prev = nullptr;
        if (func == nullptr)
        {
            func = node;
        }
        else
        {
            Node* last = func;
            while (last->next != nullptr)
                last = last->next;
            last->next = node;
            node->prev = last;
        }
        return node->id;
    }

    // Takes out and deletes the first node with this id; answers 0.
    int remove(int nodeId)
    {
        for (Node* node = func; node != nullptr; node = node->next)
        {
            if (node->id != nodeId)
                continue;
            if (node->prev != nullptr)
                node->prev->next = node->next;
            else
                func = node->next;
            if (node->next != nullptr)
                node->next->prev = node->prev;
            delete node;
            break;
        }
        return 0;
    }

    // -1 for an empty list, else the bitwise OR of every node's answer.
    R callback(P1 p1, P2 p2) const
    {
        if (func == nullptr)
            return -1;
        R result = 0;
        for (Node* node = func; node != nullptr; node = node->next)
            result |= node->func(p1, p2);
        return result;
    }

private:
    Node* func = nullptr;
    int id = 1;
};

#pragma once

#include "common/framework/callback/CallbackObject.h"
#include "common/framework/callback/ICallback.h"

// Bound member functions called as one, in connection order, on one thread.
// The Callback owns every node connected to it.
class Callback : public ICallback
{
public:
    Callback() = default;

    int connectCallback(CallbackFunction<int, const void*, const void*>* node);

    template <typename T, typename A>
    int connectCallback(T* pInstance, void (T::*fn)(A))
    {
        return connectCallback(MakeCallback(pInstance, fn));
    }

    // Removes and deletes the node with this id, if any; answers 0.
    int disconnectCallback(int id);

    int operator()(const void* p1, const void* p2) const override;
    int callback(const void* p1, const void* p2) const override;

private:
    CallbackObject<int, const void*, const void*> callbackObject;
};
